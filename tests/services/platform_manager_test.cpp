// What the first manager wires at creation, and the start-up questions it makes possible:
// the country and the server time, online, offline and with no service configured.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GameServiceProcess.h"
#include "ServicesFixture.h"
#include "services/InBox.h"
#include "services/Kel_TimeStampManager.h"
#include "services/Location.h"
#include "services/PlatformManager.h"
#include "services/TimeStamp.h"

using namespace servicestest;

namespace {

// Checks the wiring done when PlatformManager is created and the country and time requests that
// depend on it. Creation takes the configured service address, installs the HTTP client, and gives
// the time, location and inbox services their request addresses, calling two hooks on the way. The
// service address and the hooks therefore have to be set before CreateInstance. Later requests
// answer through callbacks while frames run, and the time update leaves its result in a record on
// Kel_TimeStampManager.
class PlatformManagerTest : public ServicesTest {
protected:
    void TearDown() override {
        // The hooks are stored statically and capture locals of the test body, which are gone by
        // now.
        PlatformManager::SetHooks({});
        ServicesTest::TearDown();
    }

    // The start-up chain's first two questions: country, then time.
    struct StartAnswers {
        Platform::CountryResult country;
        std::shared_ptr<Kel_DateTime> time;  // the record the update left
    };
    // Asks for the time only after the country has arrived. An empty result means that one of the
    // two callbacks never came, which the calling test then asserts on.
    std::optional<StartAnswers> AskAtStart() {
        std::optional<StartAnswers> answers;
        std::optional<Platform::CountryResult> country;
        Platform::Location::Instance().GetCountryAsync(
            [&](const Platform::CountryResult& r) { country = r; });
        if (!RunUntil([&] { return country.has_value(); })) return answers;
        bool timeDone = false;
        Kel_TimeStampManager::Instance()->TryUpdatingServerTime([&] { timeDone = true; });
        if (!RunUntil([&] { return timeDone; })) return answers;
        // Read only after the callback, when the update has left its record.
        answers = StartAnswers{*country, Kel_TimeStampManager::Instance()->kel_DateTime};
        return answers;
    }
};

TEST_F(PlatformManagerTest, CreationWiresTheServicesInOrder) {
    // The trailing slash is dropped when the addresses are built: the expected base below has
    // none, so no double slash appears before /api.
    SetServiceUrl("http://127.0.0.1:4321/");
    // Emptied so that the first hook can tell from GetHttp's exception whether creation has
    // already installed a client.
    Platform::HttpManager::SetHttpClient(nullptr);
    // A value creation must overwrite; "app/inbox" below shows that it does.
    Platform::InBox::Instance().SetBasePath("elsewhere");
    std::vector<std::string> steps;
    PlatformManager::SetHooks({
        [&] {
            bool hasClient = true;
            try {
                Platform::HttpManager::GetHttp();
            } catch (const std::logic_error&) {
                hasClient = false;
            }
            steps.push_back(hasClient ? "attribution after http" : "attribution");
        },
        [&] {
            // A request address already in place means the time service was set up before this
            // hook ran.
            steps.push_back(Platform::TimeStamp::Instance().RequestURL() ? "push" : "push early");
        },
    });
    PlatformManager::CreateInstance();

    // The plain "attribution" means that the first hook ran while no client was set, and "push"
    // that the second ran after the time address was known.
    EXPECT_EQ(steps, (std::vector<std::string>{"attribution", "push"}));
    // Compares addresses: the active client is the shared Http instance itself.
    EXPECT_EQ(&Platform::HttpManager::GetHttp(), &Platform::Http::Instance());
    const std::string base = "http://127.0.0.1:4321";
    EXPECT_EQ(Platform::TimeStamp::Instance().RequestURL(), base + "/api/v1/time/get-timestamp");
    EXPECT_EQ(Platform::Location::Instance().RequestURL(), base + "/api/v1/location/get-country");
    const Platform::InBox& inbox = Platform::InBox::Instance();
    EXPECT_EQ(inbox.AllUserInBoxURL(), base + "/api/v1/inbox/get-all-users-inbox");
    EXPECT_EQ(inbox.AllUsersInBoxConsumeURL(), base + "/api/v1/inbox/consume-all-users-post");
    EXPECT_EQ(inbox.UserInBoxURL(), base + "/api/v1/inbox/get-user-inbox");
    EXPECT_EQ(inbox.UserInBoxConsumeURL(), base + "/api/v1/inbox/consume-user-post");
    EXPECT_EQ(inbox.BasePath(), "app/inbox");
    EXPECT_TRUE(PlatformManager::Instance()->IsDontDestroyOnLoad());
}

TEST_F(PlatformManagerTest, StartUpAgainstTheRealService) {
    GameService service("KR");
    ASSERT_NE(service.Port(), 0);
    // Must come before creation, which builds the request addresses from it.
    SetServiceUrl(service.Url());
    PlatformManager::CreateInstance();
    const auto answers = AskAtStart();
    ASSERT_TRUE(answers);
    EXPECT_EQ(answers->country.status, Platform::LocationStatus::ONLINE());
    EXPECT_EQ(answers->country.countryCode, "KR");
    EXPECT_FALSE(answers->country.isEu);
    // The update's own record; whether the first reading keeps "Online" depends on the
    // machine's zone against UTC−8.
    ASSERT_NE(answers->time, nullptr);
    EXPECT_EQ(answers->time->dateTypeCode, "Online");
}

TEST_F(PlatformManagerTest, StartUpFallsBackOfflineAndWithoutAService) {
    struct Case {
        bool offline;
        const char* serviceUrl;
        const char* timeTag;  // of the update's record
    };
    // No service configured: the request fails, the fallback is still tagged "Online".
    const Case cases[] = {{true, "http://127.0.0.1:9", "Offline"}, {false, "", "Online"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serviceUrl);
        SetOffline(c.offline);
        SetServiceUrl(c.serviceUrl);
        // Repeats these two steps for each row, because addresses set up earlier do not follow a
        // later change of the service address.
        PlatformManager::Instance()->InitlizeLocation();
        PlatformManager::Instance()->InitlizeTimeStamp();
        std::optional<Platform::CountryResult> country;
        Platform::Location::Instance().GetCountryAsync(
            [&](const Platform::CountryResult& r) { country = r; });
        ASSERT_TRUE(RunUntil([&] { return country.has_value(); }));
        // A failed request still answers, with "Unknown" and not EU, so the start-up can go on.
        // The consent rule lists "Unknown" among the codes that open its popup.
        EXPECT_EQ(country->countryCode, "Unknown");
        EXPECT_FALSE(country->isEu);
        bool timeDone = false;
        Kel_TimeStampManager::Instance()->TryUpdatingServerTime([&] { timeDone = true; });
        // The callback comes even when no time could be fetched; waiting for it is what keeps the
        // record below from being read too early.
        ASSERT_TRUE(RunUntil([&] { return timeDone; }));
        ASSERT_NE(Kel_TimeStampManager::Instance()->kel_DateTime, nullptr);
        EXPECT_EQ(Kel_TimeStampManager::Instance()->kel_DateTime->dateTypeCode, c.timeTag);
    }
}

}  // namespace
