/*
 * Exercises the saved profile, its date texts and the option values, mostly by writing them as
 * JSON and reading them back. Profiles are plain data: parsing one leaves the number guard alone,
 * whereas building UpgradeInfo from levels fills it, and OptionData::Set changes the global
 * OptionInfo. Tests that touch this shared state use the DataTest fixture, which resets it before
 * each test; the date tests need no fixture.
 */
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "data/DateTime.h"
#include "data/OptionInfo.h"
#include "data/PlayerInfo.h"

namespace {

class PlayerInfoTest : public DataTest {};

// The upgrade levels are assigned field by field rather than through the constructor that takes
// levels, so the guard stays empty and the round-trip test can check that reading does not fill
// it. Values such as the gold of 9999999999 do not fit in 32 bits and would show any narrowing.
PlayerInfo SampleProfile() {
    PlayerInfo info;
    info.level = 42;
    info.upgradeInfo.bps = 12;
    info.upgradeInfo.power = 3;
    info.upgradeInfo.goldUpgrade = 291;
    info.upgradeInfo.offlineEarnings = 4;
    info.gold = 9999999999LL;
    info.extraLife = 3;
    info.characterIndex = 2;
    info.backgroundIndex = 5;
    info.scoreInfo = {9999999999999LL, 77};
    info.startPlayDate = "2024-03-01 10:00:00";
    info.lastPlayDate = "2024-03-02 11:30:15";
    info.registedDate = "2024-01-31 23:59:59";
    info.accTime = 1234.5;
    info.cannons = {1, 7};
    info.skins = {1, 2};
    info.selectedSkins = {1};
    info.gamePlayInfo = {10, 300, 5000, 123456789012LL};
    info.gdpr = 1;
    info.configidentifier = "group_B";
    info.continueDay = 6;
    info.appsFlyerData.eventCode = {"AS_24H_S1"};
    info.appsFlyerData.accPlayTime = 61;
    info.countryCode = "KR";
    return info;
}

TEST_F(PlayerInfoTest, JsonRoundTripKeepsEveryFieldInOrder) {
    const PlayerInfo info = SampleProfile();
    const std::string json = info.ToJson();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It fixes the key order as well as the values.
    EXPECT_EQ(
        json.rfind(
            R"({"level":42,"upgradeInfo":{"bps":12,"power":3,"goldUpgrade":291,"offlineEarnings":4},)"
            R"("gold":9999999999,"extraLife":3,"characterIndex":2,"backgroundIndex":5,)"
            R"("scoreInfo":{"bestScore":9999999999999,"dailyScore":77},)"
            R"("startPlayDate":"2024-03-01 10:00:00","lastPlayDate":"2024-03-02 11:30:15",)"
            R"("registedDate":"2024-01-31 23:59:59","accTime":1234.5,"cannons":[1,7],"skins":[1,2],)"
            R"("selectedSkins":[1],"gamePlayInfo":{"playCount":10,"ballDestroyCount":300,)"
            R"("dropCoinAccumulated":5000,"accumulatedCoins":123456789012},"gdpr":1,)"
            R"("configidentifier":"group_B","continueDay":6,"appsFlyerData":{"lastGameStartDateTime":"",)"
            R"("accPlayTime":61,"eventCode":["AS_24H_S1"],)",
            0),
        0u)
        << json;
    // The closing brace in the pattern ties countryCode to the end of an object, straight after
    // the last of the appsFlyerData counters.
    EXPECT_NE(json.find(R"("rewardedVideoCompletedCount":0},"countryCode":"KR"})"),
              std::string::npos)
        << json;

    const auto back = PlayerInfo::FromJson(json);
    ASSERT_TRUE(back);
    // Comparing the two texts also covers the counters that neither literal above spells out.
    EXPECT_EQ(back->ToJson(), json);
    // Reading the profile does not touch the number guard.
    EXPECT_FALSE(XLib::XEncryptionDividedNumberManager::HasKey("bps"));
}

TEST_F(PlayerInfoTest, MissingKeysKeepDefaultsAndOtherTextsAreNoProfile) {
    LogCapture log;
    // One text mixes three cases: an unknown key is ignored, absent keys keep their defaults, and
    // gold, being a string, stays 0 with a log line. None of them stops level and cannons from
    // being read.
    const auto partial =
        PlayerInfo::FromJson(R"({"level":3,"future":{"x":1},"cannons":[1,2],"gold":"lots"})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->level, 3);
    EXPECT_EQ(partial->cannons, (std::vector<int>{1, 2}));
    EXPECT_EQ(partial->gold, 0);
    EXPECT_EQ(partial->upgradeInfo.GetSum(), 0);
    EXPECT_TRUE(
        log.Contains("[PlayerInfo] Field has the wrong type and keeps its default. field : gold"));

    // Valid JSON is not enough: null, an array and a bare number are refused because a profile
    // must be an object.
    for (const char* text : {"null", "", "[1]", "{\"level\":", "42"})
        EXPECT_FALSE(PlayerInfo::FromJson(text)) << text;
}

TEST_F(PlayerInfoTest, SetOverwritesEverythingButAddsPlayTime) {
    PlayerInfo info = SampleProfile();
    const auto registered = DateTimeText::Parse("2023-12-24 08:00:00");
    const auto start = DateTimeText::Parse("2024-04-01 09:15:00");
    const auto last = DateTimeText::Parse("2024-04-01 09:45:30");
    ASSERT_TRUE(registered && start && last);
    const std::vector<int> cannons{1, 2, 3};
    // The arguments are positional and many neighbours are integers, so a swapped pair still
    // compiles. The upgrade levels are not all together: 13, 4 and 200 come before the gold of
    // 777, and 5 stands two places after it.
    info.Set(43, 13, 4, 200, 777, 2, 5, 3, 6, 100, 50, *registered, *start, *last, 10.25, 11, 301,
             0, "group_C", 5001, 99, 7, "US", cannons, {1, 2, 3, 4}, {1, 3});
    EXPECT_EQ(info.level, 43);
    EXPECT_EQ(info.upgradeInfo.GetSum(), 13 + 4 + 200 + 5);
    EXPECT_EQ(info.gold, 777);
    EXPECT_EQ(info.scoreInfo.bestScore, 100);
    EXPECT_EQ(info.registedDate, "2023-12-24 08:00:00");
    EXPECT_EQ(info.startPlayDate, "2024-04-01 09:15:00");
    EXPECT_EQ(info.lastPlayDate, "2024-04-01 09:45:30");
    // Play time is the one sum: 1234.5 already stored plus 10.25 passed in gives 1244.75. The
    // accumulated coins just below are replaced by 99, despite their name.
    EXPECT_DOUBLE_EQ(info.accTime, 1234.5 + 10.25);
    EXPECT_EQ(info.gamePlayInfo.accumulatedCoins, 99);
    EXPECT_EQ(info.configidentifier, "group_C");
    EXPECT_EQ(info.countryCode, "US");
    EXPECT_EQ(info.cannons, cannons);
    EXPECT_EQ(info.selectedSkins, (std::vector<int>{1, 3}));
}

TEST_F(PlayerInfoTest, UpgradeInfoLoadsTheGuardOnlyWhenBuiltFromLevels) {
    // The account's own profile is never assigned here, so the 3 and 6 read back through
    // GameInfo::account come from the guard that this constructor loaded.
    const UpgradeInfo levels(3, 4, 5, 6);
    EXPECT_EQ(GameInfo::account.bps(), 3);
    EXPECT_EQ(GameInfo::account.offlineEarnings(), 6);
    EXPECT_EQ(levels.GetSum(), 18);
}

TEST(DateTimeText, WritesAndReadsBackWholeSeconds) {
    const auto parsed = DateTimeText::Parse("2024-02-29 23:59:58");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(DateTimeText::Format(*parsed), "2024-02-29 23:59:58");
    // 58 s plus 2.5 s passes midnight by half a second; the fraction is dropped, and the leap day
    // rolls over to 1 March.
    EXPECT_EQ(DateTimeText::Format(*parsed + std::chrono::milliseconds(2500)),
              "2024-03-01 00:00:00");
    // The form is strict as well as the calendar. The texts with a plus sign or a leading space
    // have the right length of 19 characters but still fail, as do 29 February in a common year,
    // hour 24, second 60 and year 0.
    for (const char* bad :
         {"", "2024-13-01 00:00:00", "2024-02-01", "2024-02-01 10:00:00x", "yesterday",
          "2023-02-29 10:00:00", "2024-02-01 24:00:00", "2024-02-01 10:00:60",
          "+024-02-01 10:00:00", " 2024-2-01 10:00:00", "0000-01-01 00:00:00"})
        EXPECT_FALSE(DateTimeText::Parse(bad)) << bad;
}

TEST(DateTimeText, DatesBeyondTheClockClampToItsEnds) {
    // A profile may hold any year the text allows; none may overflow the clock's nanoseconds.
    EXPECT_EQ(DateTimeText::Parse("9999-12-31 23:59:59"), DateTime::max());
    EXPECT_EQ(DateTimeText::Parse("0001-01-01 00:00:00"), DateTime::min());
    // A signed 64-bit count of nanoseconds from 1970 reaches about 292 years, hence 2262.
    EXPECT_EQ(DateTimeText::Format(DateTime::max()).substr(0, 5), "2262-");
    EXPECT_EQ(DateTimes::Plus(DateTime::max(), std::chrono::hours(24)), DateTime::max());
    // One hour is left before the end and two are added, so the sum must stop at the limit instead
    // of wrapping round. The next check mirrors this at the lower end with a negative duration.
    EXPECT_EQ(DateTimes::Plus(DateTime::max() - std::chrono::hours(1), std::chrono::hours(2)),
              DateTime::max());
    EXPECT_EQ(DateTimes::Plus(DateTime::min() + std::chrono::hours(1), -std::chrono::hours(2)),
              DateTime::min());
}

TEST_F(PlayerInfoTest, OptionDataPutsItsValuesInForce) {
    OptionData data;
    // The order is sound, vibration, language. The fixture has set the global options to 0, so the
    // 1 and 23 found there come from this call.
    data.Set(1, 0, 23);
    EXPECT_EQ(OptionInfo::Sound, 1);
    EXPECT_EQ(OptionInfo::Language, 23);
    EXPECT_EQ(data.ToJson(), R"({"sound":1,"vibration":0,"language":23})");
    // Keys left out of the text take their defaults, so sound is 0 here even though 1 was set
    // above.
    const auto back = OptionData::FromJson(R"({"language":10})");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sound, 0);
    EXPECT_EQ(back->language, 10);
    EXPECT_FALSE(OptionData::FromJson("not json"));
}

}  // namespace
