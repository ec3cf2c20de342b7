// The backend client against the real game-backend: two data folders stand for two devices of
// one player, and the server is stopped and killed under them.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "BackendFixture.h"
#include "backend/core/Service.h"
#include "sdk/backend/DeviceStore.h"
#include "support/BackendProcess.h"

namespace backend_test {
namespace {

using json = nlohmann::json;
using test_support::BackendProcess;

class RemoteTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        DATABASE_FOR(GetParam(), database);
        engine = std::make_unique<engine::Engine>();
        server = StartServer();
        ASSERT_TRUE(server->Started());
    }
    // Another game-backend on the test's store.
    std::unique_ptr<BackendProcess> StartServer(const std::string& listen = "127.0.0.1:0") {
        std::vector<std::string> extra;
        if (!database.empty()) extra = {"--database", database};
        return std::make_unique<BackendProcess>(serverDir.path(), listen, extra);
    }
    void TearDown() override {
        deviceA.reset();
        deviceB.reset();
        engine.reset();
    }

    std::unique_ptr<Backend> Device(const TempDir& dir, const std::string& url) {
        BackendOptions options;
        options.dataDir = dir.path();
        options.serverUrl = url;
        options.reachable = true;
        std::string error;
        auto b = Backend::Create(options, &error);
        EXPECT_TRUE(b) << error;
        return b;
    }

    // Runs frames until done (bounded); between frames the devices' answers and the server's
    // change events are waited for, so nothing depends on how fast the server is.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Backend::WaitAllIdle(std::chrono::seconds(5));
            engine->RunSimulatedFrame();
            if (done()) return true;
            for (Backend* b : {deviceA.get(), deviceB.get()})
                if (b) b->WaitForServerChange(std::chrono::milliseconds(20));
        }
        return done();
    }

    template <class T>
    Task<T> Await(Task<T> task) {
        EXPECT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
        return task;
    }

    // The server's tree and analytics, read from its folder as an operator would.
    json Hosted(const std::string& op, const json& body) {
        return StoredAnswer(serverDir.path(), database, op, body);
    }

    // A new user whose profile holds {"gold": 1}; its session.
    json UserWithAProfile() {
        const json session = Hosted("auth/anonymous", json::object());
        const json written =
            Hosted("admin/write",
                   {{"path", "app/users/" + session.value("uid", "")}, {"value", {{"gold", 1}}}});
        EXPECT_FALSE(written.contains("error")) << written.dump();
        return session;
    }

    std::string database;
    TempDir serverDir, dirA, dirB;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<BackendProcess> server;
    std::unique_ptr<Backend> deviceA, deviceB;
};

TEST_P(RemoteTest, TwoDevicesOfOnePlayerShareTheProfileAndHearEachOthersSaves) {
    deviceA = Device(dirA, server->Url());
    deviceB = Device(dirB, server->Url());

    const auto a = Await(deviceA->GetAuth().SignInAnonymouslyAsync());
    ASSERT_TRUE(a.IsCompletedSuccessfully()) << a.Error().message;
    const std::string uid = a.Result()->UserId();
    const std::string profile = "app/users/" + uid;
    ASSERT_TRUE(Await(deviceA->GetDatabase().GetReference(profile).SetValueAsync({{"level", 3}}))
                    .IsCompletedSuccessfully());
    deviceA->GetAnalytics().LogEvent("level_clear", {{"level", 3}});
    const auto linked = Await(deviceA->GetAuth().LinkWithCredentialAsync(
        EmailAuthProvider::GetCredential("Ann@Example.com", "secret-pw")));
    ASSERT_TRUE(linked.IsCompletedSuccessfully()) << linked.Error().message;
    EXPECT_EQ(linked.Result()->UserId(), uid);

    // Device B plays as its own user first, then signs in to the linked account.
    const auto own = Await(deviceB->GetAuth().SignInAnonymouslyAsync());
    ASSERT_TRUE(own.IsCompletedSuccessfully());
    EXPECT_NE(own.Result()->UserId(), uid);
    EXPECT_EQ(Await(deviceB->GetDatabase().GetReference(profile).GetValueAsync()).Error().code,
              static_cast<int>(DatabaseError::PermissionDenied));
    const auto signedIn =
        Await(deviceB->GetAuth().SignInWithEmailAndPasswordAsync("ann@example.com", "secret-pw"));
    ASSERT_TRUE(signedIn.IsCompletedSuccessfully()) << signedIn.Error().message;
    EXPECT_EQ(signedIn.Result()->UserId(), uid);
    EXPECT_EQ(Await(deviceB->GetDatabase().GetReference(profile).GetValueAsync()).Result().Value(),
              json({{"level", 3}}));

    std::vector<json> heard;
    deviceB->GetDatabase().GetReference(profile).AddValueListener(
        [&](const ValueChange& change) { heard.push_back(change.snapshot.Value()); });
    ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }));
    deviceA->GetDatabase().GetReference(profile).SetValueAsync({{"level", 4}});
    ASSERT_TRUE(RunUntil([&] {
        return heard.back() == json({{"level", 4}});
    })) << heard.back().dump();

    // Both devices registered their push tokens for the player: a message to the player
    // reaches each of them.
    std::vector<std::string> messages;
    for (Backend* device : {deviceA.get(), deviceB.get()})
        device->GetMessaging().AddMessageReceivedListener(
            [&](const Message& m) { messages.push_back(m.body); });
    EXPECT_EQ(
        Hosted("admin/message", {{"uid", uid}, {"message", {{"notification", {{"body", "gift"}}}}}})
            .value("devices", 0),
        2);
    EXPECT_TRUE(RunUntil([&] { return messages.size() == 2; })) << messages.size();

    // The analytics left device A for the server, under the player's id.
    ASSERT_TRUE(
        RunUntil([&] { return !Hosted("admin/analytics", json::object())["events"].empty(); }));
    const json events = Hosted("admin/analytics", json::object())["events"];
    EXPECT_EQ(events[0]["uid"], uid);
    EXPECT_EQ(events[0]["event"]["name"], "level_clear");
}

TEST_P(RemoteTest, WritesWaitOutAServerThatIsDownAndLandInOrderWhenItIsBack) {
    deviceA = Device(dirA, server->Url());
    const auto a = Await(deviceA->GetAuth().SignInAnonymouslyAsync());
    ASSERT_TRUE(a.IsCompletedSuccessfully()) << a.Error().message;
    const std::string profile = "app/users/" + a.Result()->UserId();
    const std::string url = server->Url();
    const std::string port = url.substr(url.rfind(':') + 1);

    EXPECT_EQ(server->Kill(SIGTERM), 0);  // drains and exits cleanly
    const auto ref = deviceA->GetDatabase().GetReference(profile);
    auto first = ref.SetValueAsync({{"level", 1}});
    auto second = ref.UpdateChildrenAsync({{"gold", 9}});
    RunUntil([] { return false; }, 40);
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_EQ(deviceA->GetDatabase().PendingWriteCount(), 2u);
    // Read offline-style from the device's copy meanwhile: the queued writes show.
    EXPECT_EQ(Await(ref.GetValueAsync()).Result().Value(), json({{"gold", 9}, {"level", 1}}));

    // The app restarts while the server is still down; the queue is on the device.
    deviceA.reset();
    deviceA = Device(dirA, url);
    server = StartServer("127.0.0.1:" + port);
    ASSERT_TRUE(server->Started());
    ASSERT_TRUE(RunUntil([&] { return deviceA->GetDatabase().PendingWriteCount() == 0; }));
    EXPECT_EQ(Hosted("admin/get", {{"path", profile}})["value"], json({{"gold", 9}, {"level", 1}}));
}

// Two servers over one store, as behind a load balancer: a save through one reaches a listener
// connected to the other.
TEST_P(RemoteTest, ChangesThroughOneServerReachListenersOfAnother) {
    const auto second = StartServer();
    ASSERT_TRUE(second->Started());
    deviceA = Device(dirA, server->Url());
    deviceB = Device(dirB, second->Url());
    const auto a = Await(
        deviceA->GetAuth().CreateUserWithEmailAndPasswordAsync("bo@example.com", "secret-pw"));
    ASSERT_TRUE(a.IsCompletedSuccessfully()) << a.Error().message;
    const auto b =
        Await(deviceB->GetAuth().SignInWithEmailAndPasswordAsync("bo@example.com", "secret-pw"));
    ASSERT_TRUE(b.IsCompletedSuccessfully()) << b.Error().message;
    const std::string profile = "app/users/" + a.Result()->UserId();

    json heard;
    deviceB->GetDatabase().GetReference(profile).AddValueListener(
        [&](const ValueChange& change) { heard = change.snapshot.Value(); });
    deviceA->GetDatabase().GetReference(profile).SetValueAsync({{"level", 7}});
    EXPECT_TRUE(RunUntil([&] { return heard == json({{"level", 7}}); })) << heard.dump();
}

// A device whose saved user the server does not know (another server, its data gone) signs in
// as a new user instead of going on with one no request would be accepted for.
TEST_P(RemoteTest, AUserTheServerDoesNotKnowIsReplacedAtTheNextSignIn) {
    deviceA = Device(dirA, server->Url());
    const auto first = Await(deviceA->GetAuth().SignInAnonymouslyAsync());
    ASSERT_TRUE(first.IsCompletedSuccessfully()) << first.Error().message;
    const std::string stale = first.Result()->UserId();
    deviceA.reset();

    TempDir otherDir;
    BackendProcess other(otherDir.path());
    ASSERT_TRUE(other.Started());
    deviceA = Device(dirA, other.Url());
    const auto again = Await(deviceA->GetAuth().SignInAnonymouslyAsync());
    ASSERT_TRUE(again.IsCompletedSuccessfully()) << again.Error().message;
    EXPECT_NE(again.Result()->UserId(), stale);
    EXPECT_TRUE(Await(deviceA->GetDatabase()
                          .GetReference("app/users/" + again.Result()->UserId())
                          .SetValueAsync({{"level", 1}}))
                    .IsCompletedSuccessfully());
}

// What the server refuses before its handler (too large, not JSON, no such route) is answered
// in its JSON error form like every other refusal.
TEST_P(RemoteTest, OversizedAndMalformedRequestsGetAJsonErrorAndChangeNothing) {
    const json ann = UserWithAProfile();
    const std::string own = "app/users/" + ann.value("uid", "");
    const std::string url = server->Url();
    httplib::Client client("127.0.0.1", std::stoi(url.substr(url.rfind(':') + 1)));
    const httplib::Headers bearer = {{"Authorization", "Bearer " + ann.value("idToken", "")}};
    const std::string oversized =
        json{{"path", own}, {"value", {{"gold", std::string(2 << 20, '9')}}}}.dump();
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        const char* type;
        int status;
    };
    const Case cases[] = {
        {"oversized", "/v1/db/write", oversized, "application/json", 413},
        {"not JSON", "/v1/db/write", "{oops", "application/json", 400},
        {"cut short", "/v1/db/write", R"({"path": ")" + own + R"(", "value": {"gold": 2)",
         "application/json", 400},
        {"a form", "/v1/db/write", "path=" + own + "&value=2", "application/x-www-form-urlencoded",
         415},
        {"unknown operation", "/v1/no/such", "{}", "application/json", 404},
    };
    for (const Case& c : cases) {
        const auto r = client.Post(c.path.c_str(), bearer, c.body, c.type);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, c.status) << c.name;
        const json body = json::parse(r->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body.contains("error") && body["error"].contains("code"))
            << c.name << ": " << r->body;
    }
    EXPECT_EQ(Hosted("admin/get", {{"path", own}})["value"], json({{"gold", 1}}));
}

// Sends the text on a new connection and closes it without waiting for any answer.
void SendAndLeave(int port, const std::string& text) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    ::close(fd);
}

// A client that leaves after sending its whole write still has it stored (its device keeps it
// queued until an answer comes, and a replacement sent twice leaves the same value); one that
// leaves halfway through its request changes nothing.
TEST_P(RemoteTest, AClientGoingAwayMidRequestLosesNothing) {
    const json ann = UserWithAProfile();
    const std::string own = "app/users/" + ann.value("uid", "");
    const std::string url = server->Url();
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    const auto request = [&](int gold) {
        const std::string body = json{{"path", own}, {"value", {{"gold", gold}}}}.dump();
        return "POST /v1/db/write HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
               "Authorization: Bearer " +
               ann.value("idToken", "") + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    };
    const std::string half = request(3);
    SendAndLeave(port, half.substr(0, half.size() - 5));
    SendAndLeave(port, request(2));

    deviceA = Device(dirA, url);  // follows the server's change events
    EXPECT_TRUE(RunUntil([&] {
        return Hosted("admin/get", {{"path", own}})["value"]["gold"] == 2;
    })) << Hosted("admin/get", {{"path", own}}).dump();
    httplib::Client client("127.0.0.1", port);
    const auto r =
        client.Post("/v1/db/get", {{"Authorization", "Bearer " + ann.value("idToken", "")}},
                    json{{"path", own}}.dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(json::parse(r->body, nullptr, false), json({{"value", {{"gold", 2}}}}));
}

// A device signing out ends its own session on the server, after the writes it queued under it,
// and forgets its tokens; the player's other device stays signed in.
TEST_P(RemoteTest, SignOutEndsThisDevicesSessionAfterItsQueuedWrites) {
    deviceA = Device(dirA, server->Url());
    deviceB = Device(dirB, server->Url());
    const auto a = Await(
        deviceA->GetAuth().CreateUserWithEmailAndPasswordAsync("ann@example.com", "secret-pw"));
    ASSERT_TRUE(a.IsCompletedSuccessfully()) << a.Error().message;
    const std::string uid = a.Result()->UserId();
    const auto b =
        Await(deviceB->GetAuth().SignInWithEmailAndPasswordAsync("ann@example.com", "secret-pw"));
    ASSERT_TRUE(b.IsCompletedSuccessfully()) << b.Error().message;
    const auto refreshTokenOf = [&](const TempDir& dir) -> std::string {
        detail::DeviceStore device(dir.path().string() + "/backend");
        const auto saved = device.Get("tokens/" + uid);
        return saved ? json::parse(*saved).value("refreshToken", "") : "";
    };
    const std::string tokenA = refreshTokenOf(dirA);
    const std::string tokenB = refreshTokenOf(dirB);
    ASSERT_FALSE(tokenA.empty());
    ASSERT_NE(tokenA, tokenB);
    const auto refused = [&](const std::string& token) {
        return Hosted("auth/refresh", {{"refreshToken", token}}).contains("error");
    };

    // Offline, A saves and signs out: nothing reaches the server yet.
    const std::string profile = "app/users/" + uid;
    deviceA->SetNetworkReachable(false);
    deviceA->GetDatabase().GetReference(profile).SetValueAsync({{"level", 5}});
    deviceA->GetAuth().SignOut();
    RunUntil([] { return false; }, 40);
    EXPECT_FALSE(refused(tokenA));

    deviceA->SetNetworkReachable(true);
    ASSERT_TRUE(RunUntil([&] { return refused(tokenA); })) << "A's session was not ended";
    EXPECT_EQ(Hosted("admin/get", {{"path", profile}})["value"], json({{"level", 5}}))
        << "the write queued before the sign-out went out first";
    EXPECT_TRUE(RunUntil([&] { return refreshTokenOf(dirA).empty(); }))
        << "device A kept the signed-out user's tokens";
    EXPECT_FALSE(refused(tokenB));
    EXPECT_TRUE(Await(deviceB->GetDatabase().GetReference(profile).SetValueAsync({{"level", 6}}))
                    .IsCompletedSuccessfully());
}

// A link keeps the device's session, and a sign-in as another user ends the session of the
// user it replaces: the device leaves no session behind that it could no longer end.
TEST_P(RemoteTest, ALinkKeepsTheSessionAndAnotherUsersSignInEndsIt) {
    deviceA = Device(dirA, server->Url());
    const auto anonymous = Await(deviceA->GetAuth().SignInAnonymouslyAsync());
    ASSERT_TRUE(anonymous.IsCompletedSuccessfully());
    const std::string uid = anonymous.Result()->UserId();
    const auto refreshTokenOf = [&](const std::string& user) -> std::string {
        detail::DeviceStore device(dirA.path().string() + "/backend");
        const auto saved = device.Get("tokens/" + user);
        return saved ? json::parse(*saved).value("refreshToken", "") : "";
    };
    const std::string beforeLink = refreshTokenOf(uid);
    const auto linked = Await(deviceA->GetAuth().LinkWithCredentialAsync(
        EmailAuthProvider::GetCredential("ann@example.com", "secret-pw")));
    ASSERT_TRUE(linked.IsCompletedSuccessfully()) << linked.Error().message;
    const std::string afterLink = refreshTokenOf(uid);
    ASSERT_NE(afterLink, beforeLink);
    const auto refused = [&](const std::string& token) {
        return Hosted("auth/refresh", {{"refreshToken", token}}).contains("error");
    };
    EXPECT_FALSE(refused(beforeLink));

    const auto other = Await(
        deviceA->GetAuth().CreateUserWithEmailAndPasswordAsync("bob@example.com", "secret-pw"));
    ASSERT_TRUE(other.IsCompletedSuccessfully()) << other.Error().message;
    ASSERT_NE(other.Result()->UserId(), uid);
    EXPECT_TRUE(RunUntil([&] { return refreshTokenOf(uid).empty(); }));
    EXPECT_TRUE(refused(afterLink));
    EXPECT_TRUE(refused(beforeLink)) << "the link started a session of its own";
    EXPECT_FALSE(refused(refreshTokenOf(other.Result()->UserId())));
}

INSTANTIATE_FOR_BOTH_STORES(RemoteTest);

}  // namespace
}  // namespace backend_test
