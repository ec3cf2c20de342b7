#pragma once
// The live player: the profile in force plus the signed-in identity and the current play
// period. Every change to the player's numbers goes through these setters, which keep each
// value within its limit; callers never clamp. The upgrade levels are read from and written to
// the number guard, not to playerInfo.upgradeInfo.
#include <cstdint>
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/PlayerInfo.h"

class Account {
public:
    static constexpr int kMaxLevel = 9999999;
    static constexpr std::int64_t kMaxGold = 9999999999LL;
    static constexpr std::int64_t kMaxScore = 9999999999999LL;

    // Background last applied by the background screen; 0 until set.
    int lastBackgroundIndex = 0;
    PlayerInfo playerInfo;
    // The device's copy, kept only while it disagrees with the cloud profile.
    std::optional<PlayerInfo> PlayerInfoInLocal;
    std::string uid;
    std::string uidWithFirebase;
    std::string email;              // "null" or empty when none
    std::string emailWithFirebase;  // "null" or empty when none
    std::string name;
    DateTime startDateTime{};   // local time the current play period started
    DateTime gameAcctimer{};    // local time up to which play time was added to accTime
    std::int64_t lastGold = 0;  // the balance before the last change of gold

    // --- Properties ---
    int level() const { return playerInfo.level; }
    void set_level(int value);
    int bps() const;
    void set_bps(int value);  // at most Defines::MAX_BPS
    int power() const;
    void set_power(int value);  // at most the configuration's update.maxPower
    int goldUpgrade() const;
    void set_goldUpgrade(int value);  // at most Defines::MAX_GOLDUPGRADE
    int offlineEarnings() const;
    void set_offlineEarnings(int value);  // at most the configuration's update.maxOfflineCoin
    std::int64_t gold() const { return playerInfo.gold; }
    // Below kMaxGold: lastGold takes the old balance, and a decrease is added to the coins
    // spent. Otherwise the balance becomes kMaxGold and lastGold stays.
    void set_gold(std::int64_t value);
    int extraLife() const { return playerInfo.extraLife; }
    void set_extraLife(int value) { playerInfo.extraLife = value; }
    std::int64_t bestScore() const { return playerInfo.scoreInfo.bestScore; }
    void set_bestScore(std::int64_t value);  // at most kMaxScore
    std::int64_t dailyScore() const { return playerInfo.scoreInfo.dailyScore; }
    void set_dailyScore(std::int64_t value);  // at most kMaxScore
    std::int64_t accumulatedCoins() const { return playerInfo.gamePlayInfo.accumulatedCoins; }
    // Asks for the coins-spent achievement first (it still sees the old total), then stores.
    void set_accumulatedCoins(std::int64_t value);
    int dropCoinAccumulated() const { return playerInfo.gamePlayInfo.dropCoinAccumulated; }
    void set_dropCoinAccumulated(int value) { playerInfo.gamePlayInfo.dropCoinAccumulated = value; }

    // --- Methods ---
    // Level 1 is 100 %; each level adds 10 points.
    int GetPowerPercent() const { return power() * 10 + 90; }
    int GetTimePercent() const { return offlineEarnings() * 10 + 90; }
    int GetGoldUpgradePercent() const { return goldUpgrade() * 10 + 90; }

    void IncreaseGold(std::int64_t n) { set_gold(gold() + n); }
    // Never leaves a negative balance; the whole decrease counts as coins spent.
    void DecreaseGold(std::int64_t n);
    std::int64_t GetGold() const { return gold(); }
    std::int64_t GetLastGold() const { return lastGold; }
    void SetLastGold(std::int64_t g) { lastGold = g; }

    void IncreaseBps() { set_bps(bps() + 1); }
    void IncreasePower() { set_power(power() + 1); }
    void IncreaseOfflineGold() { set_offlineEarnings(offlineEarnings() + 1); }
    void IncreaseGoldUpgrade() { set_goldUpgrade(goldUpgrade() + 1); }

    void SetExtraLife(int n) { set_extraLife(n); }
    int GetExtraLife() const { return extraLife(); }

    // Each appends the index unless it is already there.
    void AddCannon(int i);
    void AddSkin(int i);
    void AddSelectedSkins(int i);

    // lastBackgroundIndex, or 1 while it was never set.
    int GetLastBackgroundIndex() const {
        return lastBackgroundIndex == 0 ? 1 : lastBackgroundIndex;
    }

    void IncreaseBallDestroyCount() { ++playerInfo.gamePlayInfo.ballDestroyCount; }
    void SetBallDestroyCount(int n) { playerInfo.gamePlayInfo.ballDestroyCount = n; }
    int GetBallDestroyCount() const { return playerInfo.gamePlayInfo.ballDestroyCount; }
    // Adds a game, then asks for the games-played achievement.
    void IncreasePlayCount();
    int GetPlayCount() const { return playerInfo.gamePlayInfo.playCount; }

    // Whether the player owns a cannon; cash cannons (flag 2) are owned by every player.
    bool IsHaveCannon(int characterIndex) const;
    // Whether the cannon table holds a cash cannon with reward 1 (coin value) / 2 (offline).
    bool IsHaveCoinCashCannon() const;
    bool IsHaveOfflineCoinCashCannon() const;
    // Percent points the cash cannons add to the coin value and to offline earnings.
    int GetCashCannonCoinReward() const;
    int GetCashCannonOfflineReward() const;
    // Owned cannons that are bought with coins (row exists with flag 1).
    int GetMyNoCashCannonCount() const;
    // The progress value a background-achievement type measures; −1 for an unknown type.
    std::int64_t GetAchievementForRewardBackground(int type) const;

private:
    bool HasCashCannonWithReward(int reward) const;
};
