#pragma once
// The server-side configuration: app versions, the three balance and ad test configurations
// and the ones in force, cash-cannon bonuses and shop updates. Its JSON has the field names as
// keys in declaration order; reading keeps the defaults of missing keys and ignores unknown ones.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/JsonFields.h"

struct ConfigInfo {
    struct Version {
        std::string iOSVersion;
        std::string androidVersion;  // dotted, compared with the running version

        static constexpr auto Fields() {
            using JsonFields::Field;
            return std::tuple{Field{"iOSVersion", &Version::iOSVersion},
                              Field{"androidVersion", &Version::androidVersion}};
        }
    };

    struct BalanceConfig {
        // The "A" coefficient of the ball-count formula per size: small, middle, big, biggest.
        float bcb_S_A = 0;
        float bcb_M_A = 0;
        float bcb_B_A = 0;
        float bcb_BB_A = 0;
        float asr = 0;  // the RandomRate argument of one extra spawn
        // Ball-health curve coefficients; must not be 0.
        float hpv1 = 0;
        float hpv2 = 0;
        float hpv3 = 0;
        int bgp = 0;  // score-board bonus parameters
        float bgp_m = 0;
        float bonusVa1 = 0;
        float bonusVa2 = 0;
        int reReview = 0;       // review prompt interval
        int idHpConfig = 0;     // 1–3: which health-order table is loaded
        int showCannonCnt = 0;  // not read
        float offlineCoin = 0;  // coins per offline minute
        float coinCount = 0;    // coefficient of the coin growth factor; must not be 0

        static constexpr auto Fields() {
            using R = BalanceConfig;
            using JsonFields::Field;
            return std::tuple{
                Field{"bcb_S_A", &R::bcb_S_A},
                Field{"bcb_M_A", &R::bcb_M_A},
                Field{"bcb_B_A", &R::bcb_B_A},
                Field{"bcb_BB_A", &R::bcb_BB_A},
                Field{"asr", &R::asr},
                Field{"hpv1", &R::hpv1},
                Field{"hpv2", &R::hpv2},
                Field{"hpv3", &R::hpv3},
                Field{"bgp", &R::bgp},
                Field{"bgp_m", &R::bgp_m},
                Field{"bonusVa1", &R::bonusVa1},
                Field{"bonusVa2", &R::bonusVa2},
                Field{"reReview", &R::reReview},
                Field{"idHpConfig", &R::idHpConfig},
                Field{"showCannonCnt", &R::showCannonCnt},
                Field{"offlineCoin", &R::offlineCoin},
                Field{"coinCount", &R::coinCount},
            };
        }
    };

    struct GameBalance {
        BalanceConfig testA;
        BalanceConfig testB;
        BalanceConfig testC;
        BalanceConfig selectedConfig;  // the one in force

        static constexpr auto Fields() {
            using R = GameBalance;
            using JsonFields::Field;
            return std::tuple{Field{"testA", &R::testA}, Field{"testB", &R::testB},
                              Field{"testC", &R::testC},
                              Field{"selectedConfig", &R::selectedConfig}};
        }
    };

    // Cool-down seconds of one group of players.
    struct Group {
        int interstitial = 0;
        int maxLevel = 0;
        int rewardedVideo = 0;

        static constexpr auto Fields() {
            using JsonFields::Field;
            return std::tuple{Field{"interstitial", &Group::interstitial},
                              Field{"maxLevel", &Group::maxLevel},
                              Field{"rewardedVideo", &Group::rewardedVideo}};
        }
    };

    // group0 up to its maxLevel, group1 above it.
    struct Cooltime {
        Group group0;
        Group group1;

        static constexpr auto Fields() {
            using JsonFields::Field;
            return std::tuple{Field{"group0", &Cooltime::group0},
                              Field{"group1", &Cooltime::group1}};
        }
    };

    // Seconds to wait before reloading a failed ad.
    struct LoadCooltime {
        int bannerBottom = 0;
        int bannerMiddle = 0;
        int interstitial = 0;
        int rewardedVideo = 0;

        static constexpr auto Fields() {
            using R = LoadCooltime;
            using JsonFields::Field;
            return std::tuple{
                Field{"bannerBottom", &R::bannerBottom}, Field{"bannerMiddle", &R::bannerMiddle},
                Field{"interstitial", &R::interstitial}, Field{"rewardedVideo", &R::rewardedVideo}};
        }
    };

    struct MinimuimLevel {
        int interstital = 0;  // the level above which interstitials may show

        static constexpr auto Fields() {
            using JsonFields::Field;
            return std::tuple{Field{"interstital", &MinimuimLevel::interstital}};
        }
    };

    struct FreeUpgrading {
        int levelInterval = 0;
        int minimumLevel = 0;

        static constexpr auto Fields() {
            using JsonFields::Field;
            return std::tuple{Field{"levelInterval", &FreeUpgrading::levelInterval},
                              Field{"minimumLevel", &FreeUpgrading::minimumLevel}};
        }
    };

    struct Condition {
        Cooltime coolTime;
        LoadCooltime coolTimeForReloadingWhenFailedLoading;
        MinimuimLevel minimumLevel;
        FreeUpgrading rewardedVideoForFreeUpgrading;

        static constexpr auto Fields() {
            using R = Condition;
            using JsonFields::Field;
            return std::tuple{
                Field{"coolTime", &R::coolTime},
                Field{"coolTimeForReloadingWhenFailedLoading",
                      &R::coolTimeForReloadingWhenFailedLoading},
                Field{"minimumLevel", &R::minimumLevel},
                Field{"rewardedVideoForFreeUpgrading", &R::rewardedVideoForFreeUpgrading}};
        }
    };

    struct AdmobConfig {
        Condition condition;
        int identifier = 0;
        int rate = 0;  // weight of this group in the group draw

        static constexpr auto Fields() {
            using R = AdmobConfig;
            using JsonFields::Field;
            return std::tuple{Field{"condition", &R::condition},
                              Field{"identifier", &R::identifier}, Field{"rate", &R::rate}};
        }
    };

    struct Advertisement {
        AdmobConfig testA;
        AdmobConfig testB;
        AdmobConfig testC;
        AdmobConfig selectedConfig;  // the one in force

        static constexpr auto Fields() {
            using R = Advertisement;
            using JsonFields::Field;
            return std::tuple{Field{"testA", &R::testA}, Field{"testB", &R::testB},
                              Field{"testC", &R::testC},
                              Field{"selectedConfig", &R::selectedConfig}};
        }
    };

    // Percent points a cash cannon adds: to the coin value (reward 1) or offline earnings (2).
    struct CashCannonRewarded {
        int cashCannonCoinReward = 0;
        int cashCannonOfflineReward = 0;

        static constexpr auto Fields() {
            using R = CashCannonRewarded;
            using JsonFields::Field;
            return std::tuple{Field{"cashCannonCoinReward", &R::cashCannonCoinReward},
                              Field{"cashCannonOfflineReward", &R::cashCannonOfflineReward}};
        }
    };

    struct Update {
        int maxOfflineCoin = 0;        // cap of the offline-earnings level
        int maxPower = 0;              // cap of the power level
        std::vector<int> newCannons;   // flagged as new in the shop
        std::vector<int> viewCannons;  // shown in the shop, in shop order; 0 is an empty slot

        static constexpr auto Fields() {
            using R = Update;
            using JsonFields::Field;
            return std::tuple{Field{"maxOfflineCoin", &R::maxOfflineCoin},
                              Field{"maxPower", &R::maxPower}, Field{"newCannons", &R::newCannons},
                              Field{"viewCannons", &R::viewCannons}};
        }
    };

    Version version;
    // 1, 2 or 3 forces configuration A, B or C for every player; any other value leaves each
    // player's own test group in force.
    int configIndex = 0;
    // The player's group name ("group_A" …), filled at run time and saved into the profile.
    std::string currentConfigIndex;
    GameBalance balance;
    Advertisement advertisement;
    CashCannonRewarded cashCannonRewarded;
    Update update;

    // Entries of update.viewCannons that are not 0.
    int GetViewCannonCount() const;
    // Entries of update.viewCannons whose cannon row exists and is bought with coins (flag 1).
    int GetViewCannonForNoneCashCannon() const;

    std::string ToJson() const;
    // nullopt when the text is not a JSON object ("null" included).
    static std::optional<ConfigInfo> FromJson(std::string_view json);

    static constexpr auto Fields() {
        using R = ConfigInfo;
        using JsonFields::Field;
        return std::tuple{
            Field{"version", &R::version},
            Field{"configIndex", &R::configIndex},
            Field{"currentConfigIndex", &R::currentConfigIndex},
            Field{"balance", &R::balance},
            Field{"advertisement", &R::advertisement},
            Field{"cashCannonRewarded", &R::cashCannonRewarded},
            Field{"update", &R::update},
        };
    }
};
