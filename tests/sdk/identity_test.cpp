#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "StandinFixture.h"
#include "sdk/backend/IdToken.h"
#include "sdk/identity/EmailAddress.h"
#include "sdk/identity/SignInClient.h"

namespace {

using sdk::identity::SignInClient;
using sdk::identity::SignInResult;
using sdk::identity::SignInSettings;
using sdk::identity::SignInStatus;

struct EmailCase {
    const char* email;
    bool valid;
};

TEST(EmailAddress, AcceptsPlainAddressesOnly) {
    const EmailCase cases[] = {
        {"ann@example.com", true},
        {"first.last+tag@mail.example.co.uk", true},
        {"o'neil_99@sub-domain.example.org", true},
        {"", false},
        {"ann", false},
        {"@example.com", false},
        {"ann@", false},
        {"ann@@example.com", false},
        {"ann@bob@example.com", false},
        {".ann@example.com", false},
        {"ann.@example.com", false},
        {"an..n@example.com", false},
        {"ann@localhost", false},
        {"ann@example.c", false},
        {"ann@example.c0m", false},
        {"ann@-example.com", false},
        {"ann@example-.com", false},
        {"ann@exa_mple.com", false},
        {"ann@example..com", false},
        {"ann smith@example.com", false},
        {"\"ann\"@example.com", false},
        {"ann@[127.0.0.1]", false},
        {"änn@example.com", false},
    };
    for (const EmailCase& c : cases)
        EXPECT_EQ(sdk::identity::IsValidEmail(c.email), c.valid) << c.email;

    const std::string longLocal(65, 'a');
    EXPECT_FALSE(sdk::identity::IsValidEmail(longLocal + "@example.com"));
    EXPECT_TRUE(sdk::identity::IsValidEmail(longLocal.substr(1) + "@example.com"));
    EXPECT_EQ(sdk::identity::NormalizeEmail("  Ann@Example.COM\n"), "ann@example.com");
}

class SignInTest : public standintest::StandinTest {
protected:
    // Waits for the answer, checking that it never comes inside the call.
    SignInResult Answer(const std::function<void(SignInClient::Callback)>& call) {
        std::optional<SignInResult> result;
        call([&](const SignInResult& r) { result = r; });
        EXPECT_FALSE(result.has_value()) << "answered inside the call";
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
        return result.value_or(SignInResult{});
    }
    SignInResult SignIn(SignInClient& client) {
        return Answer([&](SignInClient::Callback cb) { client.SignIn(std::move(cb)); });
    }
    SignInResult Silent(SignInClient& client) {
        return Answer([&](SignInClient::Callback cb) { client.SignInSilently(std::move(cb)); });
    }
    SignInSettings Headless(std::string email) {
        SignInSettings s;
        s.dataDir = dataDir;
        s.picker = sdk::ScreenMode::Headless;
        s.accountEmail = std::move(email);
        return s;
    }
};

TEST_F(SignInTest, HeadlessSignInGivesAVerifiableTokenWithAStableSubject) {
    SignInClient client(Headless(" Ann@Example.com "));
    SignInResult first = SignIn(client);
    ASSERT_EQ(first.status, SignInStatus::Success) << first.message;
    EXPECT_EQ(first.email, "ann@example.com");
    EXPECT_TRUE(client.IsSignedIn());
    EXPECT_EQ(client.CurrentEmail(), "ann@example.com");
    EXPECT_EQ(client.CurrentIdToken(), first.idToken);

    std::string why;
    auto claims = sdk::backend::VerifyIdToken(dataDir, first.idToken, &why);
    ASSERT_TRUE(claims) << why;
    EXPECT_EQ(claims->iss, "identity-standin");
    EXPECT_EQ(claims->email, "ann@example.com");
    EXPECT_EQ(claims->sub, first.accountId);
    EXPECT_EQ(claims->exp - claims->iat, 3600);
    EXPECT_EQ(std::filesystem::status(dataDir + "/backend/identity.key").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The subject depends on the address alone: same in another data folder with its own key,
    // different for another address.
    const std::string otherDir = dataDir + "/elsewhere";
    std::filesystem::create_directories(otherDir);
    SignInSettings other = Headless("ann@example.com");
    other.dataDir = otherDir;
    SignInClient elsewhere(other);
    SignInResult again = SignIn(elsewhere);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.accountId, first.accountId);
    EXPECT_FALSE(sdk::backend::VerifyIdToken(dataDir, again.idToken, nullptr))
        << "a token from another data folder's key must not verify here";
    EXPECT_NE(sdk::identity::AccountIdForEmail("bob@example.com"), first.accountId);

    ASSERT_EQ(TraceOf("signin").size(), 2u);
    EXPECT_EQ(TraceOf("signin")[0]["status"], "success");
}

TEST_F(SignInTest, HeadlessWithoutAnAccountCancelsAndAnInvalidOneIsRefused) {
    struct Case {
        const char* configured;
        const char* environment;  // null: unset
        SignInStatus expected;
    };
    const Case cases[] = {
        {"", nullptr, SignInStatus::Canceled},
        {"   ", nullptr, SignInStatus::Canceled},
        {"not-an-address", nullptr, SignInStatus::InvalidEmail},
        {"ann@example", nullptr, SignInStatus::InvalidEmail},
        {"", "eve@example.net", SignInStatus::Success},
        {"", "eve@", SignInStatus::InvalidEmail},
        {"ann@example.com", "eve@", SignInStatus::Success},  // the setting comes first
    };
    for (const Case& c : cases) {
        if (c.environment)
            ::setenv(SignInClient::kEmailVariable, c.environment, 1);
        else
            ::unsetenv(SignInClient::kEmailVariable);
        SignInClient client(Headless(c.configured));
        SignInResult r = SignIn(client);
        EXPECT_EQ(r.status, c.expected)
            << c.configured << " / " << (c.environment ? c.environment : "-");
        EXPECT_EQ(client.IsSignedIn(), c.expected == SignInStatus::Success);
        EXPECT_EQ(r.idToken.empty(), c.expected != SignInStatus::Success);
    }
    ::unsetenv(SignInClient::kEmailVariable);
}

TEST_F(SignInTest, SilentSignInReturnsTheLastAccountAfterARestartUntilSignOut) {
    {
        SignInClient client(Headless(""));
        EXPECT_EQ(Silent(client).status, SignInStatus::SignInRequired);
    }
    {
        SignInClient client(Headless("ann@example.com"));
        ASSERT_TRUE(SignIn(client).ok());
    }
    MakeEngine();
    {
        SignInClient client(Headless(""));
        EXPECT_FALSE(client.IsSignedIn()) << "a new process starts signed out";
        SignInResult r = Silent(client);
        ASSERT_EQ(r.status, SignInStatus::Success);
        EXPECT_EQ(r.email, "ann@example.com");
        EXPECT_TRUE(sdk::backend::VerifyIdToken(dataDir, r.idToken, nullptr));
        EXPECT_EQ(r.accountId, sdk::identity::AccountIdForEmail("ann@example.com"));
        client.SignOut();
        EXPECT_FALSE(client.IsSignedIn());
        EXPECT_TRUE(client.CurrentIdToken().empty());
    }
    MakeEngine();
    SignInClient client(Headless(""));
    EXPECT_EQ(Silent(client).status, SignInStatus::SignInRequired);
    EXPECT_FALSE(client.RememberedEmail());
}

TEST_F(SignInTest, OverlappingCallsAndUnusableDataFoldersFail) {
    SignInClient client(Headless("ann@example.com"));
    std::optional<SignInResult> first, second;
    client.SignIn([&](const SignInResult& r) { first = r; });
    client.SignInSilently([&](const SignInResult& r) { second = r; });
    ASSERT_TRUE(RunUntil([&] { return first && second; }));
    EXPECT_TRUE(first->ok());
    EXPECT_EQ(second->status, SignInStatus::InProgress);

    // A data folder that is a file can hold no key: no token, and nobody signed in.
    const std::string file = dataDir + "/not-a-folder";
    std::ofstream(file) << "x";
    SignInSettings broken = Headless("ann@example.com");
    broken.dataDir = file;
    SignInClient failing(broken);
    EXPECT_EQ(SignIn(failing).status, SignInStatus::Failed);
    EXPECT_FALSE(failing.IsSignedIn());

    // A damaged remembered account reads as none.
    std::ofstream(dataDir + "/identity/account.json", std::ios::trunc) << "{\"email\":";
    SignInClient fresh(Headless(""));
    EXPECT_EQ(Silent(fresh).status, SignInStatus::SignInRequired);
}

TEST_F(SignInTest, AnswersForADestroyedClientAreDropped) {
    bool called = false;
    {
        SignInClient client(Headless("ann@example.com"));
        client.SignIn([&](const SignInResult&) { called = true; });
    }
    engine->RunFrames(3);
    EXPECT_FALSE(called);
}

}  // namespace
