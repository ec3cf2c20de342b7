/*
 * Checks the rules the player's account applies: caps on levels, scores and gold, the count of
 * coins spent, achievements, owned cannons, the user id and server time. The account is the global
 * one in GameInfo, which DataTest makes fresh for each test. Upgrade levels live in a separate
 * guard and are filled through SetLevels, while gold and other progress are written straight into
 * playerInfo for a known start. Changes then go through the account's methods, which send
 * achievement keys to the sink or, without one, to the trace.
 */
#include "data/Account.h"

#include <gtest/gtest.h>

#include <functional>

#include "DataFixture.h"
#include "data/GameInfo.h"
#include "engine/Trace.h"

namespace {

class AccountTest : public DataTest {
protected:
    // Bound before SetUp runs, yet still right afterwards, because SetUp assigns a new value into
    // the same global object.
    Account& account = GameInfo::account;
};

TEST_F(AccountTest, SettersKeepEveryValueWithinItsLimit) {
    // The caps for power and offline earnings come from the configuration, which DataTest leaves
    // empty, so they are given here.
    GameInfo::configInfo.update.maxPower = 50;
    GameInfo::configInfo.update.maxOfflineCoin = 30;
    SetLevels(1, 1, 1, 1);

    struct Case {
        const char* name;
        std::function<void(std::int64_t)> set;
        std::function<std::int64_t()> get;
        std::int64_t value, stored;
    };
    auto level = [&](std::int64_t v) { account.set_level(static_cast<int>(v)); };
    auto bps = [&](std::int64_t v) { account.set_bps(static_cast<int>(v)); };
    auto power = [&](std::int64_t v) { account.set_power(static_cast<int>(v)); };
    auto gold = [&](std::int64_t v) { account.set_goldUpgrade(static_cast<int>(v)); };
    auto offline = [&](std::int64_t v) { account.set_offlineEarnings(static_cast<int>(v)); };
    auto best = [&](std::int64_t v) { account.set_bestScore(v); };
    auto daily = [&](std::int64_t v) { account.set_dailyScore(v); };
    // Cases lie at a limit or past it. A value over the limit is cut down to it, not refused:
    // offlineEarnings starts at 1 and ends at 30 when 31 is set.
    const Case cases[] = {
        {"level", level, [&] { return account.level(); }, 9999999, 9999999},
        {"level", level, [&] { return account.level(); }, 10000000, 9999999},
        {"bps", bps, [&] { return account.bps(); }, 200, 200},
        {"bps", bps, [&] { return account.bps(); }, 201, 200},
        {"power", power, [&] { return account.power(); }, 50, 50},
        {"power", power, [&] { return account.power(); }, 51, 50},
        {"goldUpgrade", gold, [&] { return account.goldUpgrade(); }, 290, 290},
        {"goldUpgrade", gold, [&] { return account.goldUpgrade(); }, 291, 291},
        {"goldUpgrade", gold, [&] { return account.goldUpgrade(); }, 300, 291},
        {"offlineEarnings", offline, [&] { return account.offlineEarnings(); }, 31, 30},
        {"bestScore", best, [&] { return account.bestScore(); }, 9999999999999LL, 9999999999999LL},
        {"bestScore", best, [&] { return account.bestScore(); }, 10000000000000LL, 9999999999999LL},
        {"dailyScore", daily, [&] { return account.dailyScore(); }, 20000000000000LL,
         9999999999999LL},
    };
    for (const Case& c : cases) {
        c.set(c.value);
        EXPECT_EQ(c.get(), c.stored) << c.name << " = " << c.value;
    }

    // The increments go through the setters, so the caps hold there too.
    account.set_bps(200);
    account.IncreaseBps();
    account.set_goldUpgrade(291);
    account.IncreaseGoldUpgrade();
    account.set_power(50);
    account.IncreasePower();
    // One below the cap, so this increment, unlike the three above, has to take effect.
    account.set_offlineEarnings(29);
    account.IncreaseOfflineGold();
    EXPECT_EQ(account.bps(), 200);
    EXPECT_EQ(account.goldUpgrade(), 291);
    EXPECT_EQ(account.power(), 50);
    EXPECT_EQ(account.offlineEarnings(), 30);
    // The levels live in the guard, not in the (stale) profile record.
    EXPECT_EQ(account.playerInfo.upgradeInfo.bps, 0);
    // Power 50 gives 590 percent, which fits 100 + 10 * (50 - 1).
    EXPECT_EQ(account.GetPowerPercent(), 590);
}

TEST_F(AccountTest, CoinRule) {
    tables.keys[6] = "coins-spent";
    // Written past the setter, so the starting 500 leaves lastGold and the spent total untouched.
    account.playerInfo.gold = 500;

    account.set_gold(800);  // a rise: remembered, nothing spent
    EXPECT_EQ(account.gold(), 800);
    EXPECT_EQ(account.lastGold, 500);
    EXPECT_EQ(account.accumulatedCoins(), 0);

    account.set_gold(300);  // a fall of 500 counts as spent
    EXPECT_EQ(account.lastGold, 800);
    EXPECT_EQ(account.accumulatedCoins(), 500);

    account.set_gold(10000000000LL);  // capped; lastGold and the spent total stay
    EXPECT_EQ(account.gold(), Account::kMaxGold);
    // The balance before this call was 300, yet lastGold still says 800: a capped rise does not
    // update it.
    EXPECT_EQ(account.lastGold, 800);
    EXPECT_EQ(account.accumulatedCoins(), 500);

    account.set_gold(300);
    account.IncreaseGold(Account::kMaxGold);
    EXPECT_EQ(account.gold(), Account::kMaxGold);
}

TEST_F(AccountTest, DecreasingBelowZeroLeavesZeroAndCountsTheWholeDecrease) {
    account.playerInfo.gold = 100;
    account.DecreaseGold(250);
    EXPECT_EQ(account.GetGold(), 0);
    EXPECT_EQ(account.accumulatedCoins(), 250);
    EXPECT_EQ(account.GetLastGold(), 100);  // the real old balance, never the negative one

    account.playerInfo.gold = 100;
    account.DecreaseGold(40);
    EXPECT_EQ(account.GetGold(), 60);
    // 250 from the first decrease plus 40 from this one.
    EXPECT_EQ(account.accumulatedCoins(), 290);
}

TEST_F(AccountTest, AchievementsAreAskedForWithTheTotalsBeforeTheChange) {
    tables.keys[6] = "coins-spent";
    tables.keys[1] = "games-played";
    account.playerInfo.gold = 100;
    // FakeTables notes the spent total at the moment of the lookup. It is still 0 here, so the key
    // is asked for before the 30 coins are added.
    account.DecreaseGold(30);
    ASSERT_EQ(tables.lookups.size(), 1u);
    EXPECT_EQ(tables.lookups[0], (std::pair<int, std::int64_t>{6, 0}));
    EXPECT_EQ(account.accumulatedCoins(), 30);

    account.IncreasePlayCount();
    EXPECT_EQ(account.GetPlayCount(), 1);
    EXPECT_EQ(sink.unlocked, (std::vector<std::string>{"coins-spent", "games-played"}));

    tables.keys.clear();  // no tier reached: nothing is sent
    account.IncreasePlayCount();
    EXPECT_EQ(sink.unlocked.size(), 2u);
}

TEST_F(AccountTest, WithoutAGamesServiceUnlocksGoToTheTrace) {
    IAchievementSink::SetInstance(nullptr);
    std::vector<nlohmann::ordered_json> lines;
    engine::Trace::SetTap([&](const nlohmann::ordered_json& line) { lines.push_back(line); });
    tables.keys[1] = "games-played";
    account.IncreasePlayCount();
    // Removed before the assertions: a failing ASSERT returns at once, and the tap would then
    // still refer to the local lines.
    engine::Trace::SetTap(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "achievement");
    EXPECT_EQ(lines[0]["key"], "games-played");
}

TEST_F(AccountTest, CashCannonsAreOwnedAndAddTheirBonus) {
    tables.AddCannon(1, 1);
    tables.AddCannon(2, 1);
    tables.AddCannon(5, 2, /*reward*/ 1);
    tables.AddCannon(6, 3);
    GameInfo::configInfo.cashCannonRewarded = {25, 40};
    account.playerInfo.cannons = {1, 6, 9};

    EXPECT_TRUE(account.IsHaveCannon(1));
    EXPECT_TRUE(account.IsHaveCannon(5));  // cash cannon, never bought
    EXPECT_FALSE(account.IsHaveCannon(2));
    EXPECT_EQ(account.GetMyNoCashCannonCount(), 1);  // 6 has flag 3, 9 has no row
    EXPECT_TRUE(account.IsHaveCoinCashCannon());
    EXPECT_FALSE(account.IsHaveOfflineCoinCashCannon());
    // Cannon 5 brings the first entry, 25. No cannon here gives an offline bonus, so that reward
    // is 0.
    EXPECT_EQ(account.GetCashCannonCoinReward(), 25);
    EXPECT_EQ(account.GetCashCannonOfflineReward(), 0);

    account.AddCannon(2);
    account.AddCannon(2);
    // The second add of 2 changes nothing, and a new cannon goes to the end of the list.
    EXPECT_EQ(account.playerInfo.cannons, (std::vector<int>{1, 6, 9, 2}));
}

TEST_F(AccountTest, ProgressForBackgroundRewards) {
    SetLevels(7, 3, 4, 1);
    account.playerInfo.gamePlayInfo.playCount = 12;
    account.playerInfo.scoreInfo.bestScore = 12345678901LL;
    account.playerInfo.continueDay = 5;
    account.SetBallDestroyCount(77);
    // Type 4 gives the power percentage, not the level: level 3 makes 100 + 10 * 2 = 120. Types 9
    // and -1 are not known and answer -1.
    const std::pair<int, std::int64_t> cases[] = {
        {0, 1},  {1, 12}, {2, 12345678901LL}, {3, 7}, {4, 120}, {5, 4}, {6, 5}, {7, 77}, {8, 1},
        {9, -1}, {-1, -1}};
    for (const auto& [type, value] : cases)
        EXPECT_EQ(account.GetAchievementForRewardBackground(type), value) << type;

    EXPECT_EQ(account.GetLastBackgroundIndex(), 1);
    account.lastBackgroundIndex = 4;
    EXPECT_EQ(account.GetLastBackgroundIndex(), 4);
}

TEST_F(AccountTest, UserIdPrefersAnEmailThenTheLinkedEmailThenTheUid) {
    // The text null counts as no address, just like an empty string, in both fields. The uid is
    // the last resort and leaves the account unlinked.
    const struct {
        const char* email;
        const char* linked;
        const char* id;
        bool isLinked;
    } cases[] = {
        {"a@x.org", "b@x.org", "a@x.org", true},
        {"null", "b@x.org", "b@x.org", true},
        {"", "b@x.org", "b@x.org", true},
        {"null", "", "uid-1", false},
        {"", "null", "uid-1", false},
    };
    account.uid = "uid-1";
    for (const auto& c : cases) {
        account.email = c.email;
        account.emailWithFirebase = c.linked;
        EXPECT_EQ(GameInfo::GetUserId(), c.id) << c.email << " / " << c.linked;
        EXPECT_EQ(GameInfo::IsAccountLinked(), c.isLinked) << c.email << " / " << c.linked;
    }
}

TEST_F(AccountTest, ServerTimeAdvancesWithTheRootObjectsCount) {
    GameInfo::ServerTime = DateTime{} + std::chrono::hours(24);
    EXPECT_EQ(GameInfo::GetServerTime(), GameInfo::ServerTime);
    // The source counts in seconds and the fraction is kept, so 90.5 adds 90500 milliseconds.
    GameInfo::SetServerTimeElapsedSource([] { return 90.5; });
    EXPECT_EQ(GameInfo::GetServerTime() - GameInfo::ServerTime, std::chrono::milliseconds(90500));
    // The source is global and DataTest's TearDown does not clear it, so it is taken out here to
    // keep later tests from seeing the offset.
    GameInfo::SetServerTimeElapsedSource(nullptr);
}

}  // namespace
