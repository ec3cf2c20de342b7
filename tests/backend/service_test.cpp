// The hosted side's request handler, driven directly: the rules file, tokens and what a bad
// request leaves behind.
#include "backend/core/Service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "BackendFixture.h"
#include "backend/core/Crypto.h"
#include "backend/core/Rules.h"

namespace backend_test {
namespace {

using hosted::Reply;
using hosted::Rules;
using hosted::Service;
using hosted::ServiceOptions;
using json = nlohmann::json;

// The rule table below and the services opened here with default options read the same rules file,
// so a change to that file shows up in both.
std::string GameRules() {
    return RulesPath();
}

// Each TEST_P body runs once per store kind. A test gets a second server, or a restarted one, by
// calling Open again: the same folder and database mean the same data, while a different folder
// with `other` set means a stranger.
class ServiceTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override { DATABASE_FOR(GetParam(), database); }
    // A service on the test's store (another database when `other`), as another process opens it.
    std::unique_ptr<Service> Open(ServiceOptions options = {}, bool other = false) {
        // The default folder is fixed, so two plain Open() calls in one test share one store. A
        // test that wants separate data has to set dataDir itself.
        if (options.dataDir.empty()) options.dataDir = dir.path().string() + "/server";
        if (options.rulesPath.empty()) options.rulesPath = GameRules();
        options.database = database;
        // A new folder is enough to separate stores that keep their file in it, but Postgres data
        // lives in the database, so a stranger needs a new one there too.
        if (other && GetParam() == StoreKind::Postgres)
            options.database = testsupport::PostgresServer::Shared().NewDatabase();
        std::string error;
        auto s = Service::Open(options, &error);
        EXPECT_TRUE(s) << error;
        return s;
    }
    // A new anonymous user's session.
    json SignUp(Service& s) {
        // Signing up needs no token. The reply body is the session the tests pass around: uid,
        // idToken for requests and refreshToken for renewals.
        const Reply r = s.Handle("auth/anonymous", "", json::object());
        EXPECT_TRUE(r.ok()) << r.body.dump();
        return r.body;
    }
    // Gives "" for a reply without an error, so a comparison with "" checks for success and one
    // with a code checks for that refusal.
    static std::string Code(const Reply& r) {
        return r.body.contains("error") ? r.body["error"].value("code", "") : "";
    }
    // As a fixture member the folder outlives the services, which are locals of the test bodies.
    TempDir dir;
    std::string database;
};

TEST(Rules, PathsVariablesAndConditions) {
    std::string error;
    const auto rules = Rules::Load(GameRules(), &error);
    ASSERT_TRUE(rules) << error;
    struct Case {
        const char* uid;
        const char* path;
        bool read;
        bool write;
    };
    // A grant covers what lies below its path but not the parent: u1 may use
    // app/users/u1/stats/best, yet not app/users. In "app/users/" the last segment is empty like
    // the uid beside it, and those two empty strings must not count as a match.
    const Case cases[] = {
        {"u1", "app/users/u1", true, true},
        {"u1", "app/users/u1/stats/best", true, true},
        {"u1", "app/users/u2", false, false},
        {"u1", "app/users", false, false},
        {"u1", "app/inbox/users/u1", true, true},
        {"u1", "app/inbox/users/u2/x", false, false},
        {"u1", "app/config", true, false},
        {"u1", "app/config/ads", true, false},
        {"", "app/config", false, false},
        {"", "app/users/", false, false},
        {"u1", "", false, false},
        {"u1", "other", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules->CanRead(c.uid, c.path), c.read) << c.uid << " " << c.path;
        EXPECT_EQ(rules->CanWrite(c.uid, c.path), c.write) << c.uid << " " << c.path;
    }
}

TEST(Rules, InvalidFilesAreRefusedWithTheReason) {
    // Each pair is a rules text and a fragment its error must contain. "$y" is refused because the
    // path binds only $x, and the misspelt "raed" because an ignored key would leave a rule that
    // quietly does something else than written.
    const std::pair<const char*, const char*> bad[] = {
        {"[]", "\"rules\" list"},
        {R"({"rules": [{"read": true}]})", "\"path\""},
        {R"({"rules": [{"path": "a/$x", "read": "auth.uid == $y"}]})", "$y"},
        {R"({"rules": [{"path": "a", "read": "auth.uid != null"}]})", "unknown condition"},
        {R"({"rules": [{"path": "a", "raed": true}]})", "raed"},
        {R"({"rules": [{"path": "a//b", "read": true}]})", "invalid rule path"},
    };
    for (const auto& [text, reason] : bad) {
        // A fresh string for each text, so a reason left from the previous one cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(Rules::Parse(text, &error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << text << ": " << error;
    }
    std::string error;
    // The counterpart of the refusals: a valid text loads, `true` admits even an empty uid, the
    // rule reaches down to pub/x, and the omitted "write" denies.
    const auto open = Rules::Parse(R"({"rules": [{"path": "pub", "read": true}]})", &error);
    ASSERT_TRUE(open) << error;
    EXPECT_TRUE(open->CanRead("", "pub/x"));
    EXPECT_FALSE(open->CanWrite("", "pub/x"));
}

TEST_P(ServiceTest, TokensOfAnotherKeyExpiredTokensAndOtherUsersPathsAreRefused) {
    auto s = Open();
    const json ann = SignUp(*s);
    const json bob = SignUp(*s);
    const std::string annPath = "app/users/" + ann["uid"].get<std::string>();
    ASSERT_TRUE(s->Handle("db/write", ann["idToken"], {{"path", annPath}, {"value", 1}}).ok());

    // The second service has its own folder and store, so its tokens are well formed but signed
    // with a key that `s` does not have.
    ServiceOptions other;
    other.dataDir = dir.path().string() + "/other";
    auto elsewhere = Open(other, true);
    const json stranger = SignUp(*elsewhere);

    // Opened on the same folder as `s`, so the token is signed with the right key and only its age
    // is wrong. A lifetime of -1 makes it expired from the start, with no sleeping in the test.
    ServiceOptions shortLived;
    shortLived.accessTokenSeconds = -1;
    shortLived.dataDir = dir.path().string() + "/server";
    const json expired = SignUp(*Open(shortLived));

    struct Case {
        const char* name;
        std::string token;
        const char* code;
    };
    // Every token is tried on the same path for both a write and a read. Bob's is valid, so he
    // gets past the token check and is stopped by the rules, which is why his code differs from
    // the others.
    const Case cases[] = {
        {"another server's key", stranger["idToken"], "unauthenticated"},
        {"expired", expired["idToken"], "token-expired"},
        {"a refresh token as access", ann["refreshToken"], "unauthenticated"},
        {"garbage", "abc.def", "unauthenticated"},
        {"none", "", "unauthenticated"},
        {"another user's path", bob["idToken"], "permission-denied"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Code(s->Handle("db/write", c.token, {{"path", annPath}, {"value", 2}})), c.code)
            << c.name;
        EXPECT_EQ(Code(s->Handle("db/get", c.token, {{"path", annPath}})), c.code) << c.name;
    }
    // Each refused write carried 2, so the 1 stored at the start shows that none of them got
    // through.
    EXPECT_EQ(s->HandleTrusted("admin/get", {{"path", annPath}}).body["value"], 1);

    // An expired token is renewed with the refresh token, for the same user.
    const Reply renewed =
        s->Handle("auth/refresh", "", {{"refreshToken", expired["refreshToken"]}});
    // Only accessTokenSeconds was shortened, so the refresh token is still good, even though the
    // service that issued it is already closed.
    ASSERT_TRUE(renewed.ok()) << renewed.body.dump();
    EXPECT_EQ(renewed.body["uid"], expired["uid"]);
    EXPECT_EQ(Code(s->Handle("auth/refresh", "", {{"refreshToken", stranger["refreshToken"]}})),
              "unauthenticated");
}

// A sign-out ends the session it names, with every renewal of it, and no other: the player's
// other devices stay signed in. Tokens this server did not sign, and expired ones, end nothing.
TEST_P(ServiceTest, SignOutEndsThatSessionOnlyAndLastsAcrossARestart) {
    auto s = Open();
    const json credential = {{"email", "ann@example.com"}, {"password", "secret-pw"}};
    const Reply first = s->Handle("auth/signUp", "", credential);
    ASSERT_TRUE(first.ok()) << first.body.dump();
    // Signing in to the account that signUp just created starts a second session for the same
    // user, standing for the player's other device.
    json signIn = credential;
    signIn["provider"] = "password";
    const Reply second = s->Handle("auth/signIn", "", signIn);
    ASSERT_TRUE(second.ok()) << second.body.dump();
    const auto refresh = [&](Service& service, const json& session) {
        return Code(
            service.Handle("auth/refresh", "", {{"refreshToken", session["refreshToken"]}}));
    };
    // Renewed before the sign-out, so that a token descended from the first session exists when
    // that session ends.
    const Reply renewed =
        s->Handle("auth/refresh", "", {{"refreshToken", first.body["refreshToken"]}});
    ASSERT_TRUE(renewed.ok());

    ServiceOptions other;
    other.dataDir = dir.path().string() + "/other";
    const json stranger = SignUp(*Open(other, true));
    // The stranger signed up in another store, so from here on only the refused sign-outs could
    // move this counter.
    const std::int64_t version = s->ChangeVersion();
    for (const std::string& bad :
         {std::string("abc.def"), std::string(), stranger["refreshToken"].get<std::string>(),
          first.body["idToken"].get<std::string>()})
        EXPECT_EQ(Code(s->Handle("auth/signOut", "", {{"refreshToken", bad}})), "unauthenticated")
            << bad;
    EXPECT_EQ(s->ChangeVersion(), version);

    ASSERT_TRUE(s->Handle("auth/signOut", "", {{"refreshToken", first.body["refreshToken"]}}).ok());
    // The first service is closed before the next one opens, so the ended session has to be known
    // from the store and not from memory.
    s.reset();
    auto restarted = Open();
    EXPECT_EQ(refresh(*restarted, first.body), "unauthenticated");
    EXPECT_EQ(refresh(*restarted, renewed.body), "unauthenticated") << "a renewal of it";
    EXPECT_EQ(refresh(*restarted, second.body), "") << "the other device's session";
    // Its access token still opens the user's data until it expires, within the hour.
    EXPECT_TRUE(restarted
                    ->Handle("db/get", second.body["idToken"],
                             {{"path", "app/users/" + second.body["uid"].get<std::string>()}})
                    .ok());

    ServiceOptions shortLived;
    shortLived.refreshTokenSeconds = -1;
    shortLived.dataDir = dir.path().string() + "/server";
    const json expired = SignUp(*Open(shortLived));
    // The key is right and the session was never ended, so the refusal names the age; an ended
    // session answers "unauthenticated" instead.
    EXPECT_EQ(refresh(*restarted, expired), "token-expired");
    EXPECT_TRUE(
        restarted->Handle("auth/signOut", "", {{"refreshToken", expired["refreshToken"]}}).ok())
        << "nothing is left to end";
}

TEST_P(ServiceTest, MalformedRequestsGetAJsonErrorAndChangeNothing) {
    auto s = Open();
    const json ann = SignUp(*s);
    const std::string token = ann["idToken"];
    const std::string own = "app/users/" + ann["uid"].get<std::string>();
    ASSERT_TRUE(s->Handle("db/write", token, {{"path", own}, {"value", {{"gold", 1}}}}).ok());
    // Taken after the one good write, so any later movement would come from a request that should
    // have been refused.
    const std::int64_t version = s->ChangeVersion();

    // A missing value is an error and not a removal, which takes an explicit null. In the last row
    // one bad key refuses the whole update, so the valid {"a": 1} beside it is not stored either.
    const std::pair<json, const char*> bad[] = {
        {json::array(), "bad-request"},
        {{{"value", 1}}, "invalid-path"},
        {{{"path", 5}, {"value", 1}}, "invalid-path"},
        {{{"path", own + "/a.b"}, {"value", 1}}, "invalid-path"},
        {{{"path", own}}, "invalid-data"},
        {{{"path", own}, {"value", {{"bad.key", 1}}}}, "invalid-data"},
        {{{"path", own}, {"update", true}, {"value", 3}}, "invalid-data"},
        {{{"path", own}, {"update", true}, {"value", {{"a", 1}, {"a/b", 2}}}}, "invalid-data"},
    };
    for (const auto& [body, code] : bad) {
        const Reply r = s->Handle("db/write", token, body);
        EXPECT_EQ(r.status, 400) << body.dump();
        EXPECT_EQ(Code(r), code) << body.dump();
    }
    EXPECT_EQ(Code(s->Handle("no/such", token, json::object())), "unknown-operation");
    // Ann's token is valid and the path is her own, but admin operations do not accept a player's
    // token.
    EXPECT_EQ(Code(s->Handle("admin/write", token, {{"path", own}, {"value", 9}})),
              "unauthenticated");
    EXPECT_EQ(s->ChangeVersion(), version);
    EXPECT_EQ(s->HandleTrusted("admin/get", {{"path", own}}).body["value"], json({{"gold", 1}}));
}

TEST(SqliteStore, ADamagedStoreIsReportedMovedAsideAndReplaced) {
    TempDir dir;
    const std::string data = dir.path().string() + "/server";
    std::filesystem::create_directories(data);
    // A SQLite file begins with a fixed header, which a run of 'x' lacks. The temporary stream
    // closes at the end of the statement, so the bytes are on disk before the service opens.
    std::ofstream(data + "/server.db", std::ios::binary) << std::string(8192, 'x');

    ServiceOptions options;
    options.dataDir = data;
    options.rulesPath = GameRules();
    // Open fills this string although it succeeds, so a caller that looks only at the returned
    // pointer would miss that the old data was set aside.
    std::string notice;
    auto s = Service::Open(options, &notice);
    ASSERT_TRUE(s) << notice;
    EXPECT_NE(notice.find(data + "/server.db"), std::string::npos) << notice;
    EXPECT_NE(notice.find("damaged"), std::string::npos) << notice;
    bool movedAside = false;
    // The name carries a suffix after "server.db.damaged-", so only the start is compared: rfind
    // with position 0 can match nowhere else.
    for (const auto& e : std::filesystem::directory_iterator(data))
        movedAside = movedAside || e.path().filename().string().rfind("server.db.damaged-", 0) == 0;
    EXPECT_TRUE(movedAside);
    EXPECT_TRUE(s->Handle("auth/anonymous", "", json::object()).ok());
}

TEST_P(ServiceTest, AdminKeyIsPrivateAndAnalyticsAreKeptPerUser) {
    auto s = Open();
    const std::string keyFile = dir.path().string() + "/server/admin.key";
    // Compared for equality under the full mask, so one extra bit for the group or others fails
    // the test.
    EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ifstream in(keyFile);
    std::string key;
    in >> key;
    EXPECT_TRUE(s->Handle("admin/get", key, {{"path", "app"}}).ok());

    const json ann = SignUp(*s);
    const json events = {{"events", {{{"name", "level_start"}}, {{"name", "level_clear"}}}}};
    EXPECT_TRUE(s->Handle("analytics/ingest", ann["idToken"], events).ok());
    // Analytics are accepted without a user and kept under an empty uid, unlike push/register
    // below, which needs one.
    EXPECT_TRUE(s->Handle("analytics/ingest", "", {{"events", {{{"name", "first_open"}}}}}).ok());
    EXPECT_EQ(Code(s->Handle("analytics/ingest", "", {{"events", {1, 2}}})), "bad-request");
    // A device registers its push token for its user; a message to the user reaches it once.
    EXPECT_TRUE(s->Handle("push/register", ann["idToken"], {{"token", "device-1"}}).ok());
    EXPECT_EQ(Code(s->Handle("push/register", "", {{"token", "device-2"}})), "unauthenticated");
    const Reply sent =
        s->Handle("admin/message", key, {{"uid", ann["uid"]}, {"message", {{"title", "Hello"}}}});
    EXPECT_EQ(sent.body.value("devices", 0), 1) << sent.body.dump();
    // The device token in the body is enough to collect messages. Taking them empties the queue,
    // so the second call finds nothing.
    const Reply taken = s->Handle("push/take", "", {{"token", "device-1"}});
    ASSERT_EQ(taken.body["messages"].size(), 1u);
    EXPECT_TRUE(s->Handle("push/take", "", {{"token", "device-1"}}).body["messages"].empty());

    // Three events were accepted: level_start, level_clear and first_open. A limit of 2 keeps the
    // latest two, the older one first, so level_clear is at index 0 and first_open, without a
    // user, at index 1.
    const Reply kept = s->Handle("admin/analytics", key, {{"limit", 2}});
    ASSERT_EQ(kept.body["events"].size(), 2u) << kept.body.dump();
    EXPECT_EQ(kept.body["events"][0]["uid"], ann["uid"]);
    EXPECT_EQ(kept.body["events"][0]["event"]["name"], "level_clear");
    EXPECT_EQ(kept.body["events"][1]["uid"], "");
}

// Requests on several connections at once: every acknowledged write reads back at once, moves
// the change counter exactly once, and the move reaches another server on the same store.
TEST_P(ServiceTest, ConcurrentRequestsKeepEveryWriteAndCountEachChange) {
    ServiceOptions pooled;
    // Fewer connections than the eight player threads, so requests have to share them.
    pooled.connections = 4;
    auto s = Open(pooled);
    auto watcher = Open();
    const std::int64_t before = s->ChangeVersion();
    const std::int64_t seenBefore = watcher->ChangeVersion();
    constexpr int kPlayers = 8;
    constexpr int kWrites = 10;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> players;
    for (int p = 0; p < kPlayers; ++p)
        players.emplace_back([&] {
            const json session = SignUp(*s);
            const json path = "app/users/" + session["uid"].get<std::string>() + "/profile";
            for (int i = 0; i < kWrites; ++i) {
                const json value = {{"coins", i}};
                const Reply written =
                    s->Handle("db/write", session["idToken"], {{"path", path}, {"value", value}});
                s->Handle("analytics/ingest", session["idToken"], {{"events", {{{"n", i}}}}});
                const Reply read = s->Handle("db/get", session["idToken"], {{"path", path}});
                // Each player has a path of its own, so the value read back can only be its own
                // last write. A reply without a value reads as null and counts as a mismatch.
                if (!written.ok() || read.body.value("value", json()) != value) ++mismatches;
            }
        });
    for (auto& t : players) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    // 8 players with 10 writes each make exactly 80. The sign-ups and analytics calls made in
    // between must not count as changes.
    EXPECT_EQ(s->ChangeVersion() - before, kPlayers * kWrites);
    EXPECT_NE(watcher->ChangeVersion(), seenBefore);
}

// Writes in a user's branch (grouped commits) and the operators' writes, one after another: a
// write replaces its whole region, a leaf at an ancestor gives way, a sibling whose name only
// starts alike stays, an update merges children, null removes.
TEST_P(ServiceTest, TreeWritesReplaceTheirRegionAndNothingBeside) {
    auto s = Open();
    const json ann = SignUp(*s);
    const std::string token = ann["idToken"];
    const std::string own = "app/users/" + ann["uid"].get<std::string>();
    struct Step {
        std::string path;  // below `own`
        json value;
        bool update;
        json expected;  // `own` afterwards
    };
    // The order matters, since each expected tree builds on the step before. The 5 at p/d gives
    // way to {"x": 1}, the update drops c, keeps d and adds f, and pp stays at 7 while p is
    // replaced by 2 and then removed.
    const Step steps[] = {
        {"p", {{"c", 1}, {"d", {{"e", 2}}}}, false, {{"p", {{"c", 1}, {"d", {{"e", 2}}}}}}},
        {"p/d", 5, false, {{"p", {{"c", 1}, {"d", 5}}}}},
        {"p/d/x", 1, false, {{"p", {{"c", 1}, {"d", {{"x", 1}}}}}}},
        {"pp", 7, false, {{"p", {{"c", 1}, {"d", {{"x", 1}}}}}, {"pp", 7}}},
        {"p", {{"c", nullptr}, {"f", 3}}, true, {{"p", {{"d", {{"x", 1}}}, {"f", 3}}}, {"pp", 7}}},
        {"p", 2, false, {{"p", 2}, {"pp", 7}}},
        {"p", nullptr, false, {{"pp", 7}}},
    };
    for (const Step& step : steps) {
        const Reply written = s->Handle(
            "db/write", token,
            {{"path", own + "/" + step.path}, {"value", step.value}, {"update", step.update}});
        ASSERT_TRUE(written.ok()) << step.path << " " << written.body.dump();
        // Reads the whole branch and not just the written path, so damage to a sibling shows as
        // well.
        EXPECT_EQ(s->Handle("db/get", token, {{"path", own}}).body["value"], step.expected)
            << step.path << " " << step.value.dump();
    }
    // The root replaces everything; a write below a scalar root replaces the root.
    ASSERT_TRUE(s->HandleTrusted("admin/write", {{"path", ""}, {"value", 4}}).ok());
    // These steps use HandleTrusted because the rules give players no access to the root.
    EXPECT_EQ(s->HandleTrusted("admin/get", {{"path", ""}}).body["value"], 4);
    ASSERT_TRUE(s->HandleTrusted("admin/write", {{"path", "z/q"}, {"value", "r"}}).ok());
    EXPECT_EQ(s->HandleTrusted("admin/get", {{"path", ""}}).body["value"],
              json({{"z", {{"q", "r"}}}}));
    ASSERT_TRUE(s->HandleTrusted("admin/write", {{"path", ""}, {"value", {{"y", 1}}}}).ok());
    EXPECT_EQ(s->HandleTrusted("admin/get", {{"path", ""}}).body["value"], json({{"y", 1}}));
}

// A feed opened on one service hears a write made through another on the same store, with the
// counter that write left; a feed with nothing new says so when its wait is over.
TEST_P(ServiceTest, AChangeFeedHearsWritesMadeThroughAnotherServer) {
    auto writer = Open();
    auto listener = Open();
    // The feed is opened before the counter is read and the write is made, so the change cannot
    // fall in a gap before it listens.
    const auto feed = listener->WatchChanges();
    const std::int64_t before = listener->ChangeVersion();
    EXPECT_FALSE(feed->Next(before, std::chrono::milliseconds(0)));
    const json ann = SignUp(*writer);
    const std::string path = "app/users/" + ann["uid"].get<std::string>() + "/profile";
    ASSERT_TRUE(writer->Handle("db/write", ann["idToken"], {{"path", path}, {"value", 1}}).ok());
    const std::int64_t after = writer->ChangeVersion();
    EXPECT_NE(after, before);
    std::optional<std::int64_t> heard;
    // Bounded, not timed: the feed answers as soon as it hears.
    for (int i = 0; i < 100 && heard != after; ++i) {
        const auto next = feed->Next(heard.value_or(before), std::chrono::milliseconds(100));
        if (next) heard = next;
    }
    EXPECT_EQ(heard, after);
}

// TEST_P bodies run only through an instantiation; the plain TEST cases above run once without it.
INSTANTIATE_FOR_BOTH_STORES(ServiceTest);

}  // namespace
}  // namespace backend_test
