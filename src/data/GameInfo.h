#pragma once
// The running game's state, process-wide: the account, the battle record, the configuration in
// force and what the services answered. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/Account.h"
#include "data/ConfigInfo.h"
#include "data/DateTime.h"

// The per-level battle record belongs to the battle layer, which installs it in
// GameInfo::battleInfo at start-up; the data layer only carries it.
class BattleInfo;

class GameInfo {
public:
    // A fresh account until the profile is loaded.
    static inline Account account;
    static inline std::shared_ptr<BattleInfo> battleInfo;
    // An empty configuration until the server's arrives.
    static inline ConfigInfo configInfo;
    static inline bool isNewUser = false;  // a new profile was created this run
    // Open the games service's achievement or leaderboard page once sign-in completes.
    static inline bool isShowAchievement = false;
    static inline bool isShowLeaderboard = false;
    static inline bool isDifferentAccount = false;  // cloud profile and local copy disagree
    static inline DateTime ServerTime{};            // of the last server time answer
    static inline bool isEu = false;                // the player is in a consent region
    static inline std::string countryCode;

    // The device's local time now.
    static DateTime GetNowTime();
    // ServerTime plus the seconds counted since it was received: the server's time now.
    static DateTime GetServerTime();
    // The root object hands in its count of seconds since the server time arrived; without a
    // source the count is 0.
    static void SetServerTimeElapsedSource(std::function<double()> secondsSinceServerTime);

    static int GetCharacterIndex() { return account.playerInfo.characterIndex; }
    static void SetCharacterIndex(int i) { account.playerInfo.characterIndex = i; }
    static int GetBackgroundIndex() { return account.playerInfo.backgroundIndex; }
    static void SetBackgroundIndex(int i) { account.playerInfo.backgroundIndex = i; }
    static int GetBallBps() { return account.bps(); }
    static void SetBallBps(int value) { account.set_bps(value); }
    static int GetBallPower() { return account.power(); }
    static void SetBallPower(int value) { account.set_power(value); }
    static std::int64_t GetGold() { return account.gold(); }
    static void SetGold(std::int64_t value) { account.set_gold(value); }
    static int GetOfflineEarnings() { return account.offlineEarnings(); }
    static void SetOfflineEarnings(int value) { account.set_offlineEarnings(value); }

    // The e-mail of the account, else of the linked account, else the uid ("null" counts as
    // no e-mail).
    static std::string GetUserId();
    static bool IsAccountLinked();
};
