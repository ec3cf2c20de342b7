// Backend start-up and the auth wrapper: the dependency check's statuses, the state tracking
// that tells subscribers whose session is in force, anonymous sign-in, Google links (including
// a Google account that already belongs to another user) and their failure statuses.
#include "sdk/backend/Auth.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "sdk/backend/Messaging.h"

namespace online_test {
namespace {

using STATUS = Platform::Auth::STATUS;

// Drives start-up, sign-in and linking through the auth wrapper and pumps frames until an answer
// arrives. Record appends raises of OnStateChanged to a list, which the tests compare with the
// current user and GameInfo::account. Link turns the callback of LinkWithGoogle into a returned
// status, and the Google account it finds is chosen through an environment variable. A test starts
// the backend with StartBackend or StartSignedIn before it uses Auth, and subscribes again after
// Restart.
class OnlineAuthTest : public OnlineTest {
protected:
    // Every raise of OnStateChanged from now on.
    void Record() {
        // Raises made before this call are not in the list, so the place where a test calls Record
        // decides what its counts cover.
        Auth().OnStateChanged.Add([this](const Platform::AuthArgs& a) { raises.push_back(a); });
    }
    // With no answer the EXPECT marks the test as failed and FAULT is returned, so the caller
    // never reads an empty optional.
    STATUS Link() {
        std::optional<STATUS> status;
        Auth().LinkWithGoogle([&status](STATUS s) { status = s; });
        EXPECT_TRUE(RunUntil([&] { return status.has_value(); })) << "no link answer";
        return status.value_or(STATUS::FAULT);
    }
    // The last argument lets setenv replace an earlier value, so a test can change accounts
    // between links. The variable belongs to the process and not to the fixture.
    void UseGoogleAccount(const char* email) {
        ::setenv(sdk::identity::SignInClient::kEmailVariable, email, 1);
    }

    std::vector<Platform::AuthArgs> raises;
};

TEST_F(OnlineAuthTest, AFailedDependencyCheckReportsItsStatusAndMakesNothing) {
    for (int status = 1; status <= 7; ++status) {
        SCOPED_TRACE("status " + std::to_string(status));
        // The seed is set before Restart and StartBackend so that this start-up sees the status.
        // Each pass restarts, since the pass before has already started up once.
        UseConfigSeed(true, status);
        Restart();
        EXPECT_EQ(StartBackend(), status);
        EXPECT_EQ(Firebase().GetAuth(), nullptr);
        EXPECT_EQ(Firebase().GetDatabase(), nullptr);
        EXPECT_EQ(Firebase().GetFirebaseUser(), nullptr);
        EXPECT_EQ(Firebase().dependencyStatus, status);
    }
}

TEST_F(OnlineAuthTest, ASignedInUserIsReportedOnceAndKeptAcrossARestart) {
    ASSERT_EQ(StartBackend(), FirebaseManager::kAvailable);
    Record();
    Auth().SignInAnonymously();
    ASSERT_TRUE(RunUntil([&] { return !raises.empty(); }));
    // The wait above ends at the first raise. These frames give a second one time to show up, or a
    // duplicate would go unseen.
    Frames(3);
    ASSERT_EQ(raises.size(), 1u) << "the backend's notice and the task's answer raise once";
    EXPECT_TRUE(raises[0].IsSigIn);
    ASSERT_TRUE(raises[0].User);
    EXPECT_TRUE(raises[0].User->IsAnonymous());
    const std::string uid = raises[0].User->UserId();
    EXPECT_EQ(GameInfo::account.uid, uid);
    EXPECT_EQ(Firebase().GetFirebaseUser(), raises[0].User);

    Restart();
    // Cleared after Restart, so anything raised while closing is dropped and raises[0] below
    // belongs to the new run.
    raises.clear();
    ASSERT_EQ(StartBackend(), FirebaseManager::kAvailable);
    Record();
    // Asked before SignInAnonymously, so the signed-in state can only come from the stored
    // session.
    ASSERT_TRUE(Auth().CheckedAuthState()) << "the session was restored from the device";
    Auth().SignInAnonymously();
    // No frame runs between the call and this check: the raise has to happen inside
    // SignInAnonymously itself.
    ASSERT_EQ(raises.size(), 1u) << "an existing user is reported at once, without a request";
    EXPECT_TRUE(raises[0].IsSigIn);
    EXPECT_EQ(raises[0].User->UserId(), uid);
    Frames(3);
    EXPECT_EQ(raises.size(), 1u);

    Auth().SignOut();
    // The sign-in raise is still in the list, so the sign-out is the second entry, raises[1].
    ASSERT_TRUE(RunUntil([&] { return raises.size() == 2; }));
    EXPECT_FALSE(raises[1].IsSigIn);
    EXPECT_EQ(raises[1].User, nullptr);
    EXPECT_FALSE(Auth().CheckedAuthState());
}

TEST_F(OnlineAuthTest, AnAnonymousSignInWithoutNetworkRaisesTheFault) {
    // The setting goes in before Restart so that the backend already starts without a network.
    SetRunSettings(true);
    Restart();
    ASSERT_EQ(StartBackend(), FirebaseManager::kAvailable);
    std::vector<sdk::backend::TaskError> faults;
    Auth().OnSignInAnonymouslyFault.Add(
        [&](const sdk::backend::TaskError& e) { faults.push_back(e); });
    LogCapture log;
    Auth().SignInAnonymously();
    ASSERT_TRUE(RunUntil([&] { return !faults.empty(); }));
    EXPECT_EQ(faults[0].code, static_cast<int>(sdk::backend::AuthError::NetworkRequestFailed));
    EXPECT_TRUE(log.Contains("[Auth] SignInAnonymously encountered an error"));
    EXPECT_EQ(Auth().CurrentUser(), nullptr);
}

TEST_F(OnlineAuthTest, LinkingWithGoogleKeepsTheUserOrSignsInAsTheOwner) {
    // The Google account x@example.com belongs to a first user.
    const std::string owner = StartSignedIn();
    UseGoogleAccount("x@example.com");
    ASSERT_EQ(Link(), STATUS::SUCCESS);
    EXPECT_EQ(Auth().CurrentUser()->UserId(), owner) << "a first link keeps the user";
    EXPECT_FALSE(Auth().CurrentUser()->IsAnonymous());
    EXPECT_EQ(Auth().CurrentUser()->Email(), "x@example.com");
    EXPECT_EQ(Auth().UserIdBeforeLink(), owner);

    // Another anonymous user on this device links the same Google account: the backend
    // refuses with "already in use" and the game signs in as the owner.
    Auth().SignOut();
    // SignOut takes effect over later frames. SignInAnonymously with a user still present would
    // report that user instead of making a new one, and newcomer would equal owner.
    RunUntil([&] { return Auth().CurrentUser() == nullptr; });
    Auth().SignInAnonymously();
    ASSERT_TRUE(RunUntil([&] { return Auth().CurrentUser() != nullptr; }));
    const std::string newcomer = Auth().CurrentUser()->UserId();
    ASSERT_NE(newcomer, owner);
    // Recorded only now, so the sign-out and the newcomer's sign-in are not counted and the single
    // raise below is the change to the owner.
    Record();
    ASSERT_EQ(Link(), STATUS::SUCCESS);
    EXPECT_EQ(Auth().CurrentUser()->UserId(), owner);
    // Holds the user who was signed in when the link began: the owner after the first link, the
    // newcomer after this one, although the current user has changed.
    EXPECT_EQ(Auth().UserIdBeforeLink(), newcomer);
    ASSERT_EQ(raises.size(), 1u);
    EXPECT_TRUE(raises[0].IsSigIn);
    EXPECT_EQ(raises[0].User->UserId(), owner);
    EXPECT_EQ(GameInfo::account.uid, owner) << "the account follows the signed-in user";
}

TEST_F(OnlineAuthTest, LinkFailuresComeBackAsStatuses) {
    StartSignedIn();
    ::unsetenv(sdk::identity::SignInClient::kEmailVariable);
    EXPECT_EQ(Link(), STATUS::GOOGLE_SIGN_CANCEL) << "a headless run without an account cancels";
    UseGoogleAccount("not an address");
    EXPECT_EQ(Link(), STATUS::GOOGLE_SIGN_FAULT);

    // A forged token is refused by the backend with neither 10 nor 15.
    std::optional<STATUS> status;
    // Hands a credential straight to the linking step, so this failure comes from the backend and
    // not from the Google sign-in, as the two above do.
    Auth().LinkAuthProviderCredentials(sdk::backend::IdentityAuthProvider::GetCredential("forged"),
                                       [&](STATUS s) { status = s; });
    ASSERT_TRUE(RunUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, STATUS::LINK_FAULT);

    // Without the reset the wait below would end at once on the LINK_FAULT left by the previous
    // call.
    status.reset();
    Auth().SignInCredentials(sdk::backend::IdentityAuthProvider::GetCredential("forged"),
                             [&](STATUS s) { status = s; });
    ASSERT_TRUE(RunUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, STATUS::CREDENTIAL_FAULT);
}

TEST_F(OnlineAuthTest, EmailSignInMovesTheAccountToThatUser) {
    StartSignedIn();
    Auth().CreateUserId("mail@example.com", "secret-pw");  // signed in: does nothing
    Auth().SignOut();
    // CreateUserId does nothing while a user is signed in, so the sign-out must be complete before
    // the next call or no account would be made.
    RunUntil([&] { return Auth().CurrentUser() == nullptr; });
    Auth().CreateUserId("mail@example.com", "secret-pw");
    ASSERT_TRUE(RunUntil([&] { return Auth().CurrentUser() != nullptr; }));
    const std::string made = Auth().CurrentUser()->UserId();
    Auth().SignOut();
    RunUntil([&] { return Auth().CurrentUser() == nullptr; });

    std::vector<sdk::backend::TaskError> faults;
    Auth().OnSignInEmailAndPasswordFault.Add(
        [&](const sdk::backend::TaskError& e) { faults.push_back(e); });
    LogCapture log;
    Auth().SignInWithEmailAndPassword("mail@example.com", "wrong-pw");
    ASSERT_TRUE(RunUntil([&] { return !faults.empty(); }));
    EXPECT_EQ(faults[0].code, static_cast<int>(sdk::backend::AuthError::WrongPassword));
    EXPECT_FALSE(log.Contains("wrong-pw")) << "the password is never logged";

    // The failed attempt has already answered and nobody is signed in, so the user that appears
    // below comes from this call.
    Auth().SignInWithEmailAndPassword("mail@example.com", "secret-pw");
    ASSERT_TRUE(RunUntil([&] { return Auth().CurrentUser() != nullptr; }));
    EXPECT_EQ(Auth().CurrentUser()->UserId(), made);
    EXPECT_EQ(GameInfo::account.uid, made);
    EXPECT_EQ(GameInfo::account.email, "mail@example.com");
}

TEST_F(OnlineAuthTest, PushHandlersLogWithoutTheToken) {
    LogCapture log;
    FirebaseManager::InitlizePushNotification();  // before the backend exists, as at start
    ASSERT_EQ(StartBackend(), FirebaseManager::kAvailable);
    std::string token;
    Firebase().GetApp()->GetMessaging().GetTokenAsync().ContinueWith(
        [&token](const sdk::backend::Task<std::string>& t) { token = t.Result(); });
    // Waits for both: the token, which the last check searches for, and the log line, so that its
    // absence is checked after the handler has logged.
    ASSERT_TRUE(RunUntil([&] { return !token.empty() && log.Contains("registration token"); }));
    EXPECT_TRUE(log.Contains("[FirebaseManager] Received a registration token"));
    EXPECT_FALSE(log.Contains(token)) << "the token addresses the device and is not logged";
}

}  // namespace
}  // namespace online_test
