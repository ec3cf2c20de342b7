/*
 * Feeds small JSON texts to the table readers and checks the rows they give back and the messages
 * they log. The first tests cover general reading: parsing, bad rows and fields, and replacing the
 * table on a new read. The later ones cover the lookup rules of individual readers and their
 * answers when nothing matches. Where messages matter, a LogCapture is created before the reading,
 * so that loading and lookups are both recorded.
 */
#include <gtest/gtest.h>

#include <string>

#include "DataFixture.h"
#include "data/tables/GoogleAchievement.h"
#include "data/tables/TblBall.h"
#include "data/tables/TblBallColor.h"
#include "data/tables/TblBuyGold.h"
#include "data/tables/TblCharacter.h"
#include "data/tables/TblCoin.h"
#include "data/tables/TblCommon.h"
#include "data/tables/TblHealthConfig.h"
#include "data/tables/TblLanguage.h"
#include "data/tables/TblLevelDesign.h"
#include "data/tables/TblMath.h"
#include "data/tables/TblSound.h"

namespace {

TEST(TableReader, ReadsRowsAndReportsBadData) {
    const std::string cantLoad =
        "[TableReader] Table Can't Load. rscPath : TableDatas, rscName : t_ball";
    // Loading and the row count are separate results: an empty array loads with no rows, while
    // broken JSON or a wrong top-level shape fails the load. A bad row or field is reported, but
    // the load still succeeds.
    const struct {
        const char* name;
        std::string text;
        bool loads;
        int rows;         // ball rows afterwards
        const char* log;  // a diagnostic that must appear, or empty for none at all
    } cases[] = {
        {"rows", R"([{"index":1,"point":2},{"index":2,"point":4}])", true, 2, ""},
        {"empty table", "[]", true, 0, ""},
        {"byte-order mark", "\xEF\xBB\xBF[{\"index\":1}]", true, 1, ""},
        {"not JSON", R"([{"index":1},)", false, 0, cantLoad.c_str()},
        {"empty text", "", false, 0, cantLoad.c_str()},
        {"an object", R"({"index":1})", false, 0, cantLoad.c_str()},
        {"array of numbers", "[1,2]", false, 0, cantLoad.c_str()},
        {"null row", R"([{"index":1},null,{"index":3}])", true, 2,
         "[TableReader] Row is null. rscName : t_ball, row : 1"},
        {"duplicate row key", R"([{"index":2,"point":1},{"index":2,"point":9}])", true, 1,
         "[TblBallReader] Duplicate key. index : 2"},
        {"duplicate field", R"([{"index":1,"index":4}])", true, 1,
         "[TableReader] Duplicate key in a row. rscName : t_ball, key : index"},
        {"wrong type", R"([{"index":1,"point":"many"}])", true, 1,
         "[TableReader] Field has the wrong type and keeps its default. field : point"},
        {"fraction for an int", R"([{"index":1,"point":2.5}])", true, 1, "field : point"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        TblBallReader reader;
        EXPECT_EQ(reader.TextFileRead(c.text), c.loads) << c.name;
        EXPECT_EQ(reader.GetTblBallCount(), c.rows) << c.name;
        // The first character tells whether a message is expected. The failure text may call
        // front() because googletest evaluates it only when the check fails, that is, when there
        // is at least one line.
        if (*c.log)
            EXPECT_TRUE(log.Contains(c.log)) << c.name;
        else
            EXPECT_TRUE(log.lines.empty()) << c.name << ": " << log.lines.front().second;
    }
}

TEST(TableReader, KeepsTheFirstRowOfAKeyAndTheDefaultsOfMissingFields) {
    LogCapture log;
    TblBallReader reader;
    // The unknown field holds a nested array and object and must be skipped without upsetting the
    // fields around it. point accepts 3.0, a number without a fraction, though 2.5 is refused for
    // the same field above.
    ASSERT_TRUE(
        reader.TextFileRead(R"([{"index":2,"point":1,"unknown":[1,{"a":2}]},{"index":2,"point":9},
                                       {"index":3,"moveSpeed":2.5,"resourcesName":"ball_b","point":3.0}])"));
    EXPECT_EQ(reader.GetTblBall(2)->point, 1);
    const TblBall* three = reader.GetTblBall(3);
    ASSERT_TRUE(three);
    EXPECT_FLOAT_EQ(three->moveSpeed, 2.5f);
    EXPECT_EQ(three->resourcesName, "ball_b");
    EXPECT_EQ(three->point, 3);
    EXPECT_EQ(three->resourcesPath, "");
    EXPECT_FLOAT_EQ(three->cameraShakeDuration, 0);

    // A table that fails to read leaves what was read before in place.
    EXPECT_FALSE(reader.TextFileRead("{"));
    EXPECT_EQ(reader.GetTblBallCount(), 2);
    // A second read starts afresh.
    EXPECT_TRUE(reader.TextFileRead(R"([{"index":9}])"));
    EXPECT_EQ(reader.GetTblBallCount(), 1);
    EXPECT_EQ(reader.GetTblBall(2), nullptr);
    EXPECT_TRUE(log.Contains("[TblBallReader] Can't found ball. ballIndex : 2"));
}

TEST(TableLookups, LevelDesignBeyondTheLastDesignedLevelReusesFlaggedRows) {
    TblLevelDesignReader reader;
    ASSERT_TRUE(
        reader.TextFileRead(R"([{"level":5,"flag":1,"baseHealthPercent":50},{"level":6,"flag":0},
                                       {"level":250,"flag":0},{"level":300,"flag":0}])"));
    EXPECT_EQ(reader.GetTblLevelDesignToMaxLevel(), 300);
    // 305 and 405 leave 5 when divided by 100 and get row 5, whose flag is 1. 306 leaves 6, but
    // row 6 has flag 0, so there is no row. 7 lies within the designed range, where a missing row
    // has no substitute.
    const std::pair<int, int> cases[] = {{5, 5},   {6, 6},   {250, 250}, {300, 300}, {305, 5},
                                         {405, 5}, {306, 0}, {400, 0},   {7, 0}};
    for (const auto& [level, row] : cases) {
        const TblLevelDesign* found = reader.GetTblLevelDesign(level);
        EXPECT_EQ(found ? found->level : 0, row) << level;
    }
}

TEST(TableLookups, BallColourByThresholds) {
    TblBallColorReader reader;
    ASSERT_TRUE(reader.TextFileRead(R"([
        {"index":1,"colorFront":"A","healthPer":100,"minValue":30,"maxValue":40},
        {"index":2,"colorFront":"B","healthPer":70,"minValue":20,"maxValue":0},
        {"index":3,"colorFront":"C","healthPer":40,"minValue":10,"maxValue":0},
        {"index":4,"colorFront":"D","healthPer":0,"minValue":5,"maxValue":0}])"));
    EXPECT_EQ(reader.GetMaxValue(), 40);
    // With an original value above the greatest maxValue, 40, the share left is compared with
    // healthPer: 500 of 1000 is 50 %, which reaches 40 and gives C. For an original of 40, current
    // itself is compared with minValue: 35 reaches 30 and gives A, where its share of 87.5 % would
    // give B. A value under the lowest threshold, such as 2, still gets the last colour.
    const struct {
        int original, current;
        const char* colour;
    } cases[] = {
        {1000, 500, "C"}, {1000, 1000, "A"}, {1000, 700, "B"}, {1000, 0, "D"},  // shares of 1000
        {40, 35, "A"},    {40, 25, "B"},     {40, 5, "D"},     {40, 2, "D"},  // absolute thresholds
    };
    for (const auto& c : cases)
        EXPECT_EQ(reader.GetTblBallColor(c.original, c.current)->colorFront, c.colour)
            << c.original << "/" << c.current;
    EXPECT_EQ(TblBallColorReader().GetTblBallColor(10, 5), nullptr);
}

TEST(TableLookups, CoinForAnAmountIsTheLargestItReaches) {
    TblCoinReader reader;
    ASSERT_TRUE(
        reader.TextFileRead(R"([{"index":1,"coinAcquisition":5},{"index":2,"coinAcquisition":50},
                                       {"index":3,"coinAcquisition":500}])"));
    EXPECT_EQ(reader.GetTblCoinMinIndex(), 1);
    EXPECT_EQ(reader.GetTblCoinMaxIndex(), 3);
    // The amounts sit on both sides of a threshold: 49 stays with the first coin and 50 moves to
    // the second. An amount below the smallest threshold has no coin.
    const std::pair<std::int64_t, int> cases[] = {{4, 0}, {5, 1}, {49, 1}, {50, 2}, {10000, 3}};
    for (const auto& [coins, index] : cases) {
        const TblCoin* coin = reader.GeTblCoinForCoins(coins);
        EXPECT_EQ(coin ? coin->index : 0, index) << coins;
    }
}

TEST(TableLookups, SoundVariantsFallBackToTheOnesBefore) {
    LogCapture log;
    TblSoundReader reader;
    ASSERT_TRUE(
        reader.TextFileRead(R"([{"Type":"Ball","index":3,"audioName1":"pop1","audioName2":"pop2"},
                                       {"Type":"BGM","index":1,"audioName1":"BGM1"},
                                       {"Type":"Coin","index":1,"audioName1":"c1","audioName2":"c2","audioName3":"c3"}])"));
    // The draw counts from 0, so draw 2 asks for the third name. Ball 3 has two names and gives
    // the second, while BGM1 falls back to its one name.
    const std::pair<int, const char*> ball[] = {{0, "pop1"}, {1, "pop2"}, {2, "pop2"}};
    for (const auto& [draw, name] : ball)
        EXPECT_EQ(*reader.GetSoundName(SoundType::Ball, 3, draw), name) << draw;
    EXPECT_EQ(*reader.GetSoundName("BGM1", 2), "BGM1");
    // The text form joins Type and index, so Coin1 finds the row with Type Coin and index 1.
    EXPECT_EQ(*reader.GetSoundName("Coin1", 2), "c3");
    EXPECT_EQ(reader.GetAllSoundsName(),
              (std::vector<std::string>{"pop1", "pop2", "BGM1", "c1", "c2", "c3"}));

    // An unknown name given as text is silent, but the lookup by SoundType reports its miss, so
    // the empty log is checked between the two.
    EXPECT_EQ(reader.GetSoundName("Ball9", 0), nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(reader.GetSoundName(SoundType::Canon, 1, 0), nullptr);
    EXPECT_TRUE(log.Contains("[TblSoundReader] Can't found TblSound. soundType : Canon"));
}

TEST(TableLookups, TextsByLanguageCode) {
    LogCapture log;
    TblLanguageReader reader;
    ASSERT_TRUE(reader.TextFileRead(
        R"([{"no":1,"ko":"안녕","en":"Hello","ja":"こんにちは","ar":"مرحبا","tw":"你好"},
                                       {"no":88,"ko":"한국어","en":"English","fr":"Français"}])"));
    // Codes 42 and 0 fall back to English. Code 14 in row 1 does not, because there the language
    // is known and just its text is missing.
    const std::pair<int, const char*> cases[] = {{23, "안녕"}, {10, "Hello"}, {22, "こんにちは"},
                                                 {1, "مرحبا"}, {41, "你好"},  {42, "Hello"},
                                                 {0, "Hello"}};
    for (const auto& [code, text] : cases) EXPECT_EQ(*reader.GetString(1, code), text) << code;
    EXPECT_EQ(*reader.GetString(1, 14), "");  // a language column left empty stays empty
    EXPECT_EQ(*reader.GetLanguage(14), "Français");
    EXPECT_EQ(reader.GetString(2, 10), nullptr);
    EXPECT_TRUE(log.Contains("[TblLanguageReader] Can't found text. number : 2"));
}

TEST(TableLookups, HealthOrderTables) {
    EXPECT_EQ(TblHealthConfigReader::TableNameFor(2), "t_healthConfig1_2");
    EXPECT_EQ(TblHealthConfigReader::TableNameFor(0), "");
    LogCapture log;
    TblHealthConfigReader reader(TblHealthConfigReader::TableNameFor(1));
    EXPECT_EQ(reader.GetMaxOrder(), 0);
    ASSERT_TRUE(reader.TextFileRead(
        R"([{"order":0,"minHealth":50},{"order":7,"maxHealth":80},{"order":3}])"));
    // The rows are out of order, so the maximum can't be read off the last one. After the second
    // read it drops to 2, which shows that it does not linger from the earlier table.
    EXPECT_EQ(reader.GetMaxOrder(), 7);
    ASSERT_TRUE(reader.TextFileRead(R"([{"order":2}])"));
    EXPECT_EQ(reader.GetMaxOrder(), 2);
    EXPECT_EQ(reader.GetTblHealthConfig(7), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, engine::LogLevel::Warning);
    EXPECT_EQ(log.lines[0].second, "[TblHealthConfig] Can't found Table. order : 7");
}

TEST(TableLookups, AchievementTiersByGroup) {
    LogCapture log;
    TblGoogleAchievementReader reader;
    // Group 3 appears in two places. Its later run replaces the earlier row, which is why the
    // value 5 gives level2 although old3 has condition 5.
    ASSERT_TRUE(reader.TextFileRead(R"([
        {"group":1,"condition":1,"achievementKey":"play1"},{"group":1,"condition":10,"achievementKey":"play10"},
        {"group":2,"condition":100,"achievementKey":"score100"},
        {"group":3,"condition":5,"achievementKey":"old3"},
        {"group":4,"condition":1,"achievementKey":"ball1"},
        {"group":3,"condition":2,"achievementKey":"level2"},{"group":3,"condition":20,"achievementKey":"level20"}])"));
    EXPECT_EQ(reader.GetMaxGroup(), 4);
    const struct {
        int group;
        std::int64_t value;
        const char* key;  // "" for none
    } cases[] = {{1, 0, ""},         {1, 1, "play1"},  {1, 9, "play1"},    {1, 10, "play10"},
                 {1, 999, "play10"}, {3, 5, "level2"}, {3, 25, "level20"}, {2, 99, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(reader.GetAchievementkey(c.group, c.value).value_or(""), c.key) << c.group;
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(reader.GetAchievementkey(9, 100));
    EXPECT_TRUE(log.Contains("[TblGoogleAchievementReader] Can't find a table. group : 9"));

    // This lookup gathers all tiers reached, where the one above gives the highest alone. With 10,
    // group 1 yields both keys and group 3 stops before condition 20; with 0, group 2 yields none.
    // The keys follow the group number.
    const auto keys =
        reader.GetAchievementKeys([](int group) -> std::int64_t { return group == 2 ? 0 : 10; });
    EXPECT_EQ(keys, (std::vector<std::string>{"play1", "play10", "level2", "ball1"}));
}

class GroupValues : public DataTest {};

TEST_F(GroupValues, ProgressMeasuresOfTheAccount) {
    Account& account = GameInfo::account;
    SetLevels(12, 3, 5, 2);
    account.set_level(40);
    account.playerInfo.gamePlayInfo = {9, 70, 600, 8000};
    account.playerInfo.scoreInfo.bestScore = 123456;
    account.playerInfo.accTime = 3599.9;
    account.playerInfo.skins = {1, 2, 3};
    account.playerInfo.cannons = {1, 4};
    // Groups 9 to 11 fit 100 plus 10 for each level above the first: power 3 gives 120, coin value
    // 5 gives 140 and offline 2 gives 110. Group 7 drops the fraction of 3599.9.
    const std::pair<int, std::int64_t> cases[] = {
        {1, 9},    {2, 123456}, {3, 40}, {4, 70}, {5, 600}, {6, 8000}, {7, 3599}, {8, 12}, {9, 120},
        {10, 140}, {11, 110},   {12, 3}, {13, 2}, {14, 1},  {18, 1},   {19, 0},   {0, 0}};
    for (const auto& [group, value] : cases)
        EXPECT_EQ(TblGoogleAchievementReader::GetGroupValue(account, group), value) << group;
}

TEST(TableLookups, MissesGiveTheirFallbacks) {
    LogCapture log;
    TblCharacterReader characters;
    ASSERT_TRUE(characters.TextFileRead(
        R"([{"index":1,"flag":1},{"index":4,"flag":2},{"index":2,"flag":2}])"));
    // The cash cannons keep the order of the rows, 4 before 2. Index 3 misses even though there
    // are three rows, because the lookup goes by index and not by position.
    EXPECT_EQ(characters.GetCashCannon(), (std::vector<int>{4, 2}));
    EXPECT_EQ(characters.GetCharacterCount(), 3);
    EXPECT_EQ(characters.GetTblCharacter(3), nullptr);

    TblBuyGoldReader prices;
    ASSERT_TRUE(prices.TextFileRead(
        R"([{"index":0,"gold":100},{"index":1,"gold":900},{"index":2,"gold":400}])"));
    EXPECT_EQ(prices.GetTblBuyGold(1), 900);
    // Beyond the table the highest price applies, 900 here, not that of the last row, which is
    // 400.
    EXPECT_EQ(prices.GetTblBuyGold(5), 900);

    TblCommonReader common;
    ASSERT_TRUE(common.TextFileRead(R"([{"CommonName":"repeatInitOrder","value":4}])"));
    EXPECT_FLOAT_EQ(common.GetValue(Defines::CommonName_repeatInitOrder), 4);
    EXPECT_FLOAT_EQ(common.GetValue("nothing"), 0);

    TblMathReader math;
    ASSERT_TRUE(math.TextFileRead(
        R"([{"gravityPercent":100,"tansungValue":1.5},{"gravityPercent":92.5}])"));
    EXPECT_FLOAT_EQ(math.GetTblMath(100)->tansungValue, 1.5f);
    // 92.5 is exact in binary, so the float key matches; 92.6 is a different key, and a nearby row
    // is not used in its place.
    EXPECT_NE(math.GetTblMath(92.5f), nullptr);
    EXPECT_EQ(math.GetTblMath(92.6f), nullptr);

    for (const char* text : {"[TblCharacterReader] Can't found character. characterIndex : 3",
                             "[TblBuyGoldReader] Can't found buyGold. index : 5",
                             "[TblCommonReader] Can't found value. commonName : nothing",
                             "[TblMathReader] Can't found table. gravityPercent : 92.6"})
        EXPECT_TRUE(log.Contains(text)) << text;
}

}  // namespace
