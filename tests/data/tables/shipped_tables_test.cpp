// The tables the game ships with (assets/TableDatas): they load without a diagnostic and every
// reference between them, to the assets and to the texts holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TablesFixture.h"
#include "data/Defines.h"
#include "data/TextNumbers.h"
#include "engine/assets/AssetStore.h"

using namespace tables_test;

namespace {

// Every common value the game defines a name for.
constexpr std::string_view kCommonNames[] = {
    Defines::CommonName_BaseHealth,
    Defines::CommonName_BallCountBalance_S_A,
    Defines::CommonName_BallCountBalance_M_A,
    Defines::CommonName_BallCountBalance_B_A,
    Defines::CommonName_BallCountBalance_BB_A,
    Defines::CommonName_BallCountBalance_S_B,
    Defines::CommonName_BallCountBalance_M_B,
    Defines::CommonName_BallCountBalance_B_B,
    Defines::CommonName_BallCountBalance_BB_B,
    Defines::CommonName_AddSpawnRate,
    Defines::CommonName_SpawnPos1Rate,
    Defines::CommonName_SpawnPos2Rate,
    Defines::CommonName_SpawnPos3Rate,
    Defines::CommonName_SpawnPos4Rate,
    Defines::CommonName_SpawnPos5Rate,
    Defines::CommonName_SpawnPos6Rate,
    Defines::CommonName_repeatInitOrder,
};

// Six or eight hex digits without a leading sign: "FFAA00" passes, "#FFAA00" has seven characters
// and fails. The lambda takes unsigned char because std::isxdigit is undefined for negative
// values.
bool IsColour(const std::string& text) {
    return (text.size() == 6 || text.size() == 8) &&
           std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Asks the store directly and returns its ok flag, so callers can check an asset inside one
// expectation without running frames in between. The kind matters as well as the key.
bool Resolves(const std::string& key, engine::AssetKind kind) {
    return engine::AssetStore::Instance().LoadNow(key, kind).ok;
}

// Starts from tables loaded with health configuration 1. The log is cleared after loading, so a
// later check that it is empty speaks of the lookups made in the test body.
class ShippedTables : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        LoadBothPhases(1);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests below can rely on
        // both phases being done.
        ASSERT_TRUE(TableManager::isFirstDone() && TableManager::isDone());
        log.Clear();
    }
};

// Built on TablesTest rather than ShippedTables, because the latter clears the log after loading
// and the diagnostics of loading are what counts here.
TEST_F(TablesTest, ShippedTablesLoadInBothPhasesWithoutADiagnostic) {
    for (int idHpConfig : {1, 2, 3}) {
        LoadBothPhases(idHpConfig);
        // The expected counts stay the same on the second and third pass although both phases run
        // again: each start counts from zero.
        EXPECT_EQ(TableManager::tableFirstTotalCount, 1);
        EXPECT_EQ(TableManager::tableFirstLoadedCount, 1);
        EXPECT_EQ(TableManager::tableTotalCount, 14) << idHpConfig;
        EXPECT_EQ(TableManager::tableLoadedCount, 14) << idHpConfig;
        ASSERT_NE(TableManager::tblHealConfigReader, nullptr);
        // The reader's name shows which file was picked: configuration 2 must give
        // t_healthConfig1_2. The total of 14 alone would not tell the three health tables apart.
        EXPECT_EQ(TableManager::tblHealConfigReader->RscName(),
                  "t_healthConfig1_" + std::to_string(idHpConfig));
        EXPECT_GT(TableManager::GetMaxOrder(), 0) << idHpConfig;
        EXPECT_EQ(log.Problems(), "") << "configuration " << idHpConfig;
    }
}

TEST_F(ShippedTables, CannonsCoverEveryKindAndFireNeatlyAtTheTopRate) {
    const auto& cannons = TableManager::GetAllTblCharacters();
    ASSERT_FALSE(cannons.empty());
    const TblCharacter* first = TableManager::GetTblCharacter(1);
    ASSERT_NE(first, nullptr) << "the starting cannon";
    EXPECT_EQ(first->flag, 1);

    // These sets collect what occurs over all cannons and are compared after the loop.
    std::set<int> rewards, guidedTypes;
    for (const TblCharacter& c : cannons) {
        SCOPED_TRACE("cannon " + std::to_string(c.index));
        EXPECT_TRUE(c.flag == 1 || c.flag == 2);
        // Rewards are collected from cannons with flag 2; those with flag 1 are counted further
        // down to find how many prices are needed.
        if (c.flag == 2) rewards.insert(c.reward);
        EXPECT_FALSE(c.resourcesName.empty() || c.uiResourcesName.empty());
        EXPECT_GT(c.fireCooltimeSeconds, 0.0f);
        EXPECT_GT(c.startBulletPadding, 0.0f) << "divides the first row's spacing";
        EXPECT_GT(c.invincibleTime, 2.0f) << "the shield blinks out over its last 2 s";
        // At the top rate a volley holds ⌊bps × period⌋ bullets or one more; the row they fan
        // into must stay well inside the 10-unit-wide field.
        const int topBps = Defines::MAX_BPS + c.bps;
        // The cast drops the fraction and the 1 covers the larger volley. For example, a top rate
        // of 40 with a period of 0.25 s gives 10 + 1 = 11 bullets.
        const int bullets = static_cast<int>(topBps * c.fireCooltimeSeconds) + 1;
        EXPECT_GE(bullets, 8) << "a wall of bullets at the top rate";
        // A row of n bullets has n - 1 gaps, so 11 bullets have 10 gaps and may be at most 0.36
        // apart.
        EXPECT_LE((bullets - 1) * c.bulletPadding, 3.6f);
        // A bullet that flies slower than 0.8 a step is pushed again every step; ours fly free.
        EXPECT_GE(c.bulletSpeed * 100.0f / 60.0f, 0.8f);
        // Looping over pointers avoids copying the strings and lets the failure message print the
        // bad value.
        for (const std::string* colour :
             {&c.bullet_main_Color_true, &c.bullet_main_Color_false, &c.bullet_Up_Color,
              &c.bullet_Up_Color1, &c.bullet_Up_Color2})
            EXPECT_TRUE(IsColour(*colour)) << *colour;
        // The guided fields are checked for cannons with isGuided 1; the others may hold anything
        // there.
        if (c.isGuided == 1) {
            guidedTypes.insert(c.guidedType);
            EXPECT_GT(c.guidedCooltime, 0.0f);
            EXPECT_GT(c.guidedTimeInterval, 0.0f) << "a missile without it never flies";
            EXPECT_GT(c.guidedSight, 0.0f);
            EXPECT_GT(c.guidedDamage, 0.0f) << "divides the missile damage";
            EXPECT_GT(c.guidedScale, 0.0f);
            EXPECT_GT(c.guidedRotationLimitCount, 0.0f);
            EXPECT_TRUE(IsColour(c.guidedFrontColor) && IsColour(c.guidedBackColor));
        }
    }
    // Comparing whole sets fails both when a value is absent and when an unexpected one turns up,
    // so a new reward or missile type has to be added here too.
    EXPECT_EQ(rewards, (std::set<int>{1, 2})) << "a cash cannon of each reward";
    EXPECT_EQ(guidedTypes, (std::set<int>{0, 1})) << "missiles of both kinds";

    // Every coin cannon's price row exists, from the starting cannon to owning them all.
    const int coinCannons = static_cast<int>(std::count_if(
        cannons.begin(), cannons.end(), [](const TblCharacter& c) { return c.flag == 1; }));
    // The bound is inclusive: with 10 coin cannons the counts 0 to 10 are asked for, eleven
    // lookups in all.
    for (int owned = 0; owned <= coinCannons; ++owned)
        EXPECT_GT(TableManager::GetTblBuyGold(owned), 0) << owned;
    // This is what proves that the price rows exist. A count without a row still returns the
    // largest price, which passes the check above zero, but it also leaves a diagnostic in the
    // log.
    EXPECT_EQ(log.Problems(), "");
}

TEST_F(ShippedTables, BackgroundsReachTheirEffectsImagesAndSounds) {
    const auto& backgrounds = TableManager::GetAllTblBackGround();
    // Fatal, because front() on the next lines is undefined for an empty vector.
    ASSERT_EQ(backgrounds.size(), 15u);
    std::set<std::string> floorEffects;
    // The first row serves as the starting background in the image and sound checks below, so its
    // index is pinned to 1.
    const TblBackGround& start = backgrounds.front();
    ASSERT_EQ(start.index, 1);
    for (const TblBackGround& bg : backgrounds) {
        SCOPED_TRACE("background " + std::to_string(bg.index));
        // Effects are looked up by the background's own index, so adding a background means adding
        // an effect row with the same number.
        const TblEffect* effect = TableManager::GetTblEffect(bg.index);
        ASSERT_NE(effect, nullptr) << "a switch to it would never complete";
        // Path and name are joined so that equal names in different folders count as different
        // effects. The set must end up with one entry.
        floorEffects.insert(effect->floorHitEffectRscPath + "/" + effect->floorHitEffectRscName);
        EXPECT_FALSE(effect->destroyEffectRscName.empty() || effect->hitEffectRscName.empty());
        EXPECT_TRUE(bg.colorType >= 0 && bg.colorType <= 3);
        EXPECT_TRUE(IsColour(bg.scoreColor));
        // Goals begin at background 2; for background 1 no row is required.
        if (bg.index >= 2) {
            EXPECT_NE(TableManager::GetTblBgAchievement(bg.index), nullptr);
        }

        // The table holds bare names. The folder prefix is added when they are resolved, so the
        // same strings can be compared between backgrounds below.
        const std::vector<std::string> images = {bg.ballImage_s, bg.ballImage_m, bg.ballImage_l,
                                                 bg.ballImage_x, bg.faceImage_s, bg.faceImage_m,
                                                 bg.faceImage_l, bg.faceImage_x};
        for (const std::string& image : images)
            EXPECT_TRUE(Resolves("Textures/" + image, engine::AssetKind::Image)) << image;
        // A switch keeps the images it already holds and drops the rest, so two backgrounds
        // must name the same eight images or none in common.
        const std::vector<std::string> startImages = {
            start.ballImage_s, start.ballImage_m, start.ballImage_l, start.ballImage_x,
            start.faceImage_s, start.faceImage_m, start.faceImage_l, start.faceImage_x};
        // Compares all pairs, 15 × 15, and not just neighbours or the start. A background also
        // meets itself here, which passes because both sets are equal.
        for (const TblBackGround& other : backgrounds) {
            // A std::set drops a name used twice within a background and keeps the rest sorted,
            // which std::set_intersection requires of both ranges.
            const std::set<std::string> a(images.begin(), images.end());
            const std::set<std::string> b = {
                other.ballImage_s, other.ballImage_m, other.ballImage_l, other.ballImage_x,
                other.faceImage_s, other.faceImage_m, other.faceImage_l, other.faceImage_x};
            std::vector<std::string> shared;
            std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                                  std::back_inserter(shared));
            // Partial overlap is what fails: {a, b} and {a, c} share a but are not equal. {a, b}
            // and {c, d} pass, and so do two equal sets.
            EXPECT_TRUE(shared.empty() || a == b) << "with background " << other.index;
        }
        const std::vector<std::string> sounds = {bg.destroySound_s, bg.destroySound_m,
                                                 bg.destroySound_l, bg.destroySound_x};
        for (const std::string& sound : sounds)
            EXPECT_TRUE(Resolves("Sound/" + sound, engine::AssetKind::Sound)) << sound;
        // The burst sounds' loader completes a switch only once four loads have arrived since
        // start-up: either the starting background names four distinct sounds, or every
        // background names the starting background's (all already loaded).
        const std::set<std::string> startSounds = {start.destroySound_s, start.destroySound_m,
                                                   start.destroySound_l, start.destroySound_x};
        // With four distinct starting sounds nothing more is required of the others. With fewer, a
        // single name outside the starting set fails, even if the remaining three are in it.
        if (startSounds.size() < 4) {
            for (const std::string& sound : sounds) EXPECT_TRUE(startSounds.contains(sound));
        }
    }
    // One entry means that all 15 backgrounds name the same floor effect.
    EXPECT_EQ(floorEffects.size(), 1u) << "the floor effect pool is made once, at start-up";
    EXPECT_EQ(log.Problems(), "");
}

// Follows the names in the cannon and sound tables to real assets, so a renamed or deleted file
// fails here rather than in a running game.
TEST_F(ShippedTables, BulletImagesAndEverySoundOfTheSoundTableExist) {
    for (const TblCharacter& c : TableManager::GetAllTblCharacters()) {
        EXPECT_TRUE(Resolves("Textures/" + c.bulletImage, engine::AssetKind::Image)) << c.index;
        EXPECT_TRUE(Resolves("Textures/" + c.bandImage, engine::AssetKind::Image)) << c.index;
    }
    const std::vector<std::string> sounds = TableManager::GetAllSoundsName();
    // Without this an empty list would skip the loop below and the test would pass having checked
    // nothing.
    ASSERT_FALSE(sounds.empty());
    for (const std::string& sound : sounds)
        EXPECT_TRUE(Resolves("Sound/" + sound, engine::AssetKind::Sound)) << sound;
}

// Checks two directions: keys must lead to a row, and files played by name must be listed exactly
// when they exist.
TEST_F(ShippedTables, EverySoundKeyTheGamePlaysHasARow) {
    std::vector<std::string> keys = {"BGM1",         "BGM2",         "BGM3",        "Death1",
                                     "Upgrade1",     "Clear1",       "Dailey1",     "ball_bound_1",
                                     "ball_bound_2", "ball_bound_3", "ball_bound_4"};
    // Cannon keys are made from the index, so cannon 11 needs a row "Canon11". The spelling must
    // stay as it is, since the key is matched as text.
    for (const TblCharacter& c : TableManager::GetAllTblCharacters())
        keys.push_back("Canon" + std::to_string(c.index));
    // The range comes from the coin table itself, so adding a coin also demands its sound row.
    for (int i = TableManager::GetTblCoinMinIndex(); i <= TableManager::GetTblCoinMaxIndex(); ++i)
        keys.push_back("Coin" + std::to_string(i));
    // The pointer is checked because a lookup by key returns null for an unknown key without
    // writing a diagnostic; an empty log would prove nothing.
    for (const std::string& key : keys) EXPECT_NE(TableManager::GetSoundName(key), nullptr) << key;
    // Balls are asked for by type and size, with sizes running from 1 to the number of ball rows.
    for (int size = 1; size <= TableManager::GetTblBallCount(); ++size)
        EXPECT_NE(TableManager::GetSoundName(SoundType::Ball, size), nullptr) << size;
    // Names the game plays as files rather than keys: listed, so that they are loaded, as soon
    // as their file exists (a row for a missing file would hold the start-up loading).
    const std::vector<std::string> all = TableManager::GetAllSoundsName();
    int listed = 0;
    for (const char* file :
         {"shield", "popup", "popup_nomal", "speed_up", "speed_down", "cannon_get", "score_normal",
          "score_best", "bonus_coin", "clear_level", "off_coin", "move", "title_rogo", "clear",
          "button", "continue", "tap_button"}) {
        const bool exists = Resolves(std::string("Sound/") + file, engine::AssetKind::Sound);
        const bool inTable = std::find(all.begin(), all.end(), file) != all.end();
        // Equality catches both mistakes: a file that exists but is not listed, and a listed name
        // without a file.
        EXPECT_EQ(inTable, exists) << file << ": rerun tools/tables/make_tables.py";
        listed += inTable;
    }
    // If none of the files existed, false would equal false for each name and the loop would pass.
    // This lower bound rules that out.
    EXPECT_GE(listed, 2);
}

// These lookups depend on row order or on consecutive indices, so the test checks the order as
// well as the values.
TEST_F(ShippedTables, BallsCoinsAndColoursAreOrderedAsTheirLookupsNeed) {
    ASSERT_EQ(TableManager::GetTblBallCount(), 4);
    for (int size = 1; size <= 4; ++size) {
        const TblBall* ball = TableManager::GetTblBall(size);
        ASSERT_NE(ball, nullptr) << size;
        EXPECT_GT(ball->point, 0);
        // Equal bounds are allowed, which gives a fixed particle size; a minimum above the maximum
        // is not.
        EXPECT_LE(ball->particleCircleMinSize, ball->particleCircleMaxSize);
        EXPECT_LE(ball->particleDustMinSize, ball->particleDustMaxSize);
        // Size 1 has no smaller neighbour. From size 2 on, points must rise strictly, so two sizes
        // with equal points fail.
        if (size > 1) {
            EXPECT_GT(ball->point, TableManager::GetTblBall(size - 1)->point);
        }
    }

    // Coins are found by position, so they run 1, 2, 3, … and grow in worth from 1 coin.
    ASSERT_EQ(TableManager::GetTblCoinMinIndex(), 1);
    // Starting at 0 requires the first coin to be worth more than nothing, and the strict
    // comparison then rejects equal neighbours: 1, 5, 10 passes, 1, 5, 5 does not.
    int worth = 0;
    for (int i = 1; i <= TableManager::GetTblCoinMaxIndex(); ++i) {
        const TblCoin* coin = TableManager::GetTblCoin(i);
        ASSERT_NE(coin, nullptr) << i;
        EXPECT_GT(coin->coinAcquisition, worth) << i;
        worth = coin->coinAcquisition;
    }
    // With a first coin worth 1, any positive amount has a coin that does not exceed it.
    EXPECT_EQ(TableManager::GetTblCoin(1)->coinAcquisition, 1);

    // Colour rows run from the highest threshold down and end in one every ball reaches.
    const auto& colours = TableManager::tblBallColorReader;
    // A current health of 0 out of 1000 misses every threshold above zero, so the lookup falls
    // through to the final row.
    const TblBallColor* last = TableManager::GetTblBallColor(1000, 0);
    ASSERT_NE(last, nullptr);
    // Both thresholds must be zero, because the lookup uses healthPer for large starting healths
    // and minValue for small ones.
    EXPECT_EQ(last->healthPer, 0.0f);
    EXPECT_EQ(last->minValue, 0);
    // The largest maxValue is the border between those two rules; at 0 or below, no positive
    // starting health would use the absolute thresholds.
    EXPECT_GT(colours->GetMaxValue(), 0);
    EXPECT_EQ(log.Problems(), "");
}

TEST_F(ShippedTables, LevelDesignHasMathRowsSpawnRatesAndReusableRows) {
    const int last = TableManager::GetTblLevelDesignToMaxLevel();
    // Rows that come back are found by the last two digits of the level, so the designed levels
    // have to reach past 99 to cover that whole range.
    ASSERT_GE(last, 100);
    int reusable = 0;
    for (int level = 1; level <= last; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const TblLevelDesign* row = TableManager::GetTblLevelDesign(level);
        ASSERT_NE(row, nullptr);
        // The gravity percentage is itself the key into the math table, so a new percentage in a
        // level needs a math row too.
        EXPECT_NE(TableManager::GetTblMath(static_cast<float>(row->gravityPercent)), nullptr);
        EXPECT_GT(row->baseHealthPercent, 0);
        // Smallest balls in every level: the coin value divides by their count.
        EXPECT_GE(row->smallSpawnPercent, 100);
        // The six rates are percentages of one draw. A sum of 95 would leave 96 to 100 without a
        // spawn point, and 105 would put part of the last one out of reach.
        const int rates = row->spawnPos1Rate + row->spawnPos2Rate + row->spawnPos3Rate +
                          row->spawnPos4Rate + row->spawnPos5Rate + row->spawnPos6Rate;
        EXPECT_EQ(rates, 100) << "every draw from 1 to 100 picks its spawn point";
        // Only rows below 100 can come back, since level mod 100 lies between 0 and 99: level 305
        // takes row 5, while row 100 is out of reach.
        if (level < 100 && row->flag != 0) ++reusable;
    }
    EXPECT_GT(reusable, 0) << "rows that come back past the last designed level";
    // A level without a row bounces at 100 % and takes the common spawn rates.
    EXPECT_NE(TableManager::GetTblMath(100.0f), nullptr);
    float commonRates = 0;
    for (const char* name : {"spawnPos1Rate", "spawnPos2Rate", "spawnPos3Rate", "spawnPos4Rate",
                             "spawnPos5Rate", "spawnPos6Rate"})
        commonRates += TableManager::GetValue(name);
    // An exact comparison works because whole numbers of this size add up without rounding in a
    // float. Fractional rates could miss 100 by a tiny amount.
    EXPECT_EQ(commonRates, 100.0f);
    EXPECT_GT(TableManager::GetValue(Defines::CommonName_BallCountBalance_S_B), 0.0f)
        << "at least one small ball in a level without a row";
    // The results are dropped on purpose: the lookups are made for the diagnostics they would
    // leave, and the next line checks that there are none.
    for (std::string_view name : kCommonNames) TableManager::GetValue(name);
    EXPECT_EQ(log.Problems(), "") << "every common name has a value";
}

TEST_F(ShippedTables, HealthOrdersRunWithoutAGapAndRepeatFromAnOrderTheyHave) {
    // Common values are read as floating point, while orders are whole numbers, hence the cast.
    const int repeat =
        static_cast<int>(TableManager::GetValue(Defines::CommonName_repeatInitOrder));
    for (int idHpConfig : {1, 2, 3}) {
        // The id has to be set before the load starts, because it decides which health table is
        // requested. Just the second phase is repeated, and Settle must follow since its answers
        // arrive in later frames.
        GameInfo::configInfo.balance.selectedConfig.idHpConfig = idHpConfig;
        TableManager::LoadTableAsync();
        Settle();
        SCOPED_TRACE("configuration " + std::to_string(idHpConfig));
        const int maxOrder = TableManager::GetMaxOrder();
        // A highest order of 0 is also what is reported with no health table at all, so it must
        // not pass as a loaded one.
        ASSERT_GT(maxOrder, 0);
        // Order 0 has a row of its own but is not accepted as the point to repeat from.
        EXPECT_TRUE(repeat >= 1 && repeat <= maxOrder);
        // Both ends are included, so a highest order of 5 means six rows, 0 to 5. One missing
        // number in between fails.
        for (int order = 0; order <= maxOrder; ++order) {
            const TblHealthConfig* row = TableManager::GetTblHealthConfig(order);
            ASSERT_NE(row, nullptr) << "order " << order;
            EXPECT_LT(row->minHealth, row->maxHealth) << "order " << order;
            EXPECT_GT(row->spawnPoint, 0) << "order " << order;
        }
    }
    EXPECT_EQ(log.Problems(), "");
}

// Uses extreme progress values to reach the tiers without knowing their conditions: the largest
// 64-bit value reaches the top one, 0 reaches none.
TEST_F(ShippedTables, AchievementsCoverEveryGroupInRisingTiers) {
    const auto& google = TableManager::tblGoogleAchievementReader;
    EXPECT_EQ(google->GetMaxGroup(), 18);
    std::set<std::string> keys;
    for (int group = 1; group <= 18; ++group) {
        // The highest tier is reached by a value as large as any: every group has rows.
        const auto top = google->GetAchievementkey(group, INT64_MAX);
        ASSERT_TRUE(top.has_value()) << group;
        EXPECT_FALSE(google->GetAchievementkey(group, 0).has_value()) << "nothing done yet";
        // The callback supplies a group's progress. Giving -1 to the other groups keeps them out,
        // so the list holds the tiers of this group alone.
        const std::vector<std::string> reached = google->GetAchievementKeys(
            [&](int g) { return g == group ? INT64_MAX : std::int64_t{-1}; });
        ASSERT_FALSE(reached.empty());
        // The list follows table order, so its last key equals the top tier only when the rows of
        // the group are in rising order.
        EXPECT_EQ(reached.back(), *top) << "tiers rise through the group";
        keys.insert(reached.begin(), reached.end());
    }
    // The set merges duplicates and the full list does not: a key shared by two groups would make
    // the set one shorter.
    EXPECT_EQ(keys.size(), google->GetAchievementKeys([](int) { return INT64_MAX; }).size())
        << "no key is used twice";

    for (int bg = 2; bg <= 15; ++bg) {
        const TblBgAchievement* goal = TableManager::GetTblBgAchievement(bg);
        ASSERT_NE(goal, nullptr) << bg;
        EXPECT_TRUE(goal->type >= 0 && goal->type <= 8) << bg;
        EXPECT_GT(goal->condition, 0) << bg;
    }
    EXPECT_EQ(log.Problems(), "");
}

TEST_F(ShippedTables, EveryTextTheGameShowsIsThereInEveryLanguage) {
    // Starts with the numbers used by the code and adds those the tables refer to. The set makes a
    // text shared by several rows be checked once.
    std::set<int> numbers(TextNo::kUsed.begin(), TextNo::kUsed.end());
    for (const TblCharacter& c : TableManager::GetAllTblCharacters())
        numbers.insert(c.characterName);
    for (int bg = 2; bg <= 15; ++bg)
        if (const TblBgAchievement* goal = TableManager::GetTblBgAchievement(bg))
            numbers.insert(goal->text);
    const auto& language = TableManager::tblLanguageReader;
    for (int no : numbers) {
        // The row is read directly instead of through GetString, which would give just the column
        // of the current language.
        const TblLanguage* row = language->GetRow(no);
        ASSERT_NE(row, nullptr) << "text " << no;
        // English is the reference: if it has {0}, the other columns must have it, and if not,
        // none may. Otherwise a translation would lose the inserted value or show the braces.
        const bool placeholder = row->en.find("{0}") != std::string::npos;
        for (const std::string* text :
             {&row->ko, &row->en, &row->ja, &row->ru, &row->de, &row->fr, &row->it, &row->es,
              &row->pt, &row->cn, &row->tw, &row->id, &row->th, &row->vn, &row->tr, &row->ar}) {
            EXPECT_FALSE(text->empty()) << "text " << no;
            EXPECT_EQ(text->find("{0}") != std::string::npos, placeholder) << "text " << no;
        }
    }
    // The language list shows each language by its own name: sixteen different ones.
    const TblLanguage* names = language->GetRow(TextNo::LanguageNames);
    ASSERT_NE(names, nullptr);
    const std::set<std::string> distinct = {
        names->ko, names->en, names->ja, names->ru, names->de, names->fr, names->it, names->es,
        names->pt, names->cn, names->tw, names->id, names->th, names->vn, names->tr, names->ar};
    // The set drops repeats, so a name copied into a second column would leave 15.
    EXPECT_EQ(distinct.size(), 16u);
    EXPECT_EQ(*TableManager::GetLanguage(23), "한국어");
    EXPECT_EQ(*TableManager::GetLanguage(10), "English");
}

}  // namespace
