#pragma once
// The record of the battle that several parts of the game read and write during a level: the
// level's score and gauge, the background and cannon in play, the flags and times of the
// current play, and the coins of the last cleared levels. One live record at a time, reached
// as GameInfo::battleInfo (BattleInfo::Current() makes an empty one on first use; the intro
// replaces it with one for the loaded background and cannon).
#include <cstdint>
#include <memory>
#include <vector>

#include "data/DateTime.h"
#include "engine/Object.h"

class BackGround;
class Player;

class BattleInfo {
public:
    engine::Ref<BackGround> background;
    engine::Ref<Player> player;
    // The profile's last-play time, stored when the app comes back from a pause.
    DateTime userPauseDateTime{};
    std::int64_t _currentLevelScore = 0;
    float _currentLevelGauge = 0.0f;  // 0..1
    // A level is being played; balls are made only while it is.
    bool GamePlaying = false;
    // A continue was used since the last lobby entry.
    bool IsUseRetry = false;
    int currentBackground = 0;  // not used
    // Next levels reached since a hand-picked cannon or background; 0 keeps them once more.
    int useRandomCannonCount = 0;
    int useRandomSkinCount = 0;
    int lastSoundIndex = 0;  // the BGM number playing
    DateTime gameStartDateTime{};
    bool currentTimerIsOffline = false;  // the start time came from the device clock
    DateTime gameEndDateTime{};
    int gameStartType = 0;  // 0 normal, 1 continue after an ad, 2 continue with an extra life
    bool isUsePaused = false;
    float gamePlayTimer = 0.0f;  // seconds
    // An ad for a continue is showing; focus changes then open no pause screen.
    bool gamePlayingRetryToAds = false;
    // Coins of the last cleared levels, oldest first, at most kTotalGoldsKept.
    std::vector<int> totalGoldsAfterGameStart;
    int _totalCoinsObtainedFromTheStage = 0;

    static constexpr std::size_t kTotalGoldsKept = 2;

    BattleInfo() = default;
    BattleInfo(BackGround* background, Player* player);

    // The live record; an empty one is made when there is none yet.
    static BattleInfo& Current();

    void SetPlayer(Player* value);
    // Both getters warn when the reference is empty and return it anyway.
    Player* GetPlayer() const;
    void SetBackground(BackGround* value);
    BackGround* GetBackGround() const;

    void IncreaseCurrentLevelScore(std::int64_t score) { _currentLevelScore += score; }
    void SetCurrentLevelScore(std::int64_t score) { _currentLevelScore = score; }
    std::int64_t GetCurrentLevelScore() const { return _currentLevelScore; }
    void SetCurrentLevelGauge(float gauge) { _currentLevelGauge = gauge; }
    float GetCurrentLevelGauge() const { return _currentLevelGauge; }

    // Before each level: the cannon's volley counters restart and the level's coins go to 0.
    // The score, the gauge, the flags and the coin list stay as they are.
    void Reset();

    // Appends, dropping the oldest entry beyond kTotalGoldsKept.
    void AddTotalGoldsAfterGameStart(int gold);
    // The sum of the kept entries (0 when there are none).
    int GetTotalGoldsAfterGameStart() const;
    void ResetToTotalGoldAfterGameStart() { totalGoldsAfterGameStart.clear(); }

    int totalCoinsObtainedFromTheStage() const { return _totalCoinsObtainedFromTheStage; }
    void set_totalCoinsObtainedFromTheStage(int value) { _totalCoinsObtainedFromTheStage = value; }
};
