// The game's clock: how an update tags its reading, and how the reading follows the device
// clock (ahead of, level with or behind the service's answer).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ServicesFixture.h"
#include "StubServer.h"
#include "services/Kel_TimeStampManager.h"
#include "services/TimeStamp.h"
#include "services/WallClock.h"

using namespace servicestest;
using namespace std::chrono_literals;

namespace {

// Points the shared TimeStamp at a stub that gives one fixed reading and keeps the same reading in
// `answer`, so tests can place the device clock relative to it. Update runs one whole request,
// after which GetCurrentTime weighs the stored record against the device clock.
class TimeManagerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        stub.Set("/t", 200, R"({"timestamp":"2021-03-04 05:06:07"})");
        Platform::TimeStamp::Instance().SetRequestURL(stub.Url("/t"));
        answer = *WallClock::FromLocalFields(2021, 3, 4, 5, 6, 7);
    }

    // Runs an update to its completion; the number of completions.
    int Update() {
        int completions = 0;
        manager().TryUpdatingServerTime([&] { ++completions; });
        RunUntil([&] { return completions > 0; });
        // Runs on after the first completion so that a second one would be counted; callers expect
        // exactly 1.
        Settle();
        return completions;
    }
    Kel_TimeStampManager& manager() { return *Kel_TimeStampManager::Instance(); }

    StubServer stub;
    DateTime answer{};
};

TEST_F(TimeManagerTest, FirstReadingKeepsOnlineOnlyWhenTheDeviceIsNotBehind) {
    struct Case {
        std::chrono::seconds deviceAhead;
        const char* tag;
    };
    // The boundary is inclusive: a device at 05:06:07, level with the answer, stays Online, and at
    // 05:06:06 it is Offline. Each round updates anew, so no earlier record affects it.
    const Case cases[] = {{10min, "Online"}, {0s, "Online"}, {-1s, "Offline"}, {-1h, "Offline"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceAhead.count());
        SetDeviceClock(answer + c.deviceAhead);
        ASSERT_EQ(Update(), 1);
        const auto now = manager().GetCurrentTime();
        EXPECT_EQ(now->dateTypeCode, c.tag);
        EXPECT_EQ(now->dateTime, answer + c.deviceAhead) << "the reading is the device time";
    }
}

TEST_F(TimeManagerTest, ReadingFollowsTheDeviceClockUntilItIsSetBack) {
    SetDeviceClock(answer + 5min);
    ASSERT_EQ(Update(), 1);
    EXPECT_EQ(manager().GetCurrentTime()->dateTypeCode, "Online");

    SetDeviceClock(answer + 2h);
    const auto later = manager().GetCurrentTime();
    EXPECT_EQ(later->dateTypeCode, "Online");
    EXPECT_EQ(later->dateTime, answer + 2h);
    EXPECT_EQ(manager().GetCurrentTime(), later) << "the manager's own record";

    // Still an hour ahead of the service's answer, but the last reading moved the record to two
    // hours ahead, and that is what the clock is compared with.
    SetDeviceClock(answer + 1h);  // set back behind the record
    const auto back = manager().GetCurrentTime();
    EXPECT_EQ(back->dateTypeCode, "Offline");
    EXPECT_EQ(back->dateTime, answer + 1h);
    SetDeviceClock(answer + 3h);
    // Moving the clock forward again does not bring Online back.
    EXPECT_EQ(manager().GetCurrentTime()->dateTypeCode, "Offline");
}

TEST_F(TimeManagerTest, UpdateDropsTheRecordAndCompletesOnALaterFrame) {
    SetDeviceClock(answer + 1min);
    ASSERT_EQ(Update(), 1);
    int completions = 0;
    manager().TryUpdatingServerTime([&] { ++completions; });
    // The old record goes as soon as the update starts, before any answer is in.
    EXPECT_EQ(manager().kel_DateTime, nullptr);
    EXPECT_EQ(completions, 0);
    RunUntil([&] { return completions > 0; });
    Settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(stub.RequestCount(), 2u);
}

TEST_F(TimeManagerTest, WithoutNetworkTheReadingIsTheDeviceTimeOfflineAtOnce) {
    SetOffline(true);
    SetDeviceClock(answer + 9h);
    int completions = 0;
    manager().TryUpdatingServerTime([&] { ++completions; });
    // Unlike the network path, this one completes inside the call, so callers must cope with both.
    EXPECT_EQ(completions, 1);
    ASSERT_NE(manager().kel_DateTime, nullptr);
    EXPECT_EQ(manager().kel_DateTime->dateTypeCode, "Offline");
    EXPECT_EQ(manager().kel_DateTime->dateTime, answer + 9h);
    Settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(stub.RequestCount(), 0u);
}

TEST_F(TimeManagerTest, FailedRequestStillTagsTheFallbackOnline) {
    {
        StubServer gone;
        Platform::TimeStamp::Instance().SetRequestURL(gone.Url("/t"));
    }
    // Device at 13:06:07 UTC: its own UTC−8 reading is the answer's reading.
    SetDeviceClock(Utc(2021, 3, 4, 13, 6, 7));
    ASSERT_EQ(Update(), 1);
    ASSERT_NE(manager().kel_DateTime, nullptr);
    // The request's own status is Offline here, yet the record is tagged Online. The test reads
    // kel_DateTime directly because GetCurrentTime would report the device time in place of the
    // stored reading.
    EXPECT_EQ(manager().kel_DateTime->dateTypeCode, "Online");
    EXPECT_EQ(manager().kel_DateTime->dateTime, answer);
}

TEST_F(TimeManagerTest, MissingAddressIsLoggedAndTheGameGoesOnOffline) {
    Platform::TimeStamp unset;
    // Swaps in a TimeStamp that has no address. The configured one returns straight after the
    // call, before any check can end the test.
    std::swap(Platform::TimeStamp::Instance(), unset);
    SetDeviceClock(answer);
    int completions = 0;
    manager().TryUpdatingServerTime([&] { ++completions; });
    std::swap(Platform::TimeStamp::Instance(), unset);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(manager().kel_DateTime, nullptr);
    EXPECT_TRUE(Logged("Must be called \"SetRequestURL()\" before use."));
    EXPECT_EQ(manager().GetCurrentTime()->dateTypeCode, "Offline");
}

TEST_F(TimeManagerTest, WithoutAnUpdateTheReadingIsOffline) {
    SetDeviceClock(answer);
    const auto now = manager().GetCurrentTime();
    ASSERT_NE(now, nullptr);
    // The clock is level with the answer, which would read Online after an update; without a
    // record it is Offline.
    EXPECT_EQ(now->dateTypeCode, "Offline");
    EXPECT_EQ(now->dateTime, answer);
}

}  // namespace
