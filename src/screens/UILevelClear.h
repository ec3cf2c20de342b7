#pragma once
// The level-clear screen: the cleared level's block with its gauge full, a shower of score
// particles, and a second later the celebration effect, the upgrade screen and the top bar's
// level-clear layout. The success state opens it with the action to run once it has closed
// (fnCompleted), which runs exactly once per opening.
//
// Closing: a tap on the field around the upgrade sheet, or the back key, once the effect has
// played and while the upgrade screen shows no tutorial hand.
//
// Parts: the root is the full-screen tap area (Button) and plays "UI_LevelClear_Open" and
// "UI_LevelClear_Close"; "Ribbon" (where the effect bursts), "Level" (the level block of
// UILevelMarkers), "TapToContinue" (the prompt, shown after kTapToContinueDelay once a tap
// closes the screen).
#include "screens/UIBase.h"
#include "screens/UILevelMarkers.h"

class MnIPools;

class UILevelClear : public UIBase {
public:
    static constexpr float kTapToContinueDelay = 5.0f;
    static constexpr float kTapToContinueGrow = 0.2f;
    static constexpr int kScoreParticles = 20;

    AnimationCustom* animLevelClear = nullptr;
    engine::GameObject* goRibbon = nullptr;
    UILevelMarkers levelMarkers;
    engine::GameObject* goTapToContinue = nullptr;

    // Seconds until the effect plays.
    float _speed = 1.0f;
    // The effect's time, 0 to 1.
    float _accumulateTime = 0.0f;
    bool _isShowLevelClearFX = false;
    float tapToContinueTimer = 0.0f;
    // The prompt is waiting to show.
    bool isTapToContinueTimer = false;
    // Run once when the screen has closed.
    UIAction _fnCompleted;
    // The score particle taken from its pool, returned when the screen closes.
    MnIPools* _effect = nullptr;

    void Kel_OnAwake() override;
    void Kel_OnUpdate(float deltaTime) override;

    void Show(UIAction fnCompleted) override;
    void Show(const UICustomData&, UIAction fnCompleted) override { Show(std::move(fnCompleted)); }
    void Show(const UICustomData&) override { Show(UIAction{}); }
    // Nothing while the upgrade tutorial's hand shows; before the effect the screen stays on
    // the back-key stack. Otherwise the closing clip, then off and fnCompleted.
    void Hide() override;

    // The tap: only after the effect and while no tutorial hand shows; true when the screen
    // closes.
    bool OnButton_LevelClear();
    // The closing clip runs.
    bool IsClosing() const { return _isHiding; }

private:
    void PlayLevelClearFX();
    void ReturnEffect();
    bool IsUpgradeTutorialShowing() const;

    bool _isHiding = false;
    // Raised on every show, so that the end of an earlier showing's clip changes nothing.
    int _showCount = 0;
};
