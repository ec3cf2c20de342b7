#pragma once
// The score board that closes a failed level: the level's score, the best score (a new best is
// celebrated and reported to the leaderboard), the daily-best badge, the level's progress and a
// bonus of coins that a rewarded video pays out. The failure state opens it with the action to
// run once it has closed (OnMoveNextState), which runs exactly once per opening.
//
// Closing: a tap anywhere once the "tap to continue" prompt shows, the back key (not within the
// first second), the end of a video without its reward, or one second after a paid bonus.
//
// Parts: "Button_TapToContinue" (the full-screen tap area behind the panel), "TapToContinue"
// (the prompt), "Panel/Text_Score", "Panel/BestScore" (Text; clips "UI_ScoreBoard_Bestscore",
// "UI_ScoreBoard_BestscoreAni"), "Panel/DailyBadge" (clip "UI_ScoreBoard_DailyBadge"),
// "Panel/Level" (the level block of UILevelMarkers) with "Panel/Level/RateBox" and
// "Panel/Level/RateBox/Text_Rate", "Panel/Bonus" with "Panel/Bonus/Coin" and
// "Panel/Bonus/Text_Bonus", "Panel/Button_Bonus" (clips "UI_ScoreBoardBonus_Press",
// "UI_ScoreBoardBonus", "UI_ScoreBoardBonusAni"); the root plays "UI_ScoreBoard_Open" and
// "UI_ScoreBoard_Close".
#include <array>
#include <cstdint>

#include "screens/UIBase.h"
#include "screens/UILevelMarkers.h"

class MnIPools;

class UIScoreBoard : public UIBase {
public:
    // Bonus amounts never go above this.
    static constexpr std::int64_t kMaxBonusGold = 999000;
    // The back key is ignored for this long after the board opens.
    static constexpr float kEscGuardSeconds = 1.0f;
    // After a paid bonus the board closes by itself after this long.
    static constexpr float kRewardedEffectSeconds = 1.0f;
    // The prompt shows this long after the opening clip, growing for kTapToContinueGrow.
    static constexpr float kTapToContinueDelay = 1.5f;
    static constexpr float kTapToContinueGrow = 0.5f;
    // The rate box travels along the gauge: x = fill × kGaugeWidth − kGaugeWidth / 2.
    static constexpr float kGaugeWidth = 420.0f;
    // Score particles per second: a new best gets more.
    static constexpr int kBestScoreParticles = 20;
    static constexpr int kScoreParticles = 8;
    // Achievement groups: a new best score, a bonus paid by video.
    static constexpr int kBestScoreAchievementGroup = 2;
    static constexpr int kBonusVideoAchievementGroup = 16;

    AnimationCustom* animScoreBoard = nullptr;
    engine::Text* txtScore = nullptr;
    engine::Text* txtBestScore = nullptr;
    AnimationCustom* animBestScore = nullptr;
    engine::GameObject* goDailyBadge = nullptr;
    AnimationCustom* animDailyBadge = nullptr;
    UILevelMarkers levelMarkers;
    engine::GameObject* goRateBox = nullptr;
    engine::Text* txtRate = nullptr;
    engine::GameObject* goBonus = nullptr;
    engine::GameObject* goCoinIcon = nullptr;
    engine::Text* txtBonus = nullptr;
    engine::Button* btnBonus = nullptr;
    AnimationCustom* animBonus = nullptr;
    engine::GameObject* goTapToContinue = nullptr;

    // Seconds over which the gauge fills to the level's progress.
    float _speed = 2.0f;
    bool _isDailyBadgeToShow = false;
    bool _isBestScore = false;
    // Run once when the board has closed.
    UIAction OnMoveNextState;
    // The bonus on offer.
    std::int64_t _bonusGold = 0;
    // The level at which the big bonus was last drawn (the board lives for the whole run), so
    // a row of failures at one level draws it once.
    int doubleBonusGoldLevel = 0;
    // The video's reward came before its close.
    bool isRewarded = false;
    // The closing clip is playing (or has played).
    bool isHide = false;
    // Seconds since the board opened, or since the last back-key close.
    float _escActiveTimer = 0.0f;
    // The bonus was paid; the board closes after kRewardedEffectSeconds.
    bool _isRewardedVideoEffect = false;
    float _rewardedEffectTimer = 0.0f;
    // Seconds since the opening clip ended, while the prompt waits to show.
    float taptoContinueTimer = 0.0f;
    // The prompt has been asked to grow; from then on a tap closes the board.
    bool isShowTapToContinue = false;
    // The gauge's time, 0 to 1.
    float _accumulateTime = 0.0f;
    // The score particle taken from its pool, returned when the board closes.
    MnIPools* _effect = nullptr;

    void Kel_OnAwake() override;
    void Kel_OnUpdate(float deltaTime) override;

    // Opens the board for the level just failed; onMoveNextState runs once after it closes.
    void Show(UIAction onMoveNextState) override;
    void Show(const UICustomData&, UIAction onMoveNextState) override {
        Show(std::move(onMoveNextState));
    }
    void Show(const UICustomData&) override { Show(UIAction{}); }
    // The back key: the closing clip, unless the board is closing, opened less than a second
    // ago, or busy with the bonus video; then the board stays on the back-key stack.
    void Hide() override;

    // The prompt's close: leaves the back-key stack and plays the closing clip.
    void OnButton_TapToContinue();
    // Asks for the rewarded video that pays the bonus.
    void OnButton_BonusCoin();
    // The analytics sent just before the video shows.
    void SendLogEvent();
    // Rewarded-video listener.
    void OnAdmobUnitRewarded();
    void OnAdmobUnitClosed();

    // The bonus for the level just failed; draws the big bonus (see the .cpp) and logs the
    // play's end.
    std::int64_t GetBonusCoin();
    // The three candidates, ascending: coins of the last cleared levels + 100; the level's
    // coins + level × bonusVa1 + 200; the four upgrade prices ÷ bonusVa2 + 100.
    static std::array<std::int64_t, 3> BonusCandidates();

    // A video was asked for and has not closed yet.
    bool IsWatchingVideo() const { return _isWatchingVideo; }

private:
    void RefreshDailyScore(std::int64_t score);
    void RefreshBestScore(std::int64_t score);
    void RefreshGauge(float deltaTime);
    // The tap area: only once the prompt shows, and not while the bonus is being paid.
    void OnTapArea();
    void PayBonus();
    void BurstCoins();
    void Close();
    void ReturnEffect();
    void LogPlayEnd(std::int64_t bonus);

    bool _isWatchingVideo = false;
    bool _isTapToContinueTimer = false;
    // Raised on every show, so that clip ends and videos of an earlier showing change nothing.
    int _showCount = 0;
};
