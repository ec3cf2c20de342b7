#pragma once
// The top bar: the level gauge between the current and the next level, the level score, and
// what goes with them (the pause button, the coin and extra-life counters) in each phase of
// the game (UIType).
// Parts: "Score" (Text, with the pulse clip "UI_Top_Score"), "Level" with "Level/Gauge" (a
// filled Image), "Level/CurrentLevel/Text", "Level/NextLevel/Text", and the markers of speed
// levels "Level/L_SpeedUp", "Level/L_SpeedDown", "Level/R_SpeedUp", "Level/R_SpeedDown"; the
// root plays "UI_Top_Open" and "UI_Top_Close". Its edges keep to the device's safe area.
#include <cstdint>
#include <functional>

#include "screens/UIBase.h"
#include "screens/UIType.h"

namespace engine {
class Image;
}

class UITop : public UIBase {
public:
    // What the bar asks of the battle record (GameInfo::battleInfo) and of the coin-and-life
    // bar; their owners install the answers. Empty slots: the level score is 0, the gauge value
    // is kept by the bar alone, and the coin-and-life screen's groups "Coin" and "ExtraLife"
    // are switched on and off directly.
    struct Hooks {
        // BattleInfo.GetCurrentLevelScore().
        std::function<std::int64_t()> GetCurrentLevelScore;
        // BattleInfo.SetCurrentLevelGauge(gauge).
        std::function<void(float gauge)> SetCurrentLevelGauge;
        // UICoinLife.RefreshCoinObject(active), RefreshExtraLifeObject(active), Reset().
        std::function<void(bool active)> RefreshCoinObject;
        std::function<void(bool active)> RefreshExtraLifeObject;
        std::function<void()> ResetCoinLife;
    };
    static void SetHooks(Hooks hooks);
    static const Hooks& GetHooks();

    static constexpr float kGaugeSpeed = 3.0f;  // the gauge reaches its value in 1/3 s

    AnimationCustom* animTop = nullptr;
    engine::Text* txtScore = nullptr;
    AnimationCustom* animScore = nullptr;
    engine::GameObject* goLevel = nullptr;
    engine::Image* imgGauge = nullptr;
    engine::Text* txtCurrentLevel = nullptr;
    engine::Text* txtNextLevel = nullptr;
    engine::GameObject* L_SpeedDown = nullptr;
    engine::GameObject* L_SpeedUp = nullptr;
    engine::GameObject* R_SpeedDown = nullptr;
    engine::GameObject* R_SpeedUp = nullptr;

    UIType currentUIType = UIType::Lobby;
    // The gauge is moving towards its value; gaugeTimer runs from 0 to 1 meanwhile.
    bool isRefreshGauge = false;
    float gaugeTimer = 0.0f;

    void Kel_OnAwake() override;
    void Kel_OnStart() override;
    // Moves the gauge while it is refreshing.
    void Kel_OnUpdate(float deltaTime) override;

    using UIBase::Show;
    // customData: the UIType (Lobby when none is given). Shows the pause button and the
    // coin-and-life bar, opens the bar if its score was hidden, colours the gauge by the
    // level's design row, empties it, and applies RefreshForUIActive.
    void Show(const UICustomData& customData) override;
    // The closing clip, then off.
    void Hide() override;

    // The parts each phase shows, and the pause button and counters that go with it.
    void RefreshForUIActive(UIType uiType);
    // The current and next level numbers; every 10th level shows its speed-up marker instead
    // of its number, every other 5th level its speed-down marker. Nothing at level 0.
    void RefreshForLevel();
    // Sets the gauge value to current ÷ max (0 when max is 0) and moves the gauge to it.
    void RefreshForGauge(int currentBallCount, int maxBallCount);
    // After a hit: the level score, with a pulse; in the level-clear bar a score that reaches
    // the best score becomes the best score.
    void RefreshForScore();
    void RefreshScoreForReset();
    void RefreshForBestScore();
    // Level numbers, an empty gauge, the score, and the coin-and-life bar.
    void Reset();
    // The closing clip, then the score is hidden (the bar stays on).
    void TopScoreUIActive();

    // The value the gauge moves to (also in the battle record when one is installed).
    float GaugeValue() const { return _gaugeValue; }

private:
    std::int64_t LevelScore() const;
    void SetScoreText(std::int64_t score);
    void RefreshCoinObject(bool active);
    void RefreshExtraLifeObject(bool active);
    void SetPauseButtonActive(bool active);

    float _gaugeValue = 0.0f;
    bool _safeAreaFitted = false;
    int _showCount = 0;
};
