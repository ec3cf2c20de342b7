#pragma once
// The level block of the result screens: the level just played on the left and the next one on
// the right, over the progress gauge. Every 10th level shows the speed-up mark instead of its
// number and every other 5th level the speed-down mark, as the speed banner announces them.
// Parts below the block: "CurrentLevel/Text", "NextLevel/Text", "L_SpeedUp", "L_SpeedDown",
// "R_SpeedUp", "R_SpeedDown" and the filled Image "Gauge".
#include <string>

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

struct UILevelMarkers {
    engine::Text* txtCurrentLevel = nullptr;
    engine::Text* txtNextLevel = nullptr;
    engine::GameObject* L_SpeedUp = nullptr;
    engine::GameObject* L_SpeedDown = nullptr;
    engine::GameObject* R_SpeedUp = nullptr;
    engine::GameObject* R_SpeedDown = nullptr;
    engine::Image* imgGauge = nullptr;

    // The parts below `block`; a missing one is reported with `owner` ("[UIScoreBoard]") and
    // left out.
    static UILevelMarkers Find(engine::GameObject* block, const std::string& owner);

    // Level on the left, level + 1 on the right.
    void Show(int level) const;
    // One level circle: its number, or the speed-up or speed-down mark in its place. The top
    // bar's circles follow the same rule.
    static void ShowOne(int level, engine::Text* number, engine::GameObject* speedUp,
                        engine::GameObject* speedDown);
    // The gauge in the colour of the level's design row: flagged rows have their own.
    void ColourGauge(int level) const;
};
