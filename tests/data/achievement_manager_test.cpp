/*
 * Checks how backgrounds are earned from the player's progress, held in a waiting list and handed
 * out one at a time. The fixture supplies condition rows and an optional level score through
 * callbacks, while progress lives in the global GameInfo::account and the number guard.
 * CanSkinInfoPopupOpen compares the two and fills the list, GetBackgroundIndex takes from its end,
 * and Reset empties it. Progress and rows must therefore be in place before the check is made.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

#include "data/AchievementManager.h"
#include "data/GameInfo.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/Engine.h"
#include "engine/prefs/PrefsTestSupport.h"

namespace {

// A fresh engine and account; background rows and the level score come from the fixture.
class AchievementManagerTest : public ::testing::Test {
protected:
    // Both callbacks capture this and read the members when called, so a test can add rows or
    // change levelScore afterwards without installing them again.
    void SetUp() override {
        engine = std::make_unique<engine::Engine>();
        GameInfo::account = Account{};
        XLib::XEncryptionDividedNumberManager::Clear();
        // The returned pointer refers into the map. Adding further rows does not move existing
        // std::map entries, so it stays valid while the row exists.
        AchievementManager::SetBgAchievementLookup([this](int index) -> const TblBgAchievement* {
            const auto it = rows.find(index);
            return it == rows.end() ? nullptr : &it->second;
        });
        AchievementManager::SetLevelScoreSource([this] { return levelScore; });
        GameInfo::account.playerInfo.skins = {1};
    }
    // The callbacks hold a pointer to this fixture and would dangle after the test if they stayed
    // installed.
    void TearDown() override {
        AchievementManager::SetBgAchievementLookup(nullptr);
        AchievementManager::SetLevelScoreSource(nullptr);
        XLib::XEncryptionDividedNumberManager::Clear();
        engine.reset();
    }

    // A second call for the same background replaces its row.
    void Row(int backgroundIndex, int type, int condition) {
        rows[backgroundIndex] = {backgroundIndex, type, condition, 0};
    }
    static AchievementManager& Manager() { return *AchievementManager::Instance(); }

    std::unique_ptr<engine::Engine> engine;
    std::map<int, TblBgAchievement> rows;
    // Without a value there is no level score to raise the best score with.
    std::optional<std::int64_t> levelScore;
};

TEST_F(AchievementManagerTest, EarnedBackgroundsWaitAndComeOutHighestFirst) {
    Account& account = GameInfo::account;
    account.playerInfo.gamePlayInfo.playCount = 5;
    account.playerInfo.scoreInfo.bestScore = 999;
    account.playerInfo.continueDay = 2;
    // Building UpgradeInfo from levels loads them into the number guard, which is where the
    // fire-rate level of 20 comes from. The object itself is not needed afterwards.
    [[maybe_unused]] const UpgradeInfo levels(20, 1, 1, 1);
    account.playerInfo.skins = {1, 5};

    Row(2, 0, 1);     // always reached
    Row(3, 1, 5);     // play count, reached exactly
    Row(4, 2, 1000);  // best score, one short
    Row(5, 0, 1);     // reached but owned
    Row(6, 99, 0);    // unknown type measures −1
    Row(8, 3, 20);    // fire-rate level
    Row(9, 6, 3);     // consecutive days, one short
    Row(15, 8, 1);    // the last earnable background
    Row(16, 0, 1);    // beyond the range
    // 7 and 10–14 have no row.

    EXPECT_TRUE(Manager().CanSkinInfoPopupOpen());
    // Backgrounds are pushed in ascending order and taken from the back, so the draws below give
    // 15, 8, 3 and 2.
    EXPECT_EQ(Manager().GetWaiting(), (std::vector<int>{2, 3, 8, 15}));
    EXPECT_EQ(Manager().GetBackgroundIndex(), 15);
    EXPECT_EQ(Manager().GetBackgroundIndex(), 8);
    EXPECT_EQ(Manager().GetBackgroundIndex(), 3);
    EXPECT_EQ(Manager().GetBackgroundIndex(), 2);

    // Capture starts after the four successful draws, so the one error counted belongs to the draw
    // from an empty list, which returns 0.
    LogCapture log;
    EXPECT_EQ(Manager().GetBackgroundIndex(), 0);
    EXPECT_EQ(log.Errors().size(), 1u);
}

// The check first lifts the stored best score to a higher level score, then tests the conditions.
// With 999 stored and a level score of 1000, background 4 is earned in that same call; a level
// score of 500 changes nothing, and 20000000000000 is cut to Account::kMaxScore.
TEST_F(AchievementManagerTest, TheLevelScoreRaisesTheBestScoreFirst) {
    const struct {
        std::optional<std::int64_t> levelScore;
        std::int64_t best;
        std::int64_t expectedBest;
        bool earned;  // background 4 needs a best score of 1000
    } cases[] = {
        {1000, 999, 1000, true},
        {1000, 1000, 1000, true},
        {500, 999, 999, false},
        {std::nullopt, 999, 999, false},
        {20000000000000LL, 0, Account::kMaxScore, true},
    };
    Row(4, 2, 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        // A background earned in an earlier case would otherwise still be waiting.
        Manager().Reset();
        levelScore = c.levelScore;
        GameInfo::account.playerInfo.scoreInfo.bestScore = c.best;
        EXPECT_EQ(Manager().CanSkinInfoPopupOpen(), c.earned);
        EXPECT_EQ(GameInfo::account.bestScore(), c.expectedBest);
    }
}

TEST_F(AchievementManagerTest, RepeatedChecksPushAgainUntilReset) {
    Row(2, 0, 1);
    Row(3, 8, 1);
    EXPECT_TRUE(Manager().CanSkinInfoPopupOpen());
    EXPECT_TRUE(Manager().CanSkinInfoPopupOpen());
    // Waiting backgrounds are not skipped by a later check: two checks of the same two rows leave
    // four entries.
    EXPECT_EQ(Manager().GetWaiting(), (std::vector<int>{2, 3, 2, 3}));
    Manager().Reset();
    EXPECT_TRUE(Manager().GetWaiting().empty());

    // Everything owned: nothing is ever earned.
    GameInfo::account.playerInfo.skins = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // The rows for 2 and 3 are still reached, so ownership alone turns the result to false.
    EXPECT_FALSE(Manager().CanSkinInfoPopupOpen());

    // Before the tables are read nothing is earned either.
    GameInfo::account.playerInfo.skins = {1};
    // Backgrounds 2 and 3 are unowned again and their rows still exist in the fixture, but the
    // manager can no longer look them up.
    AchievementManager::SetBgAchievementLookup(nullptr);
    EXPECT_FALSE(Manager().CanSkinInfoPopupOpen());
}

}  // namespace
