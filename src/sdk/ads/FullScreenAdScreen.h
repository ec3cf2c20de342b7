#pragma once
// The stand-in's full-screen ad: a dark layer over the whole game with a "video" (shapes that
// move inside a frame), a progress bar, a count-down and a close button. It plays for a set
// time on the unscaled clock, so the game's time scale (0 while paused) does not hold it up;
// once played out it may close by itself. Objects: <name> (root), "Video" with "Sponsored",
// "ShapeA" and "ShapeB", "Progress/Fill", "Countdown", "Corner/Close".
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "sdk/ads/AdTypes.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Scene;
class Text;
}  // namespace engine

namespace sdk::ads {

class FullScreenAdScreen : public engine::Component {
public:
    struct Options {
        std::string name;
        double playSeconds = 5.0;
        bool rewarded = false;           // the count-down names the reward
        double closeAfterSeconds = 1.0;  // below 0: only the close button closes it
        AdsTexts texts;
    };

    // Builds the screen as a new root object of `scene`. `playedOut` runs once when the play
    // time is over; `closed` runs once when the screen goes, by its button, by itself or torn
    // down with the scene, telling whether it had played out.
    static FullScreenAdScreen* Open(engine::Scene& scene, const Options& options,
                                    std::function<void()> playedOut,
                                    std::function<void(bool playedOut)> closed);

    // What the close button does; playing on is the player's choice, so it works at any time.
    void Close();
    double Elapsed() const { return m_elapsed; }
    bool PlayedOut() const { return m_playedOut; }
    engine::Button* closeButton() const { return m_close.Get(); }
    const std::string& CountdownText() const;

    // Advances by the unscaled frame time.
    void Update(float deltaTime) override;
    void OnDestroy() override;

private:
    void Refresh();

    Options m_options;
    std::function<void()> m_playedOutFn;
    std::function<void(bool)> m_closedFn;
    engine::Ref<engine::Button> m_close;
    engine::Ref<engine::Text> m_countdown;
    engine::Ref<engine::Image> m_fill;
    engine::Ref<engine::RectTransform> m_shapeA;
    engine::Ref<engine::RectTransform> m_shapeB;
    double m_elapsed = 0;
    bool m_playedOut = false;
    bool m_done = false;
};

}  // namespace sdk::ads
