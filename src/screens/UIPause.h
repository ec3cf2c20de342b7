#pragma once
// The pause screen of a level: time stands still (time scale 0) while it shows. Resume goes
// back into the level, Home leaves it for the lobby. While it shows, the back key resumes.
// Parts: "Panel/Button_Close", "Panel/Button_Home" (Buttons).
#include <cstdint>
#include <functional>

#include "data/DateTime.h"
#include "framework/ScenePlayState.h"
#include "screens/UIBase.h"

class UIEntity;

class UIPause : public UIBase {
public:
    // What the screen asks of the ads, the spawners, the battle record (GameInfo::battleInfo)
    // and the scene flow; their owners install the answers. An empty slot does nothing, the
    // play's start time is then its end time and its play time 0, and the scene state goes to
    // ScenePlayStateManager when one exists.
    struct Hooks {
        // Kel_AdmobManager.HideBanner() and HideMiddleBanner().
        std::function<void()> HideBanner;
        std::function<void()> HideMiddleBanner;
        // BallSpawnManager.Reset() and CoinSpawnManager.Reset().
        std::function<void()> ResetSpawners;
        // battleInfo.ResetToTotalGoldAfterGameStart(), SetCurrentLevelScore(0), Reset().
        std::function<void()> ResetBattleInfo;
        // battleInfo.isUsePaused = value.
        std::function<void(bool value)> SetUsePaused;
        // battleInfo.gameStartDateTime, battleInfo.gamePlayTimer (seconds).
        std::function<DateTime()> GetGameStartDateTime;
        std::function<float()> GetGamePlayTimer;
        // battleInfo.gameEndDateTime = time.
        std::function<void(DateTime time)> SetGameEndDateTime;
        // ScenePlayStateManager.SetState(state).
        std::function<void(ScenePlayState state)> SetScenePlayState;
    };
    static void SetHooks(Hooks hooks);
    static const Hooks& GetHooks();

    void Kel_OnAwake() override;
    // The back key, while paused, resumes (not in the frame that paused).
    void Kel_OnUpdate(float deltaTime) override;

    // Every form: hides the bottom banner; switches off the top bar, the coin-and-life bar and
    // the pause button; stops the camera shake; marks the play as paused; time scale 0.
    // Showing it again while it shows changes nothing.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // Hides the middle banner, switches the screen off, time scale 1, and the top bar, the
    // coin-and-life bar and the pause button on again. Nothing when it is not showing.
    void OnButton_Close();
    // Resets the spawners and the level's record, saves the profile, goes to the lobby,
    // records the play's end ("pause_home") and closes as Hide does, the pause button off.
    void OnButton_Home();
    // As OnButton_Close.
    void Hide() override;

    bool IsPaused() const { return _isPaused; }

private:
    void Open();
    static void StopCameraShake();
    static void SetScreenActive(UIEntity& entity, bool active);
    static void SetScenePlayState(ScenePlayState state);

    bool _isPaused = false;
    std::uint64_t _pausedFrame = 0;
};
