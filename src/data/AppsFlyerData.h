#pragma once
// The attribution counters kept in the profile (and also written on their own to the cloud):
// which once-only attribution events were already sent, and a few totals.
#include <string>
#include <tuple>
#include <vector>

#include "data/JsonFields.h"

struct AppsFlyerData {
    // Device-clock time of the last retention event; empty or "null" when none.
    std::string lastGameStartDateTime;
    int accPlayTime = 0;  // seconds of play summed over cleared levels
    std::vector<std::string> eventCode;
    int rewardedVideoShowCount = 0;
    int middleBannerShowCount = 0;
    int interstitialShowCount = 0;
    int watchingRewardedVideoCount = 0;
    int rewardedVideoCompletedCount = 0;

    static constexpr auto Fields() {
        using R = AppsFlyerData;
        using JsonFields::Field;
        return std::tuple{
            Field{"lastGameStartDateTime", &R::lastGameStartDateTime},
            Field{"accPlayTime", &R::accPlayTime},
            Field{"eventCode", &R::eventCode},
            Field{"rewardedVideoShowCount", &R::rewardedVideoShowCount},
            Field{"middleBannerShowCount", &R::middleBannerShowCount},
            Field{"interstitialShowCount", &R::interstitialShowCount},
            Field{"watchingRewardedVideoCount", &R::watchingRewardedVideoCount},
            Field{"rewardedVideoCompletedCount", &R::rewardedVideoCompletedCount},
        };
    }
};
