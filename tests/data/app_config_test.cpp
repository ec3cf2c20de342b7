// The default server configuration shipped in assets/config: it must read back as exactly
// itself and give a playable game in every test group.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "data/ConfigInfo.h"
#include "engine/prefs/PrefsTestSupport.h"

namespace {

std::string ConfigText() {
    return ReadBytes(std::filesystem::path(GAME_SOURCE_DIR) / "assets" / "config" /
                     "app-config.json");
}

TEST(AppConfigTest, ReadsAsAConfigurationWithEveryKeyKnownAndNoneMissing) {
    LogCapture log;
    const std::string text = ConfigText();
    const auto config = ConfigInfo::FromJson(text);
    ASSERT_TRUE(config);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
    // Written back it is the same JSON: no key is unknown, missing or of the wrong type.
    EXPECT_EQ(nlohmann::json::parse(config->ToJson()), nlohmann::json::parse(text));
}

TEST(AppConfigTest, EveryTestGroupIsPlayable) {
    const auto config = ConfigInfo::FromJson(ConfigText());
    ASSERT_TRUE(config);
    const auto& ads = config->advertisement;
    EXPECT_EQ(ads.testA.rate + ads.testB.rate + ads.testC.rate, 100);

    const ConfigInfo::BalanceConfig* balances[] = {&config->balance.testA, &config->balance.testB,
                                                   &config->balance.testC,
                                                   &config->balance.selectedConfig};
    for (const auto* b : balances) {
        // The formulas divide by these.
        EXPECT_NE(b->hpv1, 0);
        EXPECT_NE(b->hpv2, 0);
        EXPECT_NE(b->hpv3, 0);
        EXPECT_NE(b->coinCount, 0);
        for (float a : {b->bcb_S_A, b->bcb_M_A, b->bcb_B_A, b->bcb_BB_A}) EXPECT_GT(a, 0);
        EXPECT_GE(b->idHpConfig, 1);
        EXPECT_LE(b->idHpConfig, 3);
        EXPECT_GT(b->offlineCoin, 0);
    }
    const ConfigInfo::AdmobConfig* groups[] = {&ads.testA, &ads.testB, &ads.testC,
                                               &ads.selectedConfig};
    for (const auto* g : groups) {
        // A rewarded video is only ever offered with a cool time of 0.
        EXPECT_EQ(g->condition.coolTime.group0.rewardedVideo, 0);
        EXPECT_EQ(g->condition.coolTime.group1.rewardedVideo, 0);
        EXPECT_GT(g->condition.rewardedVideoForFreeUpgrading.levelInterval, 0);
        EXPECT_GT(g->rate, 0);
    }

    const auto& update = config->update;
    EXPECT_GT(update.maxPower, 1);
    EXPECT_GT(update.maxOfflineCoin, 1);
    ASSERT_FALSE(update.viewCannons.empty());
    EXPECT_EQ(update.viewCannons.front(), 1);  // every new player's cannon
    const std::set<int> shown(update.viewCannons.begin(), update.viewCannons.end());
    EXPECT_EQ(shown.size(), update.viewCannons.size());
    for (int index : update.viewCannons) {
        EXPECT_GE(index, 1);
        EXPECT_LE(index, 20);
    }
    // The shop marks new cannons only when more than one is listed.
    EXPECT_GT(update.newCannons.size(), 1u);
    for (int index : update.newCannons) EXPECT_TRUE(shown.contains(index)) << index;
}

}  // namespace
