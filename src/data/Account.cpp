/*
 * Keeps the player's numbers within their limits and answers questions that combine the profile
 * with the cannon table and the configuration. Most values live in playerInfo, while the four
 * upgrade levels pass through XEncryptionDividedNumberManager under the UpgradeInfo keys. Spending
 * flows from DecreaseGold through set_gold into set_accumulatedCoins, which also asks for an
 * achievement. Limits and table rows are looked up afresh on each call, so results follow whatever
 * is loaded at that moment.
 */
#include "data/Account.h"

#include <algorithm>

#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/IAchievementSink.h"
#include "data/ITableLookup.h"
#include "data/XEncryptionDividedNumberManager.h"

using XLib::XEncryptionDividedNumberManager;

namespace {

constexpr int kGroupPlayCount = 1;
constexpr int kGroupCoinsSpent = 6;

// Does nothing when the lookup has no key for the group, so callers may ask after every change.
void UnlockAchievementOf(int group) {
    if (auto key = ITableLookup::Instance().GetAchievementkey(group))
        IAchievementSink::Instance().UnlockAchievement(*key);
}

void AddUnique(std::vector<int>& list, int i) {
    if (std::find(list.begin(), list.end(), i) == list.end()) list.push_back(i);
}

}  // namespace

void Account::set_level(int value) {
    playerInfo.level = std::min(value, kMaxLevel);
}

int Account::bps() const {
    return XEncryptionDividedNumberManager::Get(UpgradeInfo::kBpsKey);
}

void Account::set_bps(int value) {
    XEncryptionDividedNumberManager::Set(UpgradeInfo::kBpsKey, std::min(value, Defines::MAX_BPS));
}

int Account::power() const {
    return XEncryptionDividedNumberManager::Get(UpgradeInfo::kPowerKey);
}

// The cap is read from the configuration at each set; a level already stored is not lowered until
// it is set again.
void Account::set_power(int value) {
    XEncryptionDividedNumberManager::Set(UpgradeInfo::kPowerKey,
                                         std::min(value, GameInfo::configInfo.update.maxPower));
}

int Account::goldUpgrade() const {
    return XEncryptionDividedNumberManager::Get(UpgradeInfo::kGoldUpgradeKey);
}

void Account::set_goldUpgrade(int value) {
    XEncryptionDividedNumberManager::Set(UpgradeInfo::kGoldUpgradeKey,
                                         std::min(value, Defines::MAX_GOLDUPGRADE));
}

int Account::offlineEarnings() const {
    return XEncryptionDividedNumberManager::Get(UpgradeInfo::kOfflineEarningsKey);
}

void Account::set_offlineEarnings(int value) {
    XEncryptionDividedNumberManager::Set(
        UpgradeInfo::kOfflineEarningsKey,
        std::min(value, GameInfo::configInfo.update.maxOfflineCoin));
}

void Account::set_gold(std::int64_t value) {
    if (value >= kMaxGold) {
        playerInfo.gold = kMaxGold;
        return;
    }
    const std::int64_t old = playerInfo.gold;
    lastGold = old;
    playerInfo.gold = value;
    // Only a fall counts as spending: going from 500 to 300 adds 200 to the coins spent, while a
    // rise leaves that total alone.
    if (value < old) set_accumulatedCoins(accumulatedCoins() + (old - value));
}

// With 50 coins and n = 80, set_gold receives -30, so lastGold becomes 50 and the coins spent grow
// by 80 before the balance is raised to 0.
void Account::DecreaseGold(std::int64_t n) {
    const std::int64_t before = gold();
    set_gold(before - n);
    // Straight to the field: going through the setter again would make lastGold the negative
    // intermediate balance, which the coin counter would then animate from.
    if (playerInfo.gold <= 0) playerInfo.gold = 0;
}

void Account::set_bestScore(std::int64_t value) {
    playerInfo.scoreInfo.bestScore = std::min(value, kMaxScore);
}

void Account::set_dailyScore(std::int64_t value) {
    playerInfo.scoreInfo.dailyScore = std::min(value, kMaxScore);
}

void Account::set_accumulatedCoins(std::int64_t value) {
    UnlockAchievementOf(kGroupCoinsSpent);
    playerInfo.gamePlayInfo.accumulatedCoins = value;
}

void Account::AddCannon(int i) {
    AddUnique(playerInfo.cannons, i);
}
void Account::AddSkin(int i) {
    AddUnique(playerInfo.skins, i);
}
void Account::AddSelectedSkins(int i) {
    AddUnique(playerInfo.selectedSkins, i);
}

void Account::IncreasePlayCount() {
    ++playerInfo.gamePlayInfo.playCount;
    UnlockAchievementOf(kGroupPlayCount);
}

bool Account::IsHaveCannon(int characterIndex) const {
    const auto& owned = playerInfo.cannons;
    if (std::find(owned.begin(), owned.end(), characterIndex) != owned.end()) return true;
    // A cash cannon need not be in the profile's list, so the table decides for an index not found
    // there.
    for (const TblCharacter& row : ITableLookup::Instance().GetAllTblCharacters())
        if (row.index == characterIndex && row.flag == 2) return true;
    return false;
}

bool Account::HasCashCannonWithReward(int reward) const {
    const auto& rows = ITableLookup::Instance().GetAllTblCharacters();
    // Looks at the table alone and stops at the first match, so two cannons with the same reward
    // still give their bonus once.
    return std::any_of(rows.begin(), rows.end(), [&](const TblCharacter& row) {
        return row.flag == 2 && row.reward == reward;
    });
}

bool Account::IsHaveCoinCashCannon() const {
    return HasCashCannonWithReward(1);
}
bool Account::IsHaveOfflineCoinCashCannon() const {
    return HasCashCannonWithReward(2);
}

int Account::GetCashCannonCoinReward() const {
    return IsHaveCoinCashCannon() ? GameInfo::configInfo.cashCannonRewarded.cashCannonCoinReward
                                  : 0;
}

int Account::GetCashCannonOfflineReward() const {
    return IsHaveOfflineCoinCashCannon()
               ? GameInfo::configInfo.cashCannonRewarded.cashCannonOfflineReward
               : 0;
}

int Account::GetMyNoCashCannonCount() const {
    const ITableLookup& tables = ITableLookup::Instance();
    int count = 0;
    for (int index : playerInfo.cannons) {
        const TblCharacter* row = tables.GetTblCharacter(index);
        if (row && row->flag == 1) ++count;
    }
    return count;
}

// Types 0 and 8 give a constant 1, which meets a condition of 1 at once. Type 4 is measured in
// percent, so power level 5 gives 140, whereas types 3 and 5 return the bare level. The -1 of an
// unknown type falls short of any condition of 0 or more.
std::int64_t Account::GetAchievementForRewardBackground(int type) const {
    switch (type) {
        case 0:
            return 1;
        case 1:
            return GetPlayCount();
        case 2:
            return bestScore();
        case 3:
            return bps();
        case 4:
            return GetPowerPercent();
        case 5:
            return goldUpgrade();
        case 6:
            return playerInfo.continueDay;
        case 7:
            return GetBallDestroyCount();
        case 8:
            return 1;
        default:
            return -1;
    }
}
