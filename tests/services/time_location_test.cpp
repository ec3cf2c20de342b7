// The time and country requests: the answers they take, every fallback, the consent region,
// and the real game-service.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "GameServiceProcess.h"
#include "ServicesFixture.h"
#include "StubServer.h"
#include "data/DateTime.h"
#include "services/Location.h"
#include "services/TimeStamp.h"
#include "services/WallClock.h"

using namespace servicestest;
using Platform::CountryResult;
using Platform::Location;
using Platform::LocationStatus;
using Platform::PSTResult;
using Platform::TimeStamp;
using Platform::TimeStampStatus;

namespace {

// 13:06:07 UTC, so the device's own reading of UTC−8 is 05:06:07 of the same day.
const DateTime kDeviceNow = Utc(2021, 3, 4, 13, 6, 7);

// Asks the time and country requests for one answer each, with the device clock pinned to
// kDeviceNow so that a fallback reading is known to the second. The Ask helpers turn the
// asynchronous calls into plain return values: they send the request, run frames until the
// callback has stored its result, and return that. Tests choose the outcome through the address
// and the stub's status and body.
class TimeLocationTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        SetDeviceClock(kDeviceNow);
    }

    PSTResult AskTime(const std::string& url) {
        // The request object and the optional its callback writes to are both locals, so the
        // helper waits for the answer before it returns. The check after the call holds for
        // fallbacks too: even an empty address is answered later, not inside GetPSTAsync.
        TimeStamp timeStamp;
        std::optional<PSTResult> answer;
        timeStamp.SetRequestURL(url).GetPSTAsync([&](const PSTResult& r) { answer = r; });
        EXPECT_FALSE(answer) << "answered inside the call";
        EXPECT_TRUE(RunUntil([&] { return answer.has_value(); }));
        return answer.value_or(PSTResult{});
    }
    CountryResult AskCountry(const std::string& url) {
        Location location;
        std::optional<CountryResult> answer;
        location.SetRequestURL(url).GetCountryAsync([&](const CountryResult& r) { answer = r; });
        EXPECT_FALSE(answer) << "answered inside the call";
        EXPECT_TRUE(RunUntil([&] { return answer.has_value(); }));
        return answer.value_or(CountryResult{});
    }
};

struct TimeCase {
    int status;
    std::string body;
    std::optional<std::string> online;  // the reading in the game's date text; none: fallback
};

TEST_F(TimeLocationTest, TimestampAnswersAndFallbacks) {
    // Fields may lack leading zeros: "2021-3-4 5:6:7" is accepted and formatted back padded.
    // Otherwise the shape is strict, down to a doubled or trailing space, and the date must exist:
    // 29 February passes in 2024 and fails in 2021. The last row has a good body, so its status
    // 500 alone causes the fallback.
    const TimeCase cases[] = {
        {200, R"({"timestamp":"2021-03-04 05:06:07"})", "2021-03-04 05:06:07"},
        {200, R"({"timestamp":"2024-02-29 23:59:59","zone":"PST"})", "2024-02-29 23:59:59"},
        {200, R"({"timestamp":"2021-3-4 5:6:7"})", "2021-03-04 05:06:07"},
        {200, R"({"timestamp":"2021-03-04T05:06:07"})", std::nullopt},
        {200, R"({"timestamp":"2021-03-04 05:06"})", std::nullopt},
        {200, R"({"timestamp":"2021-13-04 05:06:07"})", std::nullopt},
        {200, R"({"timestamp":"2021-02-29 05:06:07"})", std::nullopt},
        {200, R"({"timestamp":"2021-03-04 24:00:00"})", std::nullopt},
        {200, R"({"timestamp":"2021-03-04 05:06:07:08"})", std::nullopt},
        {200, R"({"timestamp":"2021-03-04  05:06:07"})", std::nullopt},
        {200, R"({"timestamp":"2021-03-04 05:06:07 "})", std::nullopt},
        {200, R"({"timestamp":"2021-03-04 05:06:x7"})", std::nullopt},
        {200, R"({"timestamp":"2021-03--4 05:06:07"})", std::nullopt},
        {200, R"({"timestamp":null})", std::nullopt},
        {200, R"({"time":"2021-03-04 05:06:07"})", std::nullopt},
        {200, R"({"timestamp":{"at":"2021-03-04 05:06:07"}})", std::nullopt},
        {200, R"(["2021-03-04 05:06:07"])", std::nullopt},
        {200, "2021-03-04 05:06:07", std::nullopt},
        {200, "", std::nullopt},
        {500, R"({"timestamp":"2021-03-04 05:06:07"})", std::nullopt},
    };
    StubServer stub;
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.body);
        stub.Set("/t", c.status, c.body);
        const PSTResult r = AskTime(stub.Url("/t"));
        if (c.online) {
            EXPECT_EQ(r.status, TimeStampStatus::ONLINE());
            EXPECT_EQ(DateTimeText::Format(r.dateTime), *c.online);
        } else {
            // The fallback text equals the first row's online text, so for a body holding that
            // same time only the status shows which path was taken.
            EXPECT_EQ(r.status.Value(), "Offline");
            // The device's reading of UTC−8.
            EXPECT_EQ(DateTimeText::Format(r.dateTime), "2021-03-04 05:06:07");
        }
    }
}

TEST_F(TimeLocationTest, TimeFallsBackWhenNothingAnswers) {
    // No service configured, a closed port, no HTTP client, an offline run.
    EXPECT_EQ(AskTime("").status, TimeStampStatus::OFFLINE());
    std::string deadUrl;
    {
        StubServer gone;
        // The address is copied out because it must outlive the stub; once the stub's scope ends,
        // nothing listens there.
        deadUrl = gone.Url("/t");
    }
    EXPECT_EQ(AskTime(deadUrl).status, TimeStampStatus::OFFLINE());

    // The client pointer is shared by every request, so it is put back below. The offline check
    // needs it back as well: without a client, a request count of zero would prove nothing about
    // the offline switch.
    Platform::HttpManager::SetHttpClient(nullptr);
    const PSTResult noClient = AskTime(deadUrl);
    EXPECT_EQ(noClient.status, TimeStampStatus::OFFLINE());
    // Exact equality works only because SetUp pinned the clock; both readings come from the same
    // instant.
    EXPECT_EQ(noClient.dateTime, TimeStamp::GetLocalPST().dateTime);
    Platform::HttpManager::SetHttpClient(&Platform::Http::Instance());

    StubServer stub;
    stub.Set("/t", 200, R"({"timestamp":"2021-03-04 05:06:07"})");
    SetOffline(true);
    EXPECT_EQ(AskTime(stub.Url("/t")).status, TimeStampStatus::OFFLINE());
    // The stub had a valid answer ready, so the zero shows that an offline run does not even send
    // the request.
    EXPECT_EQ(stub.RequestCount(), 0u);
}

// An address that was never set differs from an empty one: the empty string falls back to an
// offline answer, while a missing SetRequestURL call throws from the request itself and the
// callback is not run.
TEST_F(TimeLocationTest, MissingAddressIsAWiringError) {
    TimeStamp timeStamp;
    Location location;
    bool called = false;
    try {
        timeStamp.GetPSTAsync([&](const PSTResult&) { called = true; });
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Must be called \"SetRequestURL()\" before use.");
    }
    try {
        location.GetCountryAsync([&](const CountryResult&) { called = true; });
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Must be called \"SetRequestURL()\" before use.");
    }
    // Gives a wrongly queued callback the chance to arrive before the flag is checked.
    Settle();
    EXPECT_FALSE(called);
}

TEST_F(TimeLocationTest, LocalPstIsUtcMinusEightHoursAllYear) {
    // July: the Pacific coast keeps daylight time then, the service's zone does not.
    SetDeviceClock(Utc(2021, 7, 1, 3, 30, 0));
    // 03:30 UTC less eight hours is 19:30 on the day before; with daylight time it would read
    // 20:30.
    const PSTResult r = TimeStamp::GetLocalPST();
    EXPECT_EQ(r.status, TimeStampStatus::OFFLINE());
    EXPECT_EQ(DateTimeText::Format(r.dateTime), "2021-06-30 19:30:00");
}

struct CountryCase {
    int status;
    std::string body;
    std::string status_text;
    bool isEu;
    std::string country;
};

TEST_F(TimeLocationTest, CountryAnswersAndFallbacks) {
    // An online code is handed on exactly as sent, so "no" stays lower case and does not count as
    // in the region, while "NO" does. Any fallback gives "Unknown" and isEu false, even when a 503
    // carries a valid code.
    const CountryCase cases[] = {
        {200, R"({"country":"NO"})", "Online", true, "NO"},
        {200, R"({"country":"GR"})", "Online", true, "GR"},
        {200, R"({"country":"no"})", "Online", false, "no"},
        {200, R"({"country":"KR"})", "Online", false, "KR"},
        {200, R"({"country":"US","city":"x"})", "Online", false, "US"},
        {200, R"({"country":null})", "Offline", false, "Unknown"},
        {200, R"({"region":"EU"})", "Offline", false, "Unknown"},
        {200, R"({"country":["DE"]})", "Offline", false, "Unknown"},
        {200, "DE", "Offline", false, "Unknown"},
        {200, "", "Offline", false, "Unknown"},
        {503, R"({"country":"DE"})", "Offline", false, "Unknown"},
    };
    StubServer stub;
    for (const CountryCase& c : cases) {
        SCOPED_TRACE(c.body);
        stub.Set("/c", c.status, c.body);
        const CountryResult r = AskCountry(stub.Url("/c"));
        EXPECT_EQ(r.status.ToString(), c.status_text);
        EXPECT_EQ(r.isEu, c.isEu);
        EXPECT_EQ(r.countryCode, c.country);
    }
}

TEST_F(TimeLocationTest, CountryFallsBackOfflineWithoutAsking) {
    StubServer stub;
    stub.Set("/c", 200, R"({"country":"DE"})");
    SetOffline(true);
    const CountryResult r = AskCountry(stub.Url("/c"));
    EXPECT_EQ(r.status, LocationStatus::OFFLINE());
    EXPECT_EQ(r.countryCode, "Unknown");
    EXPECT_EQ(stub.RequestCount(), 0u);
    EXPECT_EQ(AskCountry("").countryCode, "Unknown");
}

// The region is wider than the European Union: GB, IS, LI and NO belong to it as well. The match
// is exact, with no trimming or change of case.
TEST(ConsentRegion, ExactlyTheThirtyOneCodes) {
    const char* inRegion[] = {"AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR",
                              "GB", "GR", "HR", "HU", "IE", "IS", "IT", "LI", "LT", "LU", "LV",
                              "MT", "NL", "NO", "PL", "PT", "RO", "SE", "SI", "SK"};
    EXPECT_EQ(std::size(inRegion), 31u);
    for (const char* code : inRegion) EXPECT_TRUE(Location::IsEU(code)) << code;
    // A sample of near misses: other names for listed countries (EL for GR, UK for GB), wrong
    // case, stray white space, and codes that are too short or too long.
    const char* outside[] = {"gr", "Gr",      "de", "EL",  "UK",  "EU",  "CH", "TR",  "US",  "KR",
                             "JP", "Unknown", "",   " DE", "DE ", "DEU", "D",  "G R", "NO\n"};
    for (const char* code : outside) EXPECT_FALSE(Location::IsEU(code)) << "'" << code << "'";
}

TEST_F(TimeLocationTest, RealServiceAnswersPacificTimeAndTheConfiguredCountry) {
    // Drops the pinned 2021 time, because the running service is compared with the device's clock.
    Platform::DeviceClock::SetNowSource(nullptr);
    GameService service("DE");
    ASSERT_NE(service.Port(), 0);

    const PSTResult time = AskTime(service.Url() + "/api/v1/time/get-timestamp");
    EXPECT_EQ(time.status, TimeStampStatus::ONLINE());
    const auto apart = time.dateTime - TimeStamp::GetLocalPST().dateTime;
    // The two readings are taken at different moments, hence the tolerance. It is still far below
    // an hour, so a service that applied daylight time would fail here.
    EXPECT_LT(std::chrono::abs(apart), std::chrono::minutes(2));

    const CountryResult country = AskCountry(service.Url() + "/api/v1/location/get-country");
    EXPECT_EQ(country.status, LocationStatus::ONLINE());
    EXPECT_TRUE(country.isEu);
    EXPECT_EQ(country.countryCode, "DE");
}

TEST(ServiceDates, Iso8601Readings) {
    // Text without a zone keeps its fields as they are, whereas a Z or an offset fixes a UTC
    // instant: 05:06:07 at -08:00 is 13:06:07 UTC.
    const auto local = WallClock::ParseIso8601("2021-03-04T05:06:07");
    ASSERT_TRUE(local);
    EXPECT_EQ(DateTimeText::Format(*local), "2021-03-04 05:06:07");
    EXPECT_EQ(WallClock::ParseIso8601("2021-03-04T05:06:07.250Z"),
              Utc(2021, 3, 4, 5, 6, 7) + std::chrono::milliseconds(250));
    EXPECT_EQ(WallClock::ParseIso8601("2021-03-04T05:06:07-08:00"), Utc(2021, 3, 4, 13, 6, 7));
    // Far beyond what DateTime holds: clamped, not wrapped.
    EXPECT_EQ(WallClock::ParseIso8601("9999-12-31T23:59:59"), DateTime::max());
    // A fraction needs digits after its point and an offset needs more than "+8"; a date without a
    // time is refused too.
    for (const char* bad : {"2021-03-04", "2021-02-30T00:00:00", "2021-03-04T05:06:07+8",
                            "2021-03-04T05:06:07.", "2021-03-04X05:06:07", "garbage"})
        EXPECT_FALSE(WallClock::ParseIso8601(bad)) << bad;
}

}  // namespace
