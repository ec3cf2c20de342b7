#pragma once
// The saved profile. Its JSON (fields in declaration order, nested records as objects, lists as
// arrays) is the profile format on the device and in the cloud; reading keeps the defaults of
// missing keys and ignores unknown ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/AppsFlyerData.h"
#include "data/DateTime.h"
#include "data/JsonFields.h"

// The four upgrade levels as of the last save. While the game runs the levels live in the
// number guard under the keys below; this record is stale between saves.
struct UpgradeInfo {
    static constexpr std::string_view kBpsKey = "bps";
    static constexpr std::string_view kPowerKey = "power";
    static constexpr std::string_view kGoldUpgradeKey = "goldupgrade";
    static constexpr std::string_view kOfflineEarningsKey = "offlineEarnings";

    int bps = 0;
    int power = 0;
    int goldUpgrade = 0;
    int offlineEarnings = 0;

    UpgradeInfo() = default;
    // Also loads the four levels into the number guard.
    UpgradeInfo(int bps, int power, int goldUpgrade, int offlineEarnings);

    // Puts the four stored levels into the number guard.
    void LoadNumberGuard() const;
    // The four stored levels added up (a quick check that two profiles agree).
    int GetSum() const { return bps + power + goldUpgrade + offlineEarnings; }

    static constexpr auto Fields() {
        using R = UpgradeInfo;
        using JsonFields::Field;
        return std::tuple{Field{"bps", &R::bps}, Field{"power", &R::power},
                          Field{"goldUpgrade", &R::goldUpgrade},
                          Field{"offlineEarnings", &R::offlineEarnings}};
    }
};

struct ScoreInfo {
    std::int64_t bestScore = 0;
    std::int64_t dailyScore = 0;

    static constexpr auto Fields() {
        using R = ScoreInfo;
        using JsonFields::Field;
        return std::tuple{Field{"bestScore", &R::bestScore}, Field{"dailyScore", &R::dailyScore}};
    }
};

struct GamePlayInfo {
    int playCount = 0;
    int ballDestroyCount = 0;
    int dropCoinAccumulated = 0;        // coins picked up in total
    std::int64_t accumulatedCoins = 0;  // coins spent in total

    static constexpr auto Fields() {
        using R = GamePlayInfo;
        using JsonFields::Field;
        return std::tuple{Field{"playCount", &R::playCount},
                          Field{"ballDestroyCount", &R::ballDestroyCount},
                          Field{"dropCoinAccumulated", &R::dropCoinAccumulated},
                          Field{"accumulatedCoins", &R::accumulatedCoins}};
    }
};

struct PlayerInfo {
    int level = 0;  // the next level to play
    UpgradeInfo upgradeInfo;
    std::int64_t gold = 0;
    int extraLife = 0;
    int characterIndex = 0;   // selected cannon
    int backgroundIndex = 0;  // selected background
    ScoreInfo scoreInfo;
    std::string startPlayDate;  // DateTimeText form
    std::string lastPlayDate;
    std::string registedDate;
    double accTime = 0;  // seconds played in total
    std::vector<int> cannons;
    std::vector<int> skins;
    std::vector<int> selectedSkins;  // backgrounds selected at least once
    GamePlayInfo gamePlayInfo;
    int gdpr = 0;
    std::string configidentifier;  // "none" until a group is drawn, then "group_A" … "group_C"
    int continueDay = 0;
    AppsFlyerData appsFlyerData;
    std::string countryCode;

    // Overwrites every field with the argument of its name (dates as text, levels, scores and
    // counters into the nested records), except accTime, to which `accTime` is added.
    void Set(int level, int bps, int power, int goldUpgrade, std::int64_t gold, int extraLife,
             int offlineEarnings, int characterIndex, int backgroundIndex, std::int64_t bestScore,
             std::int64_t dailyScore, DateTime registedDate, DateTime startPlayDate,
             DateTime lastPlayDate, double accTime, int playCount, int ballDestroyCount, int gdpr,
             const std::string& configidentifier, int dropCoinAccumulated,
             std::int64_t accumulatedCoins, int continueDay, const std::string& countryCode,
             const std::vector<int>& cannons, const std::vector<int>& skins,
             const std::vector<int>& selectedSkins);

    std::string ToJson() const;
    // nullopt when the text is not a JSON object ("null" included).
    static std::optional<PlayerInfo> FromJson(std::string_view json);

    static constexpr auto Fields() {
        using R = PlayerInfo;
        using JsonFields::Field;
        return std::tuple{
            Field{"level", &R::level},
            Field{"upgradeInfo", &R::upgradeInfo},
            Field{"gold", &R::gold},
            Field{"extraLife", &R::extraLife},
            Field{"characterIndex", &R::characterIndex},
            Field{"backgroundIndex", &R::backgroundIndex},
            Field{"scoreInfo", &R::scoreInfo},
            Field{"startPlayDate", &R::startPlayDate},
            Field{"lastPlayDate", &R::lastPlayDate},
            Field{"registedDate", &R::registedDate},
            Field{"accTime", &R::accTime},
            Field{"cannons", &R::cannons},
            Field{"skins", &R::skins},
            Field{"selectedSkins", &R::selectedSkins},
            Field{"gamePlayInfo", &R::gamePlayInfo},
            Field{"gdpr", &R::gdpr},
            Field{"configidentifier", &R::configidentifier},
            Field{"continueDay", &R::continueDay},
            Field{"appsFlyerData", &R::appsFlyerData},
            Field{"countryCode", &R::countryCode},
        };
    }
};
