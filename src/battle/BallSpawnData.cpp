/*
 * Works out one level's ball counts and the health of each ball as it is released. The constructor
 * fixes the counts and the number of bursts from the account's level; after that the spawner
 * changes the points and ballOrder, which ConditionForCreate and GetBallHealth read. GetBallHealth
 * must run before the spawner advances ballOrder, while ConditionForCreate looks one order back
 * and so expects it to be advanced already.
 */
#include "battle/BallSpawnData.h"

#include <cmath>
#include <string>

#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"

BallSpawnData::BallSpawnData() {
    const int level = GameInfo::account.level();
    const ConfigInfo::BalanceConfig& balance = GameInfo::configInfo.balance.selectedConfig;
    const TblLevelDesign* design = TableManager::GetTblLevelDesign(level);
    struct Size {
        float balanceA;
        std::string_view balanceB;
        int TblLevelDesign::*percent;
    };
    const Size sizes[] = {
        {balance.bcb_S_A, Defines::CommonName_BallCountBalance_S_B,
         &TblLevelDesign::smallSpawnPercent},
        {balance.bcb_M_A, Defines::CommonName_BallCountBalance_M_B,
         &TblLevelDesign::middleSpawnPercent},
        {balance.bcb_B_A, Defines::CommonName_BallCountBalance_B_B,
         &TblLevelDesign::bigSpawnPercent},
        {balance.bcb_BB_A, Defines::CommonName_BallCountBalance_BB_B,
         &TblLevelDesign::biggestSpawnPercent},
    };
    for (int i = 0; i < 4; ++i) {
        int n = GetSpawnCount(sizes[i].balanceA, TableManager::GetValue(sizes[i].balanceB));
        // Levels past the design get an occasional extra ball of each size instead of the
        // design's percentages.
        if (!design && Kel_Utils::RandomRate(static_cast<int>(balance.asr))) ++n;
        // The percentage is applied to the finished count and the fraction is dropped: 50 percent
        // of 5 balls gives 2.
        const float share = design ? static_cast<float>(design->*sizes[i].percent) * 0.01f : 1.0f;
        ballCount[i] = static_cast<int>(share * static_cast<float>(n));
    }
    const auto [s, m, b, bb] = ballCount;
    currentLevelMaxSmallBall = GetSmallBallMaxCount(s, m, b, bb);
    currentLevelMaxBallCount = GetBallMaxCount(s, m, b, bb);
}

bool BallSpawnData::ConditionForCreate() const {
    const TblHealthConfig* last = TableManager::GetTblHealthConfig(ballOrder - 1);
    if (!last) return false;
    const int level = GameInfo::account.level();
    // Levels ending in 5 (not in 0) let one more point into play.
    const bool oneMore = level % 5 == 0 && level % 10 != 0;
    // With a spawnPoint of 4, level 15 admits a ball while the points are below 5, level 20 while
    // they are below 4.
    return currentPoint < last->spawnPoint + (oneMore ? 1 : 0);
}

int BallSpawnData::GetBallHealth() {
    const Account& account = GameInfo::account;
    if (ballOrder == 0) return account.level();
    // The wrapped value is written back, so the sequence goes on from there.
    if (ballOrder > TableManager::GetMaxOrder())
        ballOrder = static_cast<int>(TableManager::GetValue(Defines::CommonName_repeatInitOrder));
    const TblHealthConfig* row = TableManager::GetTblHealthConfig(ballOrder);
    if (!row) {
        MnDebug::LogError("[BallSpawnData] Can't find a tblHealthConfig. order : " +
                          std::to_string(ballOrder));
        return 1;
    }
    const int percent = Kel_Utils::RandomRange(row->minHealth, row->maxHealth);
    const float base = Defines::GetBallHealth(account.level(), account.bps(), account.power());
    // A base of 11 at 80 percent gives 8.8, floored to 8; a result below 2 becomes 1.
    const int health = static_cast<int>(std::floor(base * (static_cast<float>(percent) * 0.01f)));
    return health < 2 ? 1 : health;
}

int BallSpawnData::GetSpawnCount(float balanceA, float balanceB) {
    return Defines::GetBallSpawnCount(balanceA, balanceB, GameInfo::account.level());
}

// A ball of size k bursts 2^k - 1 times with its pieces; the 3 is the level's first ball, a
// middle one outside the counts.
int BallSpawnData::GetBallMaxCount(int s, int m, int b, int bb) {
    // Counts of 2, 1, 1 and 0 give 2 + 3 + 7 + 0 + 3 = 15 bursts.
    return s + 3 * m + 7 * b + 15 * bb + 3;
}

int BallSpawnData::GetSmallBallMaxCount(int s, int m, int b, int bb) {
    // Counts of 2, 1, 1 and 0 give 2 + 2 + 4 + 0 = 8; the first ball's two small pieces are left
    // out.
    return s + 2 * m + 4 * b + 8 * bb;
}
