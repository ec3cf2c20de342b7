/*
 * Checks how ConfigInfo turns into JSON and back, and how it counts the cannons on show. Values
 * set in nested sections are written out, compared as text and parsed again, so key names, key
 * order and number format are pinned together. The counting test also fills the fixture's cannon
 * table, because one of the two counts depends on the rows found there.
 */
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "data/ConfigInfo.h"

namespace {

class ConfigInfoTest : public DataTest {};

TEST_F(ConfigInfoTest, JsonRoundTripInFieldOrder) {
    ConfigInfo config;
    config.version = {"1.2.0", "1.2.3"};
    config.configIndex = 2;
    config.currentConfigIndex = "group_A";
    config.balance.testB.hpv1 = 0.1f;
    config.balance.testB.idHpConfig = 2;
    config.balance.selectedConfig.coinCount = 12.5f;
    config.advertisement.testC.condition.coolTime.group1.rewardedVideo = 90;
    config.advertisement.testC.condition.minimumLevel.interstital = 8;
    config.advertisement.testC.rate = 34;
    config.cashCannonRewarded = {20, 30};
    config.update.maxPower = 120;
    config.update.viewCannons = {3, 0, 1};

    const std::string json = config.ToJson();
    // ordered_json keeps keys in the order of the text, while the plain nlohmann::json type sorts
    // them by name, so with that type the comparison could not notice a changed field order.
    const auto keys = [](const std::string& text) {
        std::vector<std::string> out;
        const auto parsed = nlohmann::ordered_json::parse(text);
        for (auto it = parsed.begin(); it != parsed.end(); ++it) out.push_back(it.key());
        return out;
    };
    EXPECT_EQ(keys(json),
              (std::vector<std::string>{"version", "configIndex", "currentConfigIndex", "balance",
                                        "advertisement", "cashCannonRewarded", "update"}));
    const auto root = nlohmann::ordered_json::parse(json);
    EXPECT_EQ(root["balance"]["testB"]["hpv1"].dump(),
              "0.1");  // a float is written as its own text
    EXPECT_EQ(root["balance"]["testA"].begin().key(), "bcb_S_A");
    // Members that were not set appear as 0, so the whole structure is written even when two of
    // its values were filled in. The key spelling differs between coolTime and minimumLevel, and
    // the text pins both.
    EXPECT_EQ(
        root["advertisement"]["testC"]["condition"].dump(),
        R"({"coolTime":{"group0":{"interstitial":0,"maxLevel":0,"rewardedVideo":0},)"
        R"("group1":{"interstitial":0,"maxLevel":0,"rewardedVideo":90}},)"
        R"("coolTimeForReloadingWhenFailedLoading":{"bannerBottom":0,"bannerMiddle":0,"interstitial":0,)"
        R"("rewardedVideo":0},"minimumLevel":{"interstital":8},)"
        R"("rewardedVideoForFreeUpgrading":{"levelInterval":0,"minimumLevel":0}})");

    const auto back = ConfigInfo::FromJson(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToJson(), json);
    EXPECT_FLOAT_EQ(back->balance.testB.hpv1, 0.1f);
    EXPECT_EQ(back->update.viewCannons, (std::vector<int>{3, 0, 1}));
}

TEST_F(ConfigInfoTest, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    const auto config = ConfigInfo::FromJson(R"({
        "configIndex": 3,
        "balance": {"selectedConfig": {"hpv2": 4, "idHpConfig": 1, "extra": true}},
        "update": {"newCannons": [9], "maxOfflineCoin": 15.0},
        "newSection": {"a": [1, 2]}
    })");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->configIndex, 3);
    EXPECT_FLOAT_EQ(config->balance.selectedConfig.hpv2, 4);
    EXPECT_EQ(config->balance.selectedConfig.idHpConfig, 1);
    EXPECT_FLOAT_EQ(config->balance.selectedConfig.hpv1, 0);
    EXPECT_EQ(config->update.newCannons, (std::vector<int>{9}));
    EXPECT_EQ(config->update.maxOfflineCoin, 15);
    EXPECT_TRUE(config->update.viewCannons.empty());
    EXPECT_EQ(config->version.androidVersion, "");
    // The text null is valid JSON but holds no object, so the result is empty rather than a config
    // full of defaults.
    EXPECT_FALSE(ConfigInfo::FromJson("null"));
}

TEST_F(ConfigInfoTest, ShopCounts) {
    tables.AddCannon(1, 1);
    tables.AddCannon(2, 2);
    tables.AddCannon(3, 1);
    ConfigInfo config;
    config.update.viewCannons = {1, 0, 2, 3, 0, 8};
    // Zeros are not counted: 1, 2, 3 and 8 remain, and 8 counts here although the table has no row
    // for it.
    EXPECT_EQ(config.GetViewCannonCount(), 4);
    EXPECT_EQ(config.GetViewCannonForNoneCashCannon(), 2);  // 2 is a cash cannon, 8 has no row
}

}  // namespace
