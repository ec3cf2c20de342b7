/*
 * Holds the shared state of the current battle and hands out its cannon and background through
 * engine references that can be empty, so each use fetches the pointer again. The coins of past
 * levels form a short sliding window that is summed on request.
 */
#include "battle/BattleInfo.h"

#include <numeric>

#include "battle/Player.h"
#include "data/GameInfo.h"
#include "flow/presentation/BackGround.h"
#include "framework/MnDebug.h"

BattleInfo::BattleInfo(BackGround* backgroundInPlay, Player* playerInPlay)
    : background(backgroundInPlay), player(playerInPlay) {}

BattleInfo& BattleInfo::Current() {
    if (!GameInfo::battleInfo) GameInfo::battleInfo = std::make_shared<BattleInfo>();
    return *GameInfo::battleInfo;
}

void BattleInfo::SetPlayer(Player* value) {
    player = value;
}

void BattleInfo::SetBackground(BackGround* value) {
    background = value;
}

Player* BattleInfo::GetPlayer() const {
    Player* value = player.Get();
    if (!value) MnDebug::LogWarning("[BattleInfo] Player is Null.");
    return value;
}

BackGround* BattleInfo::GetBackGround() const {
    BackGround* value = background.Get();
    if (!value) MnDebug::LogWarning("[BattleInfo] Background is Null.");
    return value;
}

void BattleInfo::Reset() {
    // Reads the reference directly instead of through GetPlayer(), so a reset without a cannon
    // logs no warning.
    if (Player* cannon = player.Get()) cannon->Reset();
    _totalCoinsObtainedFromTheStage = 0;
}

void BattleInfo::AddTotalGoldsAfterGameStart(int gold) {
    totalGoldsAfterGameStart.push_back(gold);
    // With two entries kept, adding 5, 7 and 9 leaves 7 and 9, and the sum is 16.
    while (totalGoldsAfterGameStart.size() > kTotalGoldsKept)
        totalGoldsAfterGameStart.erase(totalGoldsAfterGameStart.begin());
}

int BattleInfo::GetTotalGoldsAfterGameStart() const {
    return std::accumulate(totalGoldsAfterGameStart.begin(), totalGoldsAfterGameStart.end(), 0);
}
