// The consent popup rule and offline earnings: the minutes away, the popup threshold, the cap
// and the coin formula.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "ServicesFixture.h"
#include "data/DateTime.h"
#include "data/GameInfo.h"
#include "services/GDPRManager.h"
#include "services/OfflineGetCoinManager.h"

using namespace servicestest;
using namespace std::chrono_literals;

namespace {

// Sets the global GameInfo state that the consent rule and the offline-earnings manager read, then
// compares their answers with tables of expected results. The earnings tests share a fixture that
// fixes the server time and the coin rate and places the last play date a chosen span before that
// time. CanOfflineGetCoinPopupOpen turns the span into whole minutes and keeps them in
// totalMinutes; GetOfflineGold later prices that stored number, so the check has to come before
// the coins are read.
TEST_F(ServicesTest, ConsentPopupRule) {
    struct Case {
        int gdpr;
        const char* country;
        bool isEu;
        bool opens;
    };
    // The popup opens only while gdpr is 0, and then for "KR", "Unknown" or a country flagged as
    // EU. The code is matched by exact case, so "kr" stays closed, and a stored 1 or 2 closes it
    // even for those countries.
    const Case cases[] = {
        {0, "KR", false, true},  {0, "Unknown", false, true},  {0, "DE", true, true},
        {0, "US", false, false}, {0, "kr", false, false},      {0, "", false, false},
        {1, "KR", false, false}, {1, "Unknown", false, false}, {1, "DE", true, false},
        {2, "FR", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.country) + " gdpr " + std::to_string(c.gdpr));
        GameInfo::account.playerInfo.gdpr = c.gdpr;
        GameInfo::countryCode = c.country;
        GameInfo::isEu = c.isEu;
        EXPECT_EQ(GDPRManager::Instance()->CanGDPRPopupOpen(), c.opens);
    }
}

class OfflineEarningsTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Cut to whole seconds, so that a fraction which the date text might not carry cannot add
        // to the time away.
        GameInfo::ServerTime = std::chrono::floor<std::chrono::seconds>(GameInfo::GetNowTime());
        GameInfo::configInfo.update.maxOfflineCoin = 50;
        GameInfo::account.set_offlineEarnings(1);  // 100 %
        // Coins per minute at 100 %: sixteen minutes give 2.5 × 16 = 40.
        GameInfo::configInfo.balance.selectedConfig.offlineCoin = 2.5f;
    }
    void TearDown() override {
        // The source is static and the resume test's lambda refers to a local counter, so it must
        // not outlive that test.
        OfflineGetCoinManager::SetPauseReferenceSource(nullptr);
        ServicesTest::TearDown();
    }
    // Counts back from ServerTime, which SetUp must have set; a negative span puts the date in the
    // future.
    void LastPlayedBefore(std::chrono::seconds away) {
        GameInfo::account.playerInfo.lastPlayDate =
            DateTimeText::Format(GameInfo::ServerTime - away);
    }
    OfflineGetCoinManager& manager() { return *OfflineGetCoinManager::Instance(); }
};

TEST_F(OfflineEarningsTest, PopupOpensFromSixteenMinutesAway) {
    struct Case {
        std::chrono::seconds away;
        bool opens;
        int minutes;  // kept afterwards
    };
    // Seconds are cut, so 15 min 59 s counts as 15 and misses the threshold. Below it 0 is kept,
    // not the minutes measured. 600 is kept whole because the cap applies only when the coins are
    // worked out.
    const Case cases[] = {
        {15min, false, 0},   {15min + 59s, false, 0}, {16min, true, 16},
        {600min, true, 600}, {0s, false, 0},          {-30min, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away.count());
        // A leftover that no row expects, so a 0 afterwards proves the check wrote it.
        manager().totalMinutes = 99;
        LastPlayedBefore(c.away);
        EXPECT_EQ(manager().CanOfflineGetCoinPopupOpen(), c.opens);
        EXPECT_EQ(manager().totalMinutes, c.minutes);
    }
}

TEST_F(OfflineEarningsTest, CoinsForTheStoredMinutesCappedAtEightHours) {
    struct Case {
        int minutes;
        int offlineLevel;
        int cashBonus;  // percent points of an offline cash cannon; 0: none in the table
        int coins;
    };
    // Minutes are capped at 480 before pricing, and the product is cut to a whole coin: 479 × 2.5
    // = 1197.5 gives 1197. With the bonus, 1200 × 1.25 = 1500. Negative minutes give 0, not a
    // debt.
    const Case cases[] = {
        {600, 1, 0, 1200},                                                     // 2.5 × 480 × 1.00
        {480, 1, 0, 1200},  {479, 1, 0, 1197}, {16, 1, 0, 40}, {5, 1, 0, 12},  // 12.5 cut
        {600, 2, 15, 1500},                                                    // p = 110 + 15
        {-20, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        // The table persists between rows, so a cannon from an earlier row would otherwise still
        // be there.
        tables.characters.clear();
        if (c.cashBonus) {
            TblCharacter cash;
            cash.index = 40;
            cash.flag = 2;
            cash.reward = 2;
            tables.characters.push_back(cash);
        }
        GameInfo::configInfo.cashCannonRewarded.cashCannonOfflineReward = c.cashBonus;
        GameInfo::account.set_offlineEarnings(c.offlineLevel);
        // Stored directly, without the check, which would turn 5 minutes into 0.
        manager().totalMinutes = c.minutes;
        EXPECT_EQ(manager().GetOfflineGold(), c.coins);
    }
}

TEST_F(OfflineEarningsTest, GoldUsesTheLastCheckNotTheClockNow) {
    LastPlayedBefore(600min);
    ASSERT_TRUE(manager().CanOfflineGetCoinPopupOpen());
    // Measuring again would give 20 × 2.5 = 50; the 1200 comes from the 600 minutes already
    // stored, capped at 480.
    LastPlayedBefore(20min);
    EXPECT_EQ(manager().GetOfflineGold(), 1200);
}

TEST_F(OfflineEarningsTest, ServerTimeIncludesTheSecondsCountedSinceItArrived) {
    LastPlayedBefore(15min);
    // The source gives seconds: 60 of them lift 15 minutes to the threshold of 16.
    GameInfo::SetServerTimeElapsedSource([] { return 60.0; });
    EXPECT_TRUE(manager().CanOfflineGetCoinPopupOpen());
    EXPECT_EQ(manager().totalMinutes, 16);
}

TEST_F(OfflineEarningsTest, AResumeMeasuresFromThePauseOnce) {
    // Too short to open the popup by itself, so the 90 can only come from the pause. The second
    // check has just these 5 minutes left and stores 0.
    LastPlayedBefore(5min);
    int taken = 0;
    OfflineGetCoinManager::SetPauseReferenceSource([&]() -> std::optional<DateTime> {
        if (taken++) return std::nullopt;  // the flag is cleared by the first read
        return GameInfo::ServerTime - 90min;
    });
    EXPECT_TRUE(manager().CanOfflineGetCoinPopupOpen());
    EXPECT_EQ(manager().totalMinutes, 90);
    EXPECT_FALSE(manager().CanOfflineGetCoinPopupOpen());
    EXPECT_EQ(manager().totalMinutes, 0);
}

TEST_F(OfflineEarningsTest, OfflineLeavesTheMinutesAlone) {
    LastPlayedBefore(600min);
    manager().totalMinutes = 77;
    // Offline the check returns before it touches the field, unlike a short absence, which stores
    // 0.
    SetOffline(true);
    EXPECT_FALSE(manager().CanOfflineGetCoinPopupOpen());
    EXPECT_EQ(manager().totalMinutes, 77);
}

TEST_F(OfflineEarningsTest, UnreadableLastPlayDateCountsAsNoTimeAway) {
    for (const char* text : {"", "null", "yesterday", "2021-13-01 00:00:00"}) {
        GameInfo::account.playerInfo.lastPlayDate = text;
        manager().totalMinutes = 99;
        EXPECT_FALSE(manager().CanOfflineGetCoinPopupOpen()) << text;
        EXPECT_EQ(manager().totalMinutes, 0) << text;
    }
}

}  // namespace
