// TableManager: the two load phases and their counters, tables that don't load, the lookups'
// edge cases and the texts by language.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TablesFixture.h"
#include "data/AchievementManager.h"
#include "data/ILanguageFonts.h"
#include "data/ITableLookup.h"
#include "data/SystemLanguage.h"
#include "data/TextNumbers.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/Font.h"
#include "engine/ui/Text.h"
#include "framework/ResourcesLoader.h"

using namespace tables_test;

namespace {

// Thirteen names, loaded whatever the configuration. The fourteenth table of the phase is the
// health-order one, whose name depends on idHpConfig; hence the totals of 14 with it and 13
// without.
constexpr const char* kSecondPhase[] = {
    "t_character",   "t_background", "t_ball",   "t_effect", "t_common",
    "t_leveldesign", "t_ballcolor",  "t_coin",   "t_math",   "t_sound",
    "t_buygold",     "t_bg",         "t_google",
};

// Small tables in an asset root of the test's own, each holding just what a case needs.
class SmallTables : public TablesTest {
protected:
    // The base SetUp comes first because it points the store at the shipped assets; Manifest at
    // the end then moves it to this directory, once the files are written.
    void SetUp() override {
        TablesTest::SetUp();
        // Every table first gets an empty array, so that all of them load and count. The writes
        // below replace the few that need rows.
        for (const char* name : kSecondPhase) Write(name, "[]");
        // Row 5 is flagged and row 6 is not; row 300 exists to set the last level, so that 305 and
        // 306 lie beyond it.
        Write("t_leveldesign", R"([{"level": 5, "flag": 1, "gravityPercent": 90},
                                   {"level": 6, "flag": 0}, {"level": 300, "flag": 0}])");
        Write("t_coin", R"([{"index": 1, "coinAcquisition": 1}, {"index": 2, "coinAcquisition": 5},
                            {"index": 3, "coinAcquisition": 10}])");
        // The rows carry two sets of thresholds, healthPer as a share and minValue as an absolute
        // health. The common maxValue of 50 decides which set applies.
        Write("t_ballcolor", R"([
            {"index": 1, "healthPer": 100, "minValue": 30, "maxValue": 50},
            {"index": 2, "healthPer": 70, "minValue": 20, "maxValue": 50},
            {"index": 3, "healthPer": 40, "minValue": 10, "maxValue": 50},
            {"index": 4, "healthPer": 0, "minValue": 0, "maxValue": 50}])");
        // Ids 1 to 3 get a file with orders 0 and 1, so the highest order is 1.
        for (int id : {1, 2, 3})
            Write("t_healthConfig1_" + std::to_string(id),
                  R"([{"order": 0, "spawnPoint": 3}, {"order": 1, "spawnPoint": 4}])");
        // In text 1 each column holds its own language code, so the string a lookup returns tells
        // which column it was read from. The object stays open here and is closed after the loop.
        std::string language = R"([{"no": 1)";
        for (const char* lang : {"ko", "en", "ja", "ru", "de", "fr", "it", "es", "pt", "cn", "tw",
                                 "id", "th", "vn", "tr", "ar"})
            language += std::string(", \"") + lang + "\": \"" + lang + "\"";
        // Row 88 supplies the language names. Text 1 would give "ko" where the tests expect "한국어",
        // so the two rows cannot be mixed up.
        Write("t_language", language + R"(}, {"no": 88, "ko": "한국어", "en": "English"}])");
        // An image that one case below passes off as the coin table.
        assets_test::WritePng((dir / "Textures/dot.png").string(), 2, 2, 0xFFFFFFFFu);
        Manifest("");
    }

    // Replaces the table's file if there is one. The location matches the manifest's folder rule,
    // by which the key TableDatas/t_coin leads to TableDatas/t_coin.json.
    void Write(const std::string& table, const std::string& text) {
        assets_test::WriteFile((dir / ("TableDatas/" + table + ".json")).string(), text);
    }
    // The manifest, with extra explicit entries.
    void Manifest(const std::string& entries) {
        // Entries go in as raw JSON text and may be empty, which leaves lookup to the two folder
        // rules.
        assets_test::WriteFile((dir / "manifest.json").string(),
                               R"({"entries": {)" + entries + R"(},
            "folders": [
              {"prefix": "TableDatas/", "dir": "TableDatas", "kind": "text", "ext": [".json"]},
              {"prefix": "Textures/", "dir": "Textures", "kind": "image", "ext": [".png"]}]})");
        // The root is set again after each rewrite so that the store works from the new manifest.
        // A fatal failure here leaves this helper, not the function that called it.
        ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(dir.path().string()));
    }

    // Destroyed after TearDown has pointed the store back at the shipped assets, so the store is
    // no longer rooted in the directory when it goes.
    assets_test::TempDir dir;
};

TEST_F(SmallTables, PhasesCountTheirTablesUntilTheyArrive) {
    TableManager::FirstLoadTableAsync();
    EXPECT_EQ(TableManager::tableFirstTotalCount, 1) << "counted when asked";
    EXPECT_EQ(TableManager::tableFirstLoadedCount, 0) << "an answer never comes inside the call";
    EXPECT_FALSE(TableManager::isFirstDone());
    // Answers are delivered by frames, so the counters move here and not in the call above.
    Settle();
    EXPECT_EQ(TableManager::tableFirstLoadedCount, 1);
    EXPECT_TRUE(TableManager::isFirstDone());
    EXPECT_NE(TableManager::GetString(1), nullptr) << "texts work before the second phase";

    // Ids 0 and 4 have no health table: it is not requested, the total drops to 13 and the highest
    // order is 0. They follow id 3 so that a reader left over from an earlier load would be
    // noticed.
    const struct {
        int idHpConfig;
        int tables;
        int maxOrder;
    } cases[] = {{1, 14, 1}, {3, 14, 1}, {0, 13, 0}, {4, 13, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("idHpConfig " + std::to_string(c.idHpConfig));
        GameInfo::configInfo.balance.selectedConfig.idHpConfig = c.idHpConfig;
        TableManager::LoadTableAsync();
        // Checked before Settle: the total is known as soon as the load is started, while nothing
        // has been counted as loaded.
        EXPECT_EQ(TableManager::tableTotalCount, c.tables);
        EXPECT_EQ(TableManager::tableLoadedCount, 0);
        EXPECT_FALSE(TableManager::isDone());
        Settle();
        EXPECT_EQ(TableManager::tableLoadedCount, c.tables);
        EXPECT_TRUE(TableManager::isDone());
        EXPECT_EQ(TableManager::GetMaxOrder(), c.maxOrder);
        // The reader must exist exactly in the cases with orders, and be null again after a load
        // without a health table.
        EXPECT_EQ(TableManager::tblHealConfigReader != nullptr, c.maxOrder > 0);
    }
    // Without a health-order table a lookup is a miss, reported as a warning.
    log.Clear();
    // The last case, id 4, left the manager without a health reader, which is the state this
    // lookup needs.
    EXPECT_EQ(TableManager::GetTblHealthConfig(1), nullptr);
    EXPECT_TRUE(log.Contains("[TblHealthConfig] Can't found Table. order : 1"));

    // Every table went through the game's loader: 1 + 14 + 14 + 13 + 13.
    EXPECT_EQ(ResourcesLoader::Instance()->resourcesTotalCount, 55);
    EXPECT_TRUE(ResourcesLoader::Instance()->isDone());
}

// Starts the second phase twice in a row, so that answers to the first start are still on their
// way when the second begins.
TEST_F(SmallTables, AStartAgainCountsOnlyItsOwnTables) {
    GameInfo::configInfo.balance.selectedConfig.idHpConfig = 2;
    TableManager::LoadTableAsync();
    // Kept from before the second start for comparison, since that start puts a new reader in its
    // place.
    const auto firstCoins = TableManager::tblCoinReader;
    TableManager::LoadTableAsync();  // before any of the first start's answers
    Settle();
    // Both starts together ask for 28 tables. Seeing 14 of 14 shows that late answers to the first
    // do not raise the counters of the second.
    EXPECT_EQ(TableManager::tableTotalCount, 14);
    EXPECT_EQ(TableManager::tableLoadedCount, 14);
    EXPECT_NE(TableManager::tblCoinReader, firstCoins) << "fresh readers";
    EXPECT_EQ(TableManager::GetTblCoinMaxIndex(), 3);
}

// Breaks the coin table in three ways and leaves the other thirteen intact, so changes in counters
// and lookups come from that one table.
TEST_F(SmallTables, ATableThatCannotLoadIsReportedAndNotCounted) {
    const std::string report =
        "[TableReader] Table Can't Load. rscPath : TableDatas, rscName : t_coin";
    const struct {
        const char* name;
        const char* entries;  // manifest entries
        const char* text;     // the table's file; nullptr: no file
        // Whether the table adds to the loaded count, which depends on its text arriving and not
        // on that text being valid.
        bool counted;
    } cases[] = {
        {"no file", "", nullptr, false},
        {"not a text", R"("TableDatas/t_coin": {"file": "Textures/dot.png", "kind": "image"})",
         "[]", false},
        // The text arrived, so it counts; its reader reports it and holds no rows.
        {"not JSON", "", R"([{"index": 1,)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of the previous case or of SetUp; removing one that is not there is no
        // error. A null text then leaves the table without a file.
        std::filesystem::remove((dir / "TableDatas/t_coin.json").string());
        if (c.text) Write("t_coin", c.text);
        // In the second case the explicit entry wins over the folder rule, so the key leads to the
        // image although a valid JSON file is present.
        Manifest(c.entries);
        log.Clear();
        GameInfo::configInfo.balance.selectedConfig.idHpConfig = 1;
        TableManager::LoadTableAsync();
        Settle();
        // Exactly one report per load, whichever way the table fails.
        EXPECT_EQ(log.Count(report), 1) << log.Problems();
        EXPECT_EQ(TableManager::tableTotalCount, 14);
        // The total stays 14 because the table was asked for. An answer that fails leaves 13
        // loaded, and the second phase then stays unfinished.
        EXPECT_EQ(TableManager::tableLoadedCount, c.counted ? 14 : 13);
        EXPECT_EQ(TableManager::isDone(), c.counted) << "start-up waits for a missing table";
        // The two lookups agree whether the table never arrived or arrived unreadable: there are
        // no rows to find.
        EXPECT_EQ(TableManager::GetTblCoin(1), nullptr);
        EXPECT_EQ(TableManager::GeTblCoinForCoins(100), nullptr);
        EXPECT_EQ(TableManager::GetTblLevelDesignToMaxLevel(), 300) << "the others loaded";
    }
}

TEST_F(SmallTables, LevelDesignBeyondTheLastLevelReusesOnlyFlaggedRows) {
    LoadBothPhases();
    ASSERT_EQ(TableManager::GetTblLevelDesignToMaxLevel(), 300);
    // Kept as pointers so that the cases below can check that the very same row comes back, not
    // just one with equal values.
    const TblLevelDesign* five = TableManager::GetTblLevelDesign(5);
    const TblLevelDesign* six = TableManager::GetTblLevelDesign(6);
    ASSERT_NE(five, nullptr);
    ASSERT_NE(six, nullptr) << "up to the last level a row is used flagged or not";
    const struct {
        int level;
        const TblLevelDesign* row;
    } cases[] = {
        {305, five},     // 305 mod 100 = 5, flagged
        {1205, five},    // any level with those last two digits
        {306, nullptr},  // row 6 is not flagged
        {400, nullptr},  // key 0 has no row
        {299, nullptr},  // no row up to the last level either
        {300, TableManager::GetTblLevelDesign(300)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableManager::GetTblLevelDesign(c.level), c.row) << c.level;
    EXPECT_NE(TableManager::GetTblLevelDesign(300), nullptr);
    // The formulas see the same rows through the table lookup.
    EXPECT_EQ(ITableLookup::Instance().GetTblLevelDesign(305), five);
}

TEST_F(SmallTables, CoinForAnAmountIsTheLargestItDoesNotExceed) {
    LoadBothPhases();
    // Worths in the table are 1, 5 and 10. An amount of 9 misses 10 and gets 5, and amounts below
    // 1 get no coin. The last amount does not fit in 32 bits, so narrowing it on the way would
    // show.
    const struct {
        std::int64_t coins;
        int worth;  // 0: none
    } cases[] = {{0, 0}, {-3, 0}, {1, 1}, {4, 1}, {5, 5}, {9, 5}, {17, 10}, {1000000000000, 10}};
    for (const auto& c : cases) {
        const TblCoin* coin = TableManager::GeTblCoinForCoins(c.coins);
        // A null result is turned into 0, which no coin in the table is worth, so one column can
        // express both outcomes.
        EXPECT_EQ(coin ? coin->coinAcquisition : 0, c.worth) << c.coins;
    }
}

TEST_F(SmallTables, BallColourByAbsoluteOrRelativeThresholds) {
    LoadBothPhases();
    // Rows are tried from the top and the first threshold reached wins. Starting at 40, a health
    // of 25 misses 30 and reaches 20, giving row 2. Starting at 200, row 2 needs 70 %, which is
    // 140, so 139 falls to row 3.
    const struct {
        int original;
        int current;
        int row;
    } cases[] = {
        // Starting health at most the largest maxValue (50): absolute thresholds.
        {40, 40, 1},
        {40, 30, 1},
        {40, 25, 2},
        {50, 10, 3},
        {40, 3, 4},
        // Above it: shares of the starting health (100, 70, 40, 0 %).
        {200, 200, 1},
        {200, 140, 2},
        {200, 139, 3},
        {200, 100, 3},
        {200, 78, 4},
        {200, 0, 4},
        // 40 % of 200 is 79.99… in single precision, truncated to 79.
        {200, 79, 3},
        // Nothing reached: the last row.
        {40, -5, 4},
        {200, -1, 4},
    };
    for (const auto& c : cases) {
        const TblBallColor* row = TableManager::GetTblBallColor(c.original, c.current);
        // Fatal because the row is read on the next line. Even a negative health must find a row,
        // since the last one serves as the fallback.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->index, c.row) << c.original << " / " << c.current;
    }
}

TEST_F(SmallTables, TextsInTheCurrentLanguageFallBackToEnglish) {
    TableManager::FirstLoadTableAsync();
    Settle();
    // Codes 42, 99 and -1 have no column of their own and take the English text; Chinese is split
    // into 40 for cn and 41 for tw.
    const struct {
        int language;
        const char* text;
    } cases[] = {
        {10, "en"}, {23, "ko"}, {22, "ja"}, {1, "ar"},  {40, "cn"},
        {41, "tw"}, {39, "vn"}, {42, "en"}, {99, "en"}, {-1, "en"},
    };
    for (const auto& c : cases) {
        OptionInfo::Language = c.language;
        // Text 1 spells out the code of the column it came from, so the string itself shows the
        // language used.
        const std::string* text = TableManager::GetString(1);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(*text, c.text) << c.language;
        EXPECT_EQ(OptionInfo::Language, c.language) << "a chosen language stays";
    }

    // Not chosen yet: the device's language is taken and kept.
    TableManager::SetSystemLanguageSource([] { return 36; });
    // 0 stands for no choice made. The lookup then asks the source, gets 36, reads the Thai column
    // and stores 36, so later lookups see a chosen language.
    OptionInfo::Language = 0;
    EXPECT_EQ(*TableManager::GetString(1), "th");
    EXPECT_EQ(OptionInfo::Language, 36);

    // Cleared so that the warning found below belongs to the missing number. The lookup itself
    // answers with null and not with an empty string.
    log.Clear();
    EXPECT_EQ(TableManager::GetString(12345), nullptr);
    EXPECT_TRUE(log.Contains("[TblLanguageReader] Can't found text. number : 12345"));
    // A language's name comes from its own column, whatever language is in force.
    EXPECT_EQ(*TableManager::GetLanguage(23), "한국어");
    EXPECT_EQ(*TableManager::GetLanguage(10), "English");
}

// Three distinct fonts in public members, so that a test can compare them by identity and set one
// to null to act as a font that is not loaded.
class Fonts : public ILanguageFonts {
public:
    std::shared_ptr<engine::Font> global = std::make_shared<engine::Font>("g.ttf", "Global");
    std::shared_ptr<engine::Font> normal = std::make_shared<engine::Font>("n.ttf", "Normal");
    std::shared_ptr<engine::Font> korean = std::make_shared<engine::Font>("k.ttf", "Korean");
    std::shared_ptr<engine::Font> GetGlobalFont() const override { return global; }
    std::shared_ptr<engine::Font> GetNormalFont() const override { return normal; }
    std::shared_ptr<engine::Font> GetKoreanFont() const override { return korean; }
};

TEST_F(SmallTables, ATextTakesTheFontAndSpacingOfTheLanguage) {
    TableManager::FirstLoadTableAsync();
    Settle();
    // The text component belongs to an object in the engine's scene; the raw pointer is good for
    // as long as that object lives.
    engine::Text* text = engine->GetScene().CreateGameObject("Label")->AddComponent<engine::Text>();
    Fonts fonts;
    // The manager is handed the address of a local object. It is told to forget it further down,
    // before the object goes out of scope.
    TableManager::SetLanguageFonts(&fonts);
    const struct {
        int language;
        // A reference to the member, not a copy: once fonts.korean is set to null, the first case
        // would read null too. The loop is finished before that happens.
        const std::shared_ptr<engine::Font>& font;
        float spacing;
    } cases[] = {{23, fonts.korean, 1.2f},
                 {10, fonts.global, 1.0f},
                 {15, fonts.normal, 1.0f},
                 {42, fonts.normal, 1.0f}};
    // Korean has a font and a spacing of its own, English uses the global font, and 15 and 42
    // share the normal one.
    for (const auto& c : cases) {
        OptionInfo::Language = c.language;
        TableManager::GetString(1, text);
        EXPECT_EQ(text->font, c.font) << c.language;
        EXPECT_EQ(text->lineSpacing, c.spacing) << c.language;
    }

    // A font that is not loaded: texts keep theirs, but a language name takes it as it is.
    fonts.korean = nullptr;
    // The text still holds the normal font from the last case, language 42. With the Korean font
    // missing it keeps that one, yet takes the Korean spacing.
    OptionInfo::Language = 23;
    TableManager::GetString(1, text);
    EXPECT_EQ(text->font, fonts.normal);
    EXPECT_EQ(text->lineSpacing, 1.2f);
    // The language in force is still 23, so the missing Korean font is applied although the name
    // asked for is the English one, whose global font is available.
    TableManager::GetLanguage(10, text);
    EXPECT_EQ(text->font, nullptr);
    // No fonts at all: only the spacing changes.
    TableManager::SetLanguageFonts(nullptr);
    // Gives the text a known font again, so that the next lookup can be seen to leave it alone.
    text->font = fonts.global;
    OptionInfo::Language = 10;
    TableManager::GetString(1, text);
    EXPECT_EQ(text->font, fonts.global);
    EXPECT_EQ(text->lineSpacing, 1.0f);
}

// Needs neither engine nor tables, so it uses no fixture.
TEST(SystemLanguage, LocaleNamesGiveTheirLanguageCode) {
    // Covers both separators, upper-case language names, and suffixes after a dot or an at sign.
    // Chinese needs the second part: TW, HK and Hant give 41, CN or nothing gives 40. "in" is the
    // old code for Indonesian. Anything else, including C, POSIX and an empty name, gives 42.
    const struct {
        const char* locale;
        int code;
    } cases[] = {
        {"ko_KR.UTF-8", 23}, {"en_US", 10},   {"en", 10},          {"ja_JP.eucJP", 22},
        {"pt_BR", 28},       {"pt-PT", 28},   {"zh_CN.UTF-8", 40}, {"zh_TW.UTF-8", 41},
        {"zh_HK", 41},       {"zh-Hant", 41}, {"zh", 40},          {"vi_VN", 39},
        {"in_ID", 20},       {"DE_de", 15},   {"ar_EG@latin", 1},  {"C", 42},
        {"POSIX", 42},       {"", 42},        {"nl_NL", 42},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemLanguage::FromLocale(c.locale), c.code) << c.locale;
}

// Uses the bare fixture, which loads nothing, so the readers do not exist yet. Lookups must cope
// with that by returning null, zero or an empty container.
TEST_F(TablesTest, BeforeLoadingEveryLookupAnswersLikeAnEmptyTable) {
    EXPECT_TRUE(TableManager::isFirstDone() && TableManager::isDone()) << "nothing asked yet";
    EXPECT_EQ(TableManager::GetTblCharacter(1), nullptr);
    EXPECT_TRUE(log.Contains("[TblCharacterReader] Can't found character. characterIndex : 1"));
    EXPECT_TRUE(TableManager::GetAllTblCharacters().empty());
    EXPECT_TRUE(TableManager::GetCashCannon().empty());
    EXPECT_EQ(TableManager::GetNoCashCannonCount(), 0);
    EXPECT_EQ(TableManager::GetTblBallColor(10, 10), nullptr);
    EXPECT_EQ(TableManager::GeTblCoinForCoins(10), nullptr);
    EXPECT_EQ(TableManager::GetMaxOrder(), 0);
    EXPECT_EQ(TableManager::GetTblLevelDesign(1), nullptr);
    EXPECT_EQ(TableManager::GetString(1), nullptr);
    EXPECT_TRUE(TableManager::GetAllSoundsName().empty());
    EXPECT_FALSE(TableManager::GetAchievementkey(1).has_value());
    // The interface used by the formulas has to give the same answer as the manager itself at this
    // stage.
    EXPECT_EQ(ITableLookup::Instance().GetTblCharacter(1), nullptr);
}

// The lookups that read the account, the configuration or the random draw, on the shipped
// tables.
class ShippedLookups : public TablesTest {
protected:
    // Loads with health configuration 1, the default of LoadBothPhases, and clears the log so that
    // the tests see the diagnostics of their own lookups.
    void SetUp() override {
        TablesTest::SetUp();
        LoadBothPhases();
        ASSERT_TRUE(TableManager::isDone());
        log.Clear();
    }
};

TEST_F(ShippedLookups, CannonsCashCannonsAndPrices) {
    // Pins the indices of the shipped cash cannons; a change to the cannon table that adds or
    // renumbers one has to be made here too.
    EXPECT_EQ(TableManager::GetCashCannon(), (std::vector<int>{11, 12}));
    // Of the seven entries, 11 and 12 are cash cannons and 0 and 99 have no row, which leaves
    // three.
    GameInfo::configInfo.update.viewCannons = {1, 0, 11, 2, 99, 12, 3};
    EXPECT_EQ(TableManager::GetNoCashCannonCount(), 3) << "1, 2 and 3; cash cannons and gaps not";
    EXPECT_EQ(log.Problems(), "") << "a shop entry without a row is not an error";

    EXPECT_EQ(TableManager::GetTblBuyGold(1), 500);
    // Past the last row the price falls back to the largest one, with a warning, so buying does
    // not become free.
    EXPECT_EQ(TableManager::GetTblBuyGold(99), TableManager::tblBuyGoldReader->GetMaxGold());
    EXPECT_TRUE(log.Contains("[TblBuyGoldReader] Can't found buyGold. index : 99"));

    // The account sees the same cannons through the table lookup.
    EXPECT_EQ(&ITableLookup::Instance().GetAllTblCharacters(),
              &TableManager::GetAllTblCharacters());
    // The account is a fresh one from ResetGame and was given no cannon, so ownership here follows
    // from the cannon table.
    EXPECT_TRUE(GameInfo::account.IsHaveCannon(12)) << "cash cannons are everyone's";
    EXPECT_TRUE(GameInfo::account.IsHaveCoinCashCannon());
    EXPECT_TRUE(GameInfo::account.IsHaveOfflineCoinCashCannon());
}

// The same rows are reached by type and number or by a key such as "BGM2". Both return the file
// name, which may differ from the key and be shared.
TEST_F(ShippedLookups, SoundNamesByTypeAndByKey) {
    EXPECT_EQ(*TableManager::GetSoundName(SoundType::Canon, 1), "cannon_shot");
    EXPECT_EQ(*TableManager::GetSoundName(SoundType::BGM, 2), "BGM2");
    EXPECT_EQ(*TableManager::GetSoundName("Upgrade1"), "upgrade");
    EXPECT_EQ(*TableManager::GetSoundName("ball_bound_3"), "ball_bounce");
    EXPECT_EQ(log.Problems(), "");
    EXPECT_EQ(TableManager::GetSoundName("shield"), nullptr) << "a file name, not a key";
    EXPECT_EQ(log.Problems(), "") << "no diagnostic for a name that is not a key";
    // Unlike the lookup by key, the one by type and number reports a miss.
    EXPECT_EQ(TableManager::GetSoundName(SoundType::Coin, 99), nullptr);
    EXPECT_TRUE(log.Contains("[TblSoundReader] Can't found TblSound. soundType : Coin"));
}

TEST_F(ShippedLookups, AchievementKeysFollowTheAccountsProgress) {
    // ResetGame emptied the number guard, so the starting levels are put back before the account's
    // progress is read.
    NewPlayerLevels();
    EXPECT_FALSE(TableManager::GetAchievementkey(1).has_value()) << "no game played yet";
    GameInfo::account.playerInfo.gamePlayInfo.playCount = 10;
    // Ten games reach both tiers of group 1, and the single-key lookup returns the higher one.
    // GetAchievementKeys below lists the lower tier as well.
    EXPECT_EQ(TableManager::GetAchievementkey(1), "local-achievement-01-2");
    EXPECT_EQ(ITableLookup::Instance().GetAchievementkey(1), "local-achievement-01-2");
    // Every tier reached so far: both of games played, and the one-off groups 14–18.
    EXPECT_EQ(TableManager::GetAchievementKeys(),
              (std::vector<std::string>{"local-achievement-01-1", "local-achievement-01-2",
                                        "local-achievement-14-1", "local-achievement-15-1",
                                        "local-achievement-16-1", "local-achievement-17-1",
                                        "local-achievement-18-1"}));
    EXPECT_EQ(log.Problems(), "");
}

TEST_F(ShippedLookups, BackgroundGoalsAreReadFromTheLoadedTables) {
    NewPlayerLevels();
    AchievementManager goals;
    EXPECT_FALSE(goals.CanSkinInfoPopupOpen()) << "no game played yet";
    GameInfo::account.playerInfo.gamePlayInfo.playCount = 10;  // background 2: ten games
    // The same object gives a new answer after the play count changes, so progress is read from
    // the account at the time of the call.
    EXPECT_TRUE(goals.CanSkinInfoPopupOpen());
    EXPECT_EQ(goals.GetBackgroundIndex(), 2);
    TableManager::Reset();
    // A second object, built after the reset, shows what goals look like when there were no tables
    // from the start.
    AchievementManager afterReset;
    EXPECT_FALSE(afterReset.CanSkinInfoPopupOpen()) << "no tables, no goals";
}

TEST_F(ShippedLookups, ResetForgetsTheTablesAndTheLookup) {
    // Without this check, the null after the reset could simply mean that the lookup had not
    // worked before.
    ASSERT_NE(ITableLookup::Instance().GetTblCharacter(1), nullptr);
    TableManager::Reset();
    EXPECT_EQ(TableManager::tableTotalCount, 0);
    EXPECT_EQ(TableManager::tblCharacterReader, nullptr);
    // The interface must let go of the tables together with the manager, or it would go on
    // answering from rows that were given up.
    EXPECT_EQ(ITableLookup::Instance().GetTblCharacter(1), nullptr);
}

}  // namespace
