/*
 * Runs the backend's account calls against a server store in a temporary folder: sign-in, linking,
 * sign-out, their failures and the renewal of access tokens. A typical test issues a call, runs
 * simulated frames until its task has an answer, then checks the task, the current user and the
 * notices that listeners got. Calling Start() again drops the backend and opens a new one on the
 * same folder, so a user found afterwards was read back from disk. The token test edits the
 * device's stored tokens directly, to reach an expiry without waiting for it.
 */
#include "BackendFixture.h"
#include "backend/core/Crypto.h"
#include "sdk/backend/DeviceStore.h"
#include "sdk/backend/IdToken.h"

namespace backend_test {
namespace {

class AuthTest : public BackendTest {
protected:
    // The base comes first because it makes the engine whose frames answer the tasks. Start() then
    // creates the backend, without which auth() would dereference a null pointer.
    void SetUp() override {
        BackendTest::SetUp();
        Start();
    }
    // Records the user each state notice saw, with the frame it came in.
    struct Notices {
        std::vector<std::string> uids;  // "" for signed out
        std::vector<std::uint64_t> frames;
    };
    // The listener keeps the raw pointer, so notices must outlive any frame that can still call
    // it. It is added to the current backend's Auth, and a test that calls Start() again needs a
    // new Watch for the new backend.
    ListenerId Watch(Notices* notices) {
        return auth().AddStateChangedListener([this, notices](Auth& a) {
            notices->uids.push_back(a.CurrentUser() ? a.CurrentUser()->UserId() : "");
            notices->frames.push_back(engine->GetTime().frameCount);
        });
    }
    // The provider account is told by sub alone: two calls with the same sub stand for the same
    // account, even when one leaves out the email. A negative ttl makes a token that has already
    // expired.
    Credential Token(const std::string& sub, const std::string& email = "",
                     std::int64_t ttl = 600) {
        return IdentityAuthProvider::GetCredential(IssueIdToken(dir.path(), sub, email, ttl));
    }
    // Awaits a call that is expected to fail and returns its code as int, so tests can compare it
    // with an AuthError or with a plain number. A call that succeeds is reported here as well as
    // by the caller's comparison.
    template <class T>
    int ErrorOf(const Task<T>& task) {
        Task<T> done = Await(task);
        EXPECT_TRUE(done.IsFaulted());
        return done.ErrorCode();
    }
};

TEST_F(AuthTest, AnonymousSignInAnswersLaterAndPersistsAcrossRestart) {
    Notices notices;
    Watch(&notices);
    const std::uint64_t callFrame = engine->GetTime().frameCount;
    auto task = auth().SignInAnonymouslyAsync();
    // Nothing may happen inside the call itself: no answer, no notice and no current user until a
    // frame has run.
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_TRUE(notices.uids.empty());
    EXPECT_EQ(auth().CurrentUser(), nullptr);

    // Await takes its task by value, yet the original is checked next: copies of a task share one
    // outcome.
    Await(task);
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    const UserPtr user = task.Result();
    ASSERT_TRUE(user);
    EXPECT_FALSE(user->UserId().empty());
    EXPECT_TRUE(user->IsAnonymous());
    EXPECT_TRUE(user->Email().empty());
    EXPECT_EQ(auth().CurrentUser(), user);
    // An ASSERT, because the next line reads frames[0], which exists only if a notice came.
    ASSERT_EQ(notices.uids, std::vector<std::string>{user->UserId()});
    EXPECT_GT(notices.frames[0], callFrame);

    // Signing in anonymously again keeps the same user.
    EXPECT_EQ(Await(auth().SignInAnonymouslyAsync()).Result(), user);

    // A restart, online or offline, finds the user signed in without any request.
    for (bool reachable : {true, false}) {
        // No frame runs between the start and the checks, so the user can't come from an answered
        // request. The ids are compared and not the pointers, since the backend that gave out the
        // first user is gone.
        Start(reachable);
        ASSERT_TRUE(auth().CurrentUser());
        EXPECT_EQ(auth().CurrentUser()->UserId(), user->UserId());
        EXPECT_TRUE(auth().CurrentUser()->IsAnonymous());
    }
}

TEST_F(AuthTest, SignOutIsImmediateAndNoticedNextFrameAndLastsAcrossRestart) {
    const std::string uid = SignInAnonymously();
    Notices first, second;
    Watch(&first);
    // The second listener is removed before the sign-out and must stay silent, while the first
    // shows that a notice was given at all.
    const ListenerId removed = Watch(&second);
    auth().RemoveStateChangedListener(removed);
    auth().RemoveStateChangedListener(removed);  // a second removal does nothing

    auth().SignOut();
    EXPECT_EQ(auth().CurrentUser(), nullptr);
    EXPECT_TRUE(first.uids.empty());
    Frames(1);
    EXPECT_EQ(first.uids, std::vector<std::string>{""});
    EXPECT_TRUE(second.uids.empty());

    auth().SignOut();  // nothing to sign out: no notice
    // Two frames leave room for a late notice, so a size still at 1 means that none was sent.
    Frames(2);
    EXPECT_EQ(first.uids.size(), 1u);

    Start();
    EXPECT_EQ(auth().CurrentUser(), nullptr);
    // A new anonymous sign-in is a new user.
    EXPECT_NE(SignInAnonymously(), uid);
}

TEST_F(AuthTest, EmailAccountsKeepOnlyAHashAndTellFailuresApart) {
    const std::string password = "correct horse 42";
    auto created = Await(auth().CreateUserWithEmailAndPasswordAsync("Ann@Example.com", password));
    ASSERT_TRUE(created.IsCompletedSuccessfully()) << created.Error().message;
    const std::string uid = created.Result()->UserId();
    // The address is stored in lower case, which is why the sign-in and the duplicate check
    // further down can spell it ANN.
    EXPECT_EQ(created.Result()->Email(), "ann@example.com");
    EXPECT_FALSE(created.Result()->IsAnonymous());
    EXPECT_EQ(auth().CurrentUser()->UserId(), uid);

    Start();  // close the databases so every byte is in the files
    // A -wal file that no longer exists after the databases were closed reads as an empty string
    // and passes.
    for (const char* file : {"server.db", "server.db-wal", "device.db", "device.db-wal"}) {
        const std::string bytes = ReadFile(dir.path().string() + "/backend/" + file);
        EXPECT_EQ(bytes.find(password), std::string::npos) << file;
    }
    // The hash must be present, so the search for the password above can't pass merely because the
    // account was never written.
    EXPECT_NE(ReadFile(dir.path().string() + "/backend/server.db").find("$argon2id$"),
              std::string::npos);

    auth().SignOut();
    struct Case {
        const char* email;
        const char* password;
        AuthError error;
    };
    // Bob is tried with Ann's password to show that the address is looked up first. An empty
    // password counts as a wrong one, and a malformed address is told apart from an unknown one.
    for (const Case& c : std::vector<Case>{
             {"ann@example.com", "wrong password", AuthError::WrongPassword},
             {"ann@example.com", "", AuthError::WrongPassword},
             {"bob@example.com", "correct horse 42", AuthError::UserNotFound},
             {"not-an-address", "correct horse 42", AuthError::InvalidEmail},
         }) {
        EXPECT_EQ(ErrorOf(auth().SignInWithEmailAndPasswordAsync(c.email, c.password)),
                  static_cast<int>(c.error))
            << c.email << " / " << c.password;
        EXPECT_EQ(auth().CurrentUser(), nullptr);
    }
    // The first address differs from Ann's only in case and so is taken. 12345 has five
    // characters, too few for a password, and the last two addresses lack a dot in the domain or
    // contain a space.
    for (const Case& c : std::vector<Case>{
             {"ANN@example.com", "another password", AuthError::EmailAlreadyInUse},
             {"cy@example.com", "12345", AuthError::WeakPassword},
             {"cy@example", "long enough", AuthError::InvalidEmail},
             {"c y@example.com", "long enough", AuthError::InvalidEmail},
         }) {
        EXPECT_EQ(ErrorOf(auth().CreateUserWithEmailAndPasswordAsync(c.email, c.password)),
                  static_cast<int>(c.error))
            << c.email << " / " << c.password;
    }

    // The original password still opens the original user, so the refused attempt to create ANN's
    // account again changed nothing.
    auto signedIn = Await(auth().SignInWithEmailAndPasswordAsync("ANN@example.com", password));
    ASSERT_TRUE(signedIn.IsCompletedSuccessfully()) << signedIn.Error().message;
    EXPECT_EQ(signedIn.Result()->UserId(), uid);
}

TEST_F(AuthTest, LinkingKeepsTheUserAndAnOwnedCredentialSignsInItsOwner) {
    // User A: anonymous, then linked with the provider account "acct-a".
    const std::string uidA = SignInAnonymously();
    const UserPtr userA = auth().CurrentUser();
    // Watched only after the sign-in, so a notice in here could come only from the linking.
    Notices notices;
    Watch(&notices);
    auto linked = Await(auth().LinkWithCredentialAsync(Token("acct-a", "a@example.com")));
    ASSERT_TRUE(linked.IsCompletedSuccessfully()) << linked.Error().message;
    EXPECT_EQ(linked.Result(), userA);  // the same user object, updated in place
    EXPECT_EQ(userA->UserId(), uidA);
    EXPECT_FALSE(userA->IsAnonymous());
    EXPECT_EQ(userA->Email(), "a@example.com");
    EXPECT_EQ(userA->ProviderIds(), std::vector<std::string>{"identity-standin"});
    EXPECT_TRUE(notices.uids.empty());  // no other user: no state notice

    // Linking again, with the same or another provider account: already linked (15).
    EXPECT_EQ(ErrorOf(auth().LinkWithCredentialAsync(Token("acct-a"))), 15);
    EXPECT_EQ(ErrorOf(auth().LinkWithCredentialAsync(Token("acct-other"))), 15);

    // User B on a fresh start tries to link A's provider account: it belongs to A (10).
    auth().SignOut();
    const std::string uidB = SignInAnonymously();
    ASSERT_NE(uidB, uidA);
    EXPECT_EQ(ErrorOf(auth().LinkWithCredentialAsync(Token("acct-a"))), 10);
    // The refused link must leave B as it was: still signed in, still anonymous.
    EXPECT_EQ(auth().CurrentUser()->UserId(), uidB);
    EXPECT_TRUE(auth().CurrentUser()->IsAnonymous());

    // Signing in with that credential then yields A, and listeners hear of the switch.
    notices = {};
    // The notices were emptied in place, so the listener's pointer still holds. Exactly one entry
    // is expected: the switch goes straight from B to A, with no "" for a sign-out between them.
    auto signedIn = Await(auth().SignInWithCredentialAsync(Token("acct-a")));
    ASSERT_TRUE(signedIn.IsCompletedSuccessfully()) << signedIn.Error().message;
    EXPECT_EQ(signedIn.Result()->UserId(), uidA);
    EXPECT_FALSE(signedIn.Result()->IsAnonymous());
    EXPECT_EQ(notices.uids, std::vector<std::string>{uidA});

    // A provider account nobody owns makes a new, linked user.
    auto fresh = Await(auth().SignInWithCredentialAsync(Token("acct-new", "n@example.com")));
    ASSERT_TRUE(fresh.IsCompletedSuccessfully());
    EXPECT_NE(fresh.Result()->UserId(), uidA);
    EXPECT_NE(fresh.Result()->UserId(), uidB);
    EXPECT_EQ(fresh.Result()->Email(), "n@example.com");
}

TEST_F(AuthTest, BadCredentialsNoUserAndNoNetworkAreFailures) {
    // No current user to link.
    EXPECT_EQ(ErrorOf(auth().LinkWithCredentialAsync(Token("acct-a"))),
              static_cast<int>(AuthError::NoSignedInUser));

    const std::string uid = SignInAnonymously();
    std::string tampered = IssueIdToken(dir.path(), "acct-a", "", 600);
    // Changes one character for certain: an x becomes y, anything else becomes x.
    tampered[3] = tampered[3] == 'x' ? 'y' : 'x';
    // An expired token, an altered one and an empty one must give the same error, whether used to
    // link or to sign in.
    for (const Credential& bad :
         {Token("acct-a", "", -1), IdentityAuthProvider::GetCredential(tampered),
          IdentityAuthProvider::GetCredential("")}) {
        EXPECT_EQ(ErrorOf(auth().LinkWithCredentialAsync(bad)),
                  static_cast<int>(AuthError::InvalidCredential));
        EXPECT_EQ(ErrorOf(auth().SignInWithCredentialAsync(bad)),
                  static_cast<int>(AuthError::InvalidCredential));
    }
    EXPECT_EQ(auth().CurrentUser()->UserId(), uid);
    EXPECT_TRUE(auth().CurrentUser()->IsAnonymous());

    // The token used next is valid and the user is still anonymous, so only the lost network can
    // make the link fail. The email sign-in names an account that was never created, yet must
    // report the network and not an unknown user.
    backend->SetNetworkReachable(false);
    EXPECT_EQ(ErrorOf(auth().LinkWithCredentialAsync(Token("acct-a"))),
              static_cast<int>(AuthError::NetworkRequestFailed));
    EXPECT_EQ(ErrorOf(auth().SignInWithEmailAndPasswordAsync("a@example.com", "password")),
              static_cast<int>(AuthError::NetworkRequestFailed));
    EXPECT_EQ(auth().CurrentUser()->UserId(), uid);
}

TEST_F(AuthTest, EmailCredentialLinksAnAnonymousUser) {
    const std::string uid = SignInAnonymously();
    auto linked = Await(auth().LinkWithCredentialAsync(
        EmailAuthProvider::GetCredential("dee@example.com", "secret pass")));
    ASSERT_TRUE(linked.IsCompletedSuccessfully()) << linked.Error().message;
    EXPECT_FALSE(auth().CurrentUser()->IsAnonymous());
    auth().SignOut();
    // The sign-out makes this a real lookup: the same address and password must lead back to the
    // user who began as anonymous.
    auto again = Await(auth().SignInWithCredentialAsync(
        EmailAuthProvider::GetCredential("dee@example.com", "secret pass")));
    ASSERT_TRUE(again.IsCompletedSuccessfully());
    EXPECT_EQ(again.Result()->UserId(), uid);
}

TEST_F(AuthTest, PendingTasksAreCanceledWhenTheBackendGoes) {
    // No frame runs before the backend is destroyed, so the task is still waiting. It outlives the
    // backend and must end as canceled, not stay pending forever.
    auto task = auth().SignInAnonymouslyAsync();
    backend.reset();
    Frames(1);
    EXPECT_TRUE(task.IsCanceled());
}

}  // namespace
}  // namespace backend_test

namespace backend_test {
namespace {

// The device holds an access token that has expired: the next call renews it with the refresh
// token, once, and goes through; a refresh token the server did not sign renews nothing.
TEST_F(BackendTest, AnExpiredAccessTokenIsRenewedOnTheWay) {
    Start();
    const std::string uid = SignInAnonymously();
    const std::string own = "app/users/" + uid;
    Write(own, {{"gold", 1}});

    hosted::SecretKey key{};
    std::string error;
    // Loads the key from the server's own folder, so the token made below is properly signed and
    // only its expiry is wrong.
    ASSERT_TRUE(hosted::LoadOrCreateKey(dir.path().string() + "/backend/server.key", &key, &error))
        << error;
    const std::int64_t past = hosted::UnixNow() - 60;
    const std::string expired = hosted::SignPayload(
        key, nlohmann::json{{"typ", "access"}, {"uid", uid}, {"iat", past}, {"exp", past}}.dump());
    detail::DeviceStore device(dir.path().string() + "/backend");
    const std::string tokensKey = "tokens/" + uid;
    auto tokens = nlohmann::json::parse(*device.Get(tokensKey));
    const std::string refresh = tokens["refreshToken"];
    // Only the access token is replaced. The refresh token stays valid, which is what lets the
    // read below succeed.
    tokens["idToken"] = expired;
    device.Put(tokensKey, tokens.dump());

    EXPECT_EQ(ReadValue(own), nlohmann::json({{"gold", 1}}));
    const auto renewed = nlohmann::json::parse(*device.Get(tokensKey));
    // The new token must also be written back to the device store, not just used for the one call.
    EXPECT_NE(renewed["idToken"], expired);

    hosted::SecretKey otherKey{};
    TempDir other;
    ASSERT_TRUE(hosted::LoadOrCreateKey(other.path().string() + "/k", &otherKey, &error)) << error;
    // The expiry is past + 9999, about 9939 seconds from now, so the foreign signature is the only
    // reason to refuse it.
    tokens["refreshToken"] = hosted::SignPayload(
        otherKey,
        nlohmann::json{{"typ", "refresh"}, {"uid", uid}, {"iat", past}, {"exp", past + 9999}}
            .dump());
    // tokens still holds the expired access token set earlier, so this overwrites the renewed one
    // and forces another renewal.
    device.Put(tokensKey, tokens.dump());
    const auto refused = Await(Ref(own).GetValueAsync());
    EXPECT_EQ(refused.Error().code, static_cast<int>(DatabaseError::PermissionDenied));
}

}  // namespace
}  // namespace backend_test
