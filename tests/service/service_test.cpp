// The real game-service program: started on a loopback port with a temporary data folder and
// spoken to over HTTP the way the game speaks to it; its operator commands run as processes.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <latch>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/GameService.h"
#include "support/PostgresServer.h"
#include "support/TempDir.h"

using nlohmann::json;
using test_support::GameService;
using test_support::RunCommand;
using test_support::TempDir;

namespace {

// The paths are spelled out here rather than taken from the service, so a changed route makes
// these tests fail as it would break the game.
constexpr const char* kTimestamp = "/api/v1/time/get-timestamp";
constexpr const char* kCountry = "/api/v1/location/get-country";
constexpr const char* kAllInbox = "/api/v1/inbox/get-all-users-inbox";
constexpr const char* kAllConsume = "/api/v1/inbox/consume-all-users-post";
constexpr const char* kUserInbox = "/api/v1/inbox/get-user-inbox";
constexpr const char* kUserConsume = "/api/v1/inbox/consume-user-post";
// Needed only for PostRaw, whose caller names the content type itself. Post leaves that to
// httplib.
constexpr const char* kForm = "application/x-www-form-urlencoded";

// Status 0 stands for no HTTP answer at all, so a failed connection shows up as a wrong status in
// the caller's expectation and not as a crash.
struct Reply {
    int status = 0;
    std::string body;
};

// Opens a new connection for each call, so no test depends on what an earlier request left behind
// on one.
Reply Get(int port, const std::string& path) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get(path.c_str());
    return r ? Reply{r->status, r->body} : Reply{};
}

// httplib encodes the fields, so this can send only well-formed forms. Malformed ones go through
// PostRaw.
Reply Post(int port, const std::string& path, const httplib::Params& form) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post(path.c_str(), form);
    return r ? Reply{r->status, r->body} : Reply{};
}

// Sends the body byte for byte under the given content type, which lets a test repeat a field,
// break an escape or hit an exact size.
Reply PostRaw(int port, const std::string& path, const std::string& body, const char* type) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post(path.c_str(), body, type);
    return r ? Reply{r->status, r->body} : Reply{};
}

// The post command's answer: the stored post as JSON, or null when it was refused.
json AddPost(const TempDir& data, std::vector<std::string> args) {
    // Puts the subcommand and the data folder ahead of the caller's options. `args` is a copy, so
    // the caller's list stays as it was.
    args.insert(args.begin(), {"post", "--data-dir", data.path()});
    auto r = RunCommand(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // After a refusal the result is null. Turning its "postId" into a string then throws, which
    // ends the test instead of letting it go on with an empty id.
    return r.status == 0 ? json::parse(r.out) : json();
}

// Keeps the order in which the command prints the posts, one JSON object per line. Some tests
// index into that order.
std::vector<json> List(const TempDir& data) {
    auto r = RunCommand({"list", "--data-dir", data.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<json> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) out.push_back(json::parse(line));
    return out;
}

// The smallest item list the post command takes, for tests in which the items themselves don't
// matter.
const char* kCoins = R"([{"type":"coin","amount":100}])";

// The form with an extra field that makes the body exactly `size` bytes.
std::string Padded(const std::string& form, std::size_t size) {
    // "&pad=" adds 5 bytes, so "uid=u1" becomes 11 and a size of 8193 needs 8182 more. The size
    // must be at least that of the form plus 5, or the unsigned subtraction wraps around.
    std::string body = form + "&pad=";
    return body + std::string(size - body.size(), 'x');
}

TEST(GameService, TimestampIsTheTimeNowInUtcMinusEight) {
    TempDir data;
    GameService svc({"--data-dir", data.path()});
    ASSERT_GT(svc.Port(), 0) << svc.Err();

    // Reading the clock on both sides of the request gives a window the answer must fall in,
    // however slow the request was. Whole seconds suffice, as the answer has no finer part.
    std::time_t before = std::time(nullptr);
    Reply r = Get(svc.Port(), kTimestamp);
    std::time_t after = std::time(nullptr);
    ASSERT_EQ(r.status, 200);
    json j = json::parse(r.body);
    // The game reads the answer as a flat object of strings.
    ASSERT_TRUE(j.is_object());
    for (auto& [key, value] : j.items()) EXPECT_TRUE(value.is_string()) << key;
    std::string ts = j.at("timestamp");
    ASSERT_TRUE(std::regex_match(ts, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"))) << ts;

    // Zeroed because strptime sets only the fields named in its format.
    std::tm tm{};
    ASSERT_TRUE(strptime(ts.c_str(), "%Y-%m-%d %H:%M:%S", &tm));
    // timegm reads the fields as if they were UTC, so a time written in UTC-8 comes out 8 * 3600 =
    // 28800 seconds early. The bounds below are shifted by the same amount, with no daylight
    // saving in between.
    std::time_t read = timegm(&tm);
    EXPECT_GE(read, before - 8 * 3600);
    EXPECT_LE(read, after - 8 * 3600);
    EXPECT_EQ(svc.Stop(), 0);
}

TEST(GameService, CountryComesFromTheTableOrTheDefault) {
    TempDir data;
    std::string table = data / "countries.csv";
    std::ofstream(table) << "# network,country\n"
                            "127.0.0.0/8,no\n"
                            "not a line\n"
                            "127.0.0.1/32,KR\n"
                            "10.0.0.0/40,DE\n"
                            "127.0.0.0/8,SE\n"
                            "::1,FI\n";
    std::string wide = data / "wide.csv";
    std::ofstream(wide) << "127.0.0.0/8,NO\n";

    struct Case {
        std::vector<std::string> args;
        std::string country;
    };
    std::vector<Case> cases = {
        {{}, "US"},
        {{"--country", "GR"}, "GR"},
        {{"--country-table", wide}, "NO"},
        {{"--country-table", table, "--country", "GR"}, "KR"},  // most specific wins
    };
    // One service per case, run one after the other on the same folder, each stopped before the
    // next starts.
    for (Case& c : cases) {
        c.args.insert(c.args.begin(), {"--data-dir", data.path()});
        GameService svc(c.args);
        ASSERT_GT(svc.Port(), 0) << svc.Err();
        Reply r = Get(svc.Port(), kCountry);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(json::parse(r.body), json({{"country", c.country}})) << r.body;
        EXPECT_EQ(svc.Stop(), 0);
        // With the folder option inserted in front, index 2 holds the case's first option and
        // index 3 its value. The size check keeps the case without options from being indexed
        // there.
        if (c.args.size() > 2 && c.args[3] == table) {
            EXPECT_NE(svc.Err().find(table + ":3:"), std::string::npos) << svc.Err();
            EXPECT_NE(svc.Err().find(table + ":5:"), std::string::npos) << svc.Err();
            EXPECT_NE(svc.Err().find(table + ":6:"), std::string::npos) << svc.Err();
            EXPECT_EQ(svc.Err().find(table + ":2:"), std::string::npos) << svc.Err();
        }
    }
}

TEST(GameService, LookupAnswersIPv4AndIPv6AsTheServerWould) {
    TempDir data;
    std::string table = data / "countries.csv";
    std::ofstream(table) << "10.0.0.0/8,DE\n10.1.0.0/16,AT\n2001:db8::/32,NL\n2001:db8:1::/48,BE\n";
    auto r = RunCommand({"lookup", "--country-table", table, "10.9.9.9", "10.1.2.3",
                         "::ffff:10.1.2.3", "2001:db8:2::1", "2001:db8:1::1", "192.0.2.1", "::1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "10.9.9.9 DE\n10.1.2.3 AT\n::ffff:10.1.2.3 AT\n2001:db8:2::1 NL\n"
              "2001:db8:1::1 BE\n192.0.2.1 US\n::1 US\n");
    EXPECT_EQ(RunCommand({"lookup", "nonsense"}).status, 2);
}

// The service is already running, on an empty folder, when a test adds its posts through the
// command. Posts written by another process therefore have to appear without a restart.
class InboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        svc = std::make_unique<GameService>(std::vector<std::string>{"--data-dir", data.path()});
        ASSERT_GT(svc->Port(), 0) << svc->Err();
    }
    // Also part of each test: the service must still end with status 0 after whatever the test
    // sent it.
    void TearDown() override { EXPECT_EQ(svc->Stop(), 0) << svc->Err(); }

    // A wrong status is recorded but doesn't end the test, and an unreadable body comes back as a
    // discarded value, so the caller's comparison fails instead of the parser throwing.
    json Fetch(const char* path, const std::string& uid) {
        Reply r = Post(svc->Port(), path, {{"uid", uid}});
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body, nullptr, false);
    }
    // True exactly when the answer is the one the game takes for consumed.
    bool Consume(const char* path, const std::string& uid, const std::string& postId) {
        // The status isn't looked at, so false covers any kind of refusal and also a missing
        // answer, whose empty body doesn't parse. Exact statuses are checked in the test of bad
        // requests.
        Reply r = Post(svc->Port(), path, {{"uid", uid}, {"postId", postId}});
        json j = json::parse(r.body, nullptr, false);
        return j.is_object() && j.value("result", "") == "success";
    }

    TempDir data;
    std::unique_ptr<GameService> svc;
};

TEST_F(InboxTest, AnEmptyInboxIsAnEmptyArray) {
    // Compares the raw text, so null, an object or a wrapped list would not pass for an empty
    // inbox.
    EXPECT_EQ(Post(svc->Port(), kAllInbox, {{"uid", "u1"}}).body, "[]");
    EXPECT_EQ(Post(svc->Port(), kUserInbox, {{"uid", "u1"}}).body, "[]");
}

TEST_F(InboxTest, PostsAreShownInTheirWindowToTheirUsersUntilConsumedOnce) {
    // Mixes the accepted spellings on purpose: an item type by name and by number, a start date
    // without a time and an end date with one. The expectations below show the single form they
    // are stored in.
    json open =
        AddPost(data, {"--all", "--title", "Spring", "--message", "Have some coins", "--version",
                       "1.2", "--start", "2000-01-01", "--end", "9999-01-01 00:00:00", "--items",
                       R"([{"type":"coin","amount":100},{"type":0,"val":"7"}])"});
    // This window ended in 2001 and the next one opens in the year 9000, so neither post may
    // appear in an inbox. The operator's list still has both.
    AddPost(data, {"--all", "--title", "Over", "--start", "2000-01-01", "--end", "2001-01-01",
                   "--items", kCoins});
    AddPost(data, {"--all", "--title", "Later", "--start", "9000-01-01", "--items", kCoins});
    json mine = AddPost(data, {"--user", "u1", "--title", "Sorry", "--items",
                               R"([{"type":"extralife","amount":2}])"});
    json theirs = AddPost(data, {"--user", "u2", "--title", "Sorry", "--items", kCoins});

    json all = Fetch(kAllInbox, "u1");
    // Exactly one entry shows that the ended and the future post are held back and that user posts
    // don't leak into this inbox.
    ASSERT_EQ(all.size(), 1u) << all;
    const json& post = all[0];
    EXPECT_EQ(post["postId"], open["postId"]);
    EXPECT_EQ(post["title"], "Spring");
    EXPECT_EQ(post["message"], "Have some coins");
    EXPECT_EQ(post["version"], "1.2");
    // The name "coin" is stored as type 1 with an empty val, and the cannon given without an
    // amount gets 1.
    EXPECT_EQ(post["items"], json::parse(R"([{"type":1,"val":"","amount":100},
                                             {"type":0,"val":"7","amount":1}])"));
    // A date without a time means midnight, and the space between date and time becomes a T.
    EXPECT_EQ(post["startDate"], "2000-01-01T00:00:00");
    EXPECT_EQ(post["endDate"], "9999-01-01T00:00:00");
    EXPECT_TRUE(std::regex_match(post["createDate"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})")));

    json user = Fetch(kUserInbox, "u1");
    ASSERT_EQ(user.size(), 1u) << user;
    EXPECT_EQ(user[0]["postId"], mine["postId"]);
    EXPECT_EQ(user[0]["items"], json::parse(R"([{"type":2,"val":"","amount":2}])"));
    // User posts have no window, so the members must be missing altogether and not merely empty.
    EXPECT_FALSE(user[0].contains("startDate"));
    EXPECT_FALSE(user[0].contains("endDate"));

    const std::string openId = open["postId"], mineId = mine["postId"];
    const std::string theirsId = theirs["postId"];
    // The three refusals come before the real consumes. If one of them had quietly marked its post
    // as consumed, a later expectation for that post would fail.
    EXPECT_FALSE(Consume(kUserConsume, "u1", openId)) << "an all-users post on the user path";
    EXPECT_FALSE(Consume(kAllConsume, "u1", mineId)) << "a user post on the all-users path";
    EXPECT_FALSE(Consume(kUserConsume, "u1", theirsId)) << "someone else's post";
    EXPECT_TRUE(Consume(kAllConsume, "u1", openId));
    // The repeat must not read as success, since the game would take that as a second grant.
    EXPECT_FALSE(Consume(kAllConsume, "u1", openId));
    EXPECT_TRUE(Consume(kUserConsume, "u1", mineId));
    EXPECT_FALSE(Consume(kUserConsume, "u1", mineId));

    EXPECT_EQ(Fetch(kAllInbox, "u1"), json::array());
    EXPECT_EQ(Fetch(kUserInbox, "u1"), json::array());
    EXPECT_EQ(Fetch(kAllInbox, "u2").size(), 1u);  // consumed per user
    EXPECT_EQ(Fetch(kUserInbox, "u2").size(), 1u);
    EXPECT_TRUE(Consume(kAllConsume, "u2", openId));

    std::vector<json> listed = List(data);
    // All five posts are listed in the order they were added, including the ended, the future and
    // the consumed ones. Index 0 is therefore the Spring post and index 3 the one for u1.
    ASSERT_EQ(listed.size(), 5u);
    // Counts players, not attempts: u1 and u2 each consumed the post once, and u1's refused second
    // try adds nothing.
    EXPECT_EQ(listed[0]["consumedBy"], 2);
    EXPECT_EQ(listed[3]["consumedBy"], 1);
    EXPECT_EQ(listed[3]["audience"], "user");
    EXPECT_EQ(listed[3]["uid"], "u1");
}

TEST_F(InboxTest, ConcurrentConsumesOfOnePostGrantItOnce) {
    std::string allId = AddPost(data, {"--all", "--title", "Rush", "--items", kCoins})["postId"];
    std::string userId =
        AddPost(data, {"--user", "u1", "--title", "Rush", "--items", kCoins})["postId"];

    // The same race is run once per path, as an all-users post and a user post are consumed
    // through different endpoints.
    for (auto [path, postId] : {std::pair{kAllConsume, allId}, std::pair{kUserConsume, userId}}) {
        constexpr int kThreads = 16;
        // A latch can be used only once, so each round makes its own, along with its own counter.
        std::latch go(kThreads);
        std::atomic<int> granted{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, path = path, postId = postId] {
                httplib::Client c("127.0.0.1", svc->Port());
                // The client object is made before the wait, so that little more than the request
                // itself lies between the release and the race.
                go.arrive_and_wait();
                auto r = c.Post(path, httplib::Params{{"uid", "u1"}, {"postId", postId}});
                // Requires the exact body, so an answer that only resembles success isn't counted
                // as a grant.
                if (r && r->body == R"({"result":"success"})") ++granted;
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(granted, 1) << path;
    }
    // The stored count must agree with what the threads saw: one consumer for each of the two
    // posts.
    for (const json& p : List(data)) EXPECT_EQ(p["consumedBy"], 1);
}

// Two servers over one PostgreSQL database, as behind a load balancer: players racing through
// both still get each gift once, and the operator's commands see one inbox.
TEST(GameServiceCluster, TwoInstancesOverOnePostgresGrantAGiftOnce) {
    auto& pg = testsupport::PostgresServer::Shared();
    // Where no PostgreSQL server can be had, the test is skipped with the reason, not failed.
    if (!pg.Available()) GTEST_SKIP() << pg.Why();
    std::string url = pg.NewDatabase();
    ASSERT_FALSE(url.empty());
    // The post is stored through the database alone, with no data folder, before either instance
    // starts.
    auto post =
        RunCommand({"post", "--database", url, "--all", "--title", "Both", "--items", kCoins});
    ASSERT_EQ(post.status, 0) << post.err;
    std::string postId = json::parse(post.out)["postId"];
    GameService a({"--database", url});
    GameService b({"--database", url});
    ASSERT_GT(a.Port(), 0) << a.Err();
    ASSERT_GT(b.Port(), 0) << b.Err();

    constexpr int kThreads = 16;
    std::latch go(kThreads);
    // One counter per player, index 0 for p1 and 1 for p2, both starting at zero.
    std::atomic<int> granted[2] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Odd threads use instance a and even ones b, while the uid changes every two threads:
            // 0 is p1 on b, 1 is p1 on a, 2 is p2 on b, 3 is p2 on a. Over 16 threads each pairing
            // occurs four times, so both players race across both instances.
            httplib::Client c("127.0.0.1", i % 2 ? a.Port() : b.Port());
            go.arrive_and_wait();
            std::string uid = i % 4 < 2 ? "p1" : "p2";
            auto r = c.Post(kAllConsume, httplib::Params{{"uid", uid}, {"postId", postId}});
            if (r && r->body == R"({"result":"success"})") ++granted[uid == "p1" ? 0 : 1];
        });
    for (auto& t : threads) t.join();
    // Eight requests per player, four through each instance, and just one may succeed. A check
    // kept only in one process's memory could let one through on each side.
    EXPECT_EQ(granted[0], 1);
    EXPECT_EQ(granted[1], 1);
    // Each instance must see the shared state: b shows p1 nothing whichever instance gave the
    // grant, and a still offers the post to p3, who never asked for it.
    EXPECT_EQ(Post(b.Port(), kAllInbox, {{"uid", "p1"}}).body, "[]");
    EXPECT_EQ(json::parse(Post(a.Port(), kAllInbox, {{"uid", "p3"}}).body).size(), 1u);
    auto listed = RunCommand({"list", "--database", url});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // With a single post the output is a single line, so it can be parsed whole. The count of 2
    // stands for p1 and p2.
    EXPECT_EQ(json::parse(listed.out)["consumedBy"], 2);
    EXPECT_EQ(a.Stop(), 0);
    EXPECT_EQ(b.Stop(), 0);
    // A database URL with another scheme is refused as a bad command line.
    EXPECT_EQ(RunCommand({"list", "--database", "mysql://x"}).status, 2);
}

TEST_F(InboxTest, BadRequestsAnswerAnErrorAndChangeNothing) {
    std::string postId =
        AddPost(data, {"--user", "u1", "--title", "Keep", "--items", kCoins})["postId"];
    // Taken after the post is stored and compared at the end, so any consume that slipped through
    // would show up in consumedBy.
    std::vector<json> before = List(data);

    // `body` and `type` are used only for POST. Get sends neither, so the GET cases fill them in
    // just to complete the row.
    struct Case {
        const char* name;
        std::string method, path, body;
        const char* type;
        int status;
    };
    // Several cases carry the real postId, so they are wrong in one respect only. The body of
    // 16385 bytes, for example, would be a valid consume by u1 if the limit of 16384 weren't kept,
    // and the comparison with `before` would catch it.
    std::vector<Case> cases = {
        {"no uid", "POST", kUserInbox, "", kForm, 400},
        {"empty uid", "POST", kUserInbox, "uid=", kForm, 400},
        {"control character in uid", "POST", kUserInbox, "uid=a%0Ab", kForm, 400},
        {"uid twice", "POST", kUserConsume, "uid=u1&uid=u2&postId=" + postId, kForm, 400},
        {"no postId", "POST", kUserConsume, "uid=u1", kForm, 400},
        {"broken escape", "POST", kUserConsume, "uid=u1&postId=%G1", kForm, 400},
        {"not a form", "POST", kUserConsume, R"({"uid":"u1"})", "application/json", 415},
        {"oversized body", "POST", kUserConsume, "uid=u1&postId=" + std::string(100000, 'x'), kForm,
         413},
        {"one byte over 16 KiB", "POST", kUserConsume, Padded("uid=u1&postId=" + postId, 16385),
         kForm, 413},
        {"multipart form", "POST", kUserConsume,
         "--b\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\nu1\r\n--b--\r\n",
         "multipart/form-data; boundary=b", 415},
        {"uid not UTF-8", "POST", kUserConsume, "uid=%FF%FE&postId=" + postId, kForm, 400},
        {"unknown post", "POST", kUserConsume, "uid=u1&postId=nope", kForm, 404},
        {"GET on a POST path", "GET", kUserInbox, "", kForm, 405},
        {"POST on a GET path", "POST", kTimestamp, "uid=u1", kForm, 405},
        {"unknown path", "GET", "/api/v1/inbox/everything", "", kForm, 404},
        {"unknown path, POST", "POST", "/api/v2/inbox/get-user-inbox", "uid=u1", kForm, 404},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message inside the loop body, which the line number alone
        // couldn't do.
        SCOPED_TRACE(c.name);
        Reply r = c.method == "GET" ? Get(svc->Port(), c.path)
                                    : PostRaw(svc->Port(), c.path, c.body, c.type);
        EXPECT_EQ(r.status, c.status) << r.body;
        json j = json::parse(r.body, nullptr, false);
        // Has to hold before members are looked up. As an ASSERT it ends the whole test, so the
        // cases after a failing one aren't run.
        ASSERT_TRUE(j.is_object()) << r.body;
        ASSERT_TRUE(j.contains("error") && j["error"].is_string()) << r.body;
        EXPECT_NE(j.value("result", ""), "success");
    }
    EXPECT_EQ(List(data), before);
    // The inbox must agree with the list: the post is still there for u1 to consume.
    EXPECT_EQ(Fetch(kUserInbox, "u1").size(), 1u);
    // Bodies up to 16 KiB are read, whatever their size below it.
    for (std::size_t size : {8193u, 16384u}) {
        Reply r = PostRaw(svc->Port(), kUserInbox, Padded("uid=u1", size), kForm);
        EXPECT_EQ(r.status, 200) << size << " " << r.body;
    }
    // The service still answers after all that.
    EXPECT_EQ(Get(svc->Port(), kTimestamp).status, 200);
}

TEST(GameServiceCommands, PostRefusesWhatTheGameCouldNotReadAndStoresNothing) {
    TempDir data;
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // Wraps the item list in an otherwise complete command, so that the items alone can be the
    // reason for a refusal.
    auto items = [](const char* j) {
        return std::vector<std::string>{"--all", "--title", "T", "--items", j};
    };
    // Each row breaks one rule and keeps the rest valid. The amount 4294967296 is 2^32, one more
    // than 32 unsigned bits can hold, and in "\xc3(" a lead byte is followed by a character that
    // can't continue it.
    std::vector<Case> cases = {
        {"items not JSON", items("[{")},
        {"items not an array", items(R"({"type":1,"amount":1})")},
        {"no items", items("[]")},
        {"type out of range", items(R"([{"type":4,"amount":1}])")},
        {"unknown type name", items(R"([{"type":"gold","amount":1}])")},
        {"coin without amount", items(R"([{"type":"coin"}])")},
        {"zero coins", items(R"([{"type":"coin","amount":0}])")},
        {"negative amount", items(R"([{"type":"coin","amount":-1}])")},
        {"amount beyond 32 bits", items(R"([{"type":"coin","amount":4294967296}])")},
        {"fractional amount", items(R"([{"type":"coin","amount":1.5}])")},
        {"cannon without an index", items(R"([{"type":"cannon","val":"big"}])")},
        {"no such cannon", items(R"([{"type":"cannon","val":"999"}])")},
        {"cannon 0", items(R"([{"type":"cannon","val":"0"}])")},
        {"no such upgrade", items(R"([{"type":"upgrade","val":"x"}])")},
        {"upgrade unnamed", items(R"([{"type":"upgrade"}])")},
        {"backend key file missing",
         {"--user", "u1", "--title", "T", "--items", kCoins, "--backend-url", "http://127.0.0.1:1",
          "--backend-admin-key-file", data / "no-admin.key"}},
        {"backend not over HTTP",
         {"--user", "u1", "--title", "T", "--items", kCoins, "--backend-url", "ftp://x",
          "--backend-admin-key-file", data / "no-admin.key"}},
        {"misspelt member", items(R"([{"type":"coin","amout":5}])")},
        {"val not a string", items(R"([{"type":"cannon","val":3}])")},
        {"both audiences", {"--all", "--user", "u1", "--title", "T", "--items", kCoins}},
        {"no audience", {"--title", "T", "--items", kCoins}},
        {"window on a user post",
         {"--user", "u1", "--start", "2000-01-01", "--title", "T", "--items", kCoins}},
        {"start after end",
         {"--all", "--start", "2030-01-02", "--end", "2030-01-01", "--title", "T", "--items",
          kCoins}},
        {"no such date", {"--all", "--start", "2021-13-04", "--title", "T", "--items", kCoins}},
        {"date with no space",
         {"--all", "--start", "2021-03-04X05:06:07", "--title", "T", "--items", kCoins}},
        {"\"error\" in a text",
         {"--all", "--title", "T", "--message", "no error here", "--items", kCoins}},
        {"empty title", {"--all", "--title", "", "--items", kCoins}},
        {"uid not UTF-8", {"--user", "u\xff\xfe", "--title", "T", "--items", kCoins}},
        {"title not UTF-8", {"--all", "--title", "\xc3(", "--items", kCoins}},
        {"no title", {"--all", "--items", kCoins}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.args.insert(c.args.begin(), {"post", "--data-dir", data.path()});
        auto r = RunCommand(c.args);
        // Status 2 marks a refused command line, and nothing may appear on standard output, where
        // a caller would expect the stored post.
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one line
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Checked once after the loop: none of the refused commands may have left a post behind, not
    // even one that failed late, such as over the backend's key file.
    EXPECT_TRUE(List(data).empty());
    // The line says what would have been right.
    auto refusal = [&](const char* itemsJson) {
        return RunCommand({"post", "--data-dir", data.path(), "--all", "--title", "T", "--items",
                           itemsJson})
            .err;
    };
    EXPECT_NE(refusal(R"([{"type":"cannon","val":"999"}])").find("1 to 12"), std::string::npos);
    EXPECT_NE(refusal(R"([{"type":"upgrade","val":"x"}])").find("\"offline_earnings\""),
              std::string::npos);
    // The message must name the path it was given, so an operator can tell which file is missing.
    const auto missingKey = RunCommand(
        {"post", "--data-dir", data.path(), "--user", "u1", "--title", "T", "--items", kCoins,
         "--backend-url", "http://127.0.0.1:1", "--backend-admin-key-file", data / "no-admin.key"});
    EXPECT_NE(missingKey.err.find("no such file '" + (data / "no-admin.key").string() + "'"),
              std::string::npos)
        << missingKey.err;

    // Names and defaults are stored in the game's form; offsets are turned into UTC-8.
    json p =
        AddPost(data, {"--all", "--title", "T", "--start", "2021-03-04T13:06:07Z", "--items",
                       R"([{"type":"upgrade","val":"fire_speed"},{"type":"cannon","val":"12"}])"});
    // The upgrade becomes type 3 and the cannon type 0, each with the default amount of 1. The 12
    // is also the highest cannon number that the refusal message above allows.
    EXPECT_EQ(p["items"], json::parse(R"([{"type":3,"val":"fire_speed","amount":1},
                                          {"type":0,"val":"12","amount":1}])"));
    // The trailing Z marks UTC, and 13:06:07 less eight hours is 05:06:07.
    EXPECT_EQ(p["startDate"], "2021-03-04T05:06:07");
    // Without --end, an all-users post gets this far-off date rather than a missing member.
    EXPECT_EQ(p["endDate"], "9999-12-31T23:59:59");
    std::vector<json> listed = List(data);
    // Also shows that the refused commands run after the loop stored nothing.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["postId"], p["postId"]);
    EXPECT_EQ(listed[0]["consumedBy"], 0);
}

// The service knows the game's cannons without reading its tables: it must know the same ones.
TEST(GameServiceCommands, PostTakesExactlyTheCannonsOfTheGamesTable) {
    TempDir data;
    std::ifstream file(std::string(GAME_SOURCE_DIR) + "/assets/TableDatas/t_character.json");
    // A file that can't be opened reads as empty input, on which the parser throws, so a wrong
    // path fails the test instead of passing it with no rows.
    const json table = json::parse(file);
    ASSERT_FALSE(table.empty());
    // Starts from a real row, so the minimum isn't pulled down to 0 by a made-up starting value.
    // The table needs at least one row, as asserted above.
    int first = table[0]["index"], last = first;
    for (const json& row : table) {
        first = std::min(first, row["index"].get<int>());
        last = std::max(last, row["index"].get<int>());
    }
    auto post = [&](int index) {
        // The index goes in as text, because a cannon's val must be a string: 12 gives
        // [{"type":"cannon","val":"12"}].
        const std::string item = R"([{"type":"cannon","val":")" + std::to_string(index) + "\"}]";
        return RunCommand(
                   {"post", "--data-dir", data.path(), "--all", "--title", "T", "--items", item})
            .status;
    };
    // Tests both sides of each end: for a table running from 1 to 12, the numbers 1 and 12 must be
    // taken and 0 and 13 refused. A cannon added at either end of the table then fails here until
    // the service knows it.
    EXPECT_EQ(post(first), 0);
    EXPECT_EQ(post(last), 0);
    EXPECT_EQ(post(first - 1), 2);
    EXPECT_EQ(post(last + 1), 2);
}

TEST(GameServiceCommands, StoredTextThatIsNotUtf8IsListedAndServedWithReplacements) {
    TempDir data;
    std::string id = AddPost(data, {"--all", "--title", "Fine", "--items", kCoins})["postId"];
    AddPost(data, {"--user", "u1", "--title", "Fine", "--items", kCoins});
    // As a writer that didn't check its input would have left them (and an earlier version,
    // which took any upgrade name and cannon number).
    sqlite3* db = nullptr;
    // Opens the database file directly, which gets past the checks of the post command. No service
    // is running on the folder at this point.
    ASSERT_EQ(sqlite3_open((data / "inbox.db").c_str(), &db), SQLITE_OK);
    // CAST from a blob keeps the bytes as they are, so SQLite stores text that isn't UTF-8. The
    // CASE leaves the missing uid of the all-users post NULL, since filling it in would change
    // whom the post is for.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE posts SET title = CAST(X'42C328FF' AS TEXT), "
                           "uid = CASE WHEN uid IS NULL THEN NULL ELSE CAST(X'75FF' AS TEXT) END, "
                           "items = '[{\"type\":3,\"val\":\"fireRate\",\"amount\":1},"
                           "{\"type\":0,\"val\":\"999\",\"amount\":1}]'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the command and the service open the same file, so this connection can't hold
    // a lock against them.
    sqlite3_close(db);

    std::vector<json> listed = List(data);
    ASSERT_EQ(listed.size(), 2u);
    // The bytes EF BF BD are the replacement character U+FFFD. Each bad byte gives one of its own,
    // and the valid "(" after the first is kept rather than swallowed with it.
    EXPECT_EQ(listed[0]["title"], "B\xef\xbf\xbd(\xef\xbf\xbd");
    EXPECT_EQ(listed[1]["uid"], "u\xef\xbf\xbd");
    GameService svc({"--data-dir", data.path()});
    // One bad text must not spoil the whole answer: the inbox still has to be valid JSON with
    // status 200.
    Reply r = Post(svc.Port(), kAllInbox, {{"uid", "u2"}});
    EXPECT_EQ(r.status, 200);
    json inbox = json::parse(r.body, nullptr, false);
    ASSERT_TRUE(inbox.is_array() && inbox.size() == 1) << r.body;
    EXPECT_EQ(inbox[0]["postId"], id);
    // The post command would refuse this upgrade name today, yet a stored one is served unchanged.
    // The rules for items apply when a post is added, not when it is read.
    EXPECT_EQ(inbox[0]["items"][0]["val"], "fireRate");
    EXPECT_EQ(svc.Stop(), 0);
}

TEST(GameServiceCommands, BadCommandLinesEndWithStatusTwo) {
    TempDir data;
    // Each row is one mistake away from a valid command: 70000 is above the highest port, 65535,
    // and "USA" has three letters where a country code has two. The last two rows are a subcommand
    // without its folder and an unknown word.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--data-dir", data.path()},                                 // no --listen
             {"--listen", "127.0.0.1", "--data-dir", data.path()},        // no port
             {"--listen", "127.0.0.1:70000", "--data-dir", data.path()},  // no such port
             {"--listen", "127.0.0.1:0"},                                 // no data folder
             {"--listen", "127.0.0.1:0", "--data-dir", data.path(), "--country", "USA"},
             {"--listen", "127.0.0.1:0", "--data-dir", data.path(), "--threads", "999"},
             {"--listen", "127.0.0.1:0", "--data-dir", data.path(), "--country-table",
              data / "missing.csv"},
             {"list"},
             {"frobnicate"},
         }) {
        auto r = RunCommand(args);
        // Printing the output along with the status shows what the command did if it accepted the
        // line after all.
        EXPECT_EQ(r.status, 2) << args[0] << " " << r.out;
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
