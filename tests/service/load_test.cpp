// Fifty players' clients at once against the real game-service on loopback. Every answer must be
// a valid one for its endpoint, and no post may be granted twice to one player, however consumes
// of the same post by the same player and by other players interleave; afterwards the inboxes
// and the operator's list agree with the grants the clients saw.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/GameService.h"
#include "support/TempDir.h"

using nlohmann::json;
using test_support::GameService;
using test_support::RunCommand;
using test_support::TempDir;

namespace {

// With 50 clients sharing 10 uids, several clients act as the same player at once. The posts come
// to 3 + 10 * 2 = 23, and the requests to 5000 / 50 = 100 a client. Few posts against that many
// requests is what makes repeated consumes, and so refusals, common.
constexpr int kClients = 50;
constexpr int kRequests = 5000;
constexpr int kUids = 10;
constexpr int kAllPosts = 3;
constexpr int kUserPostsPerUid = 2;
// Far beyond what the run needs; only there so a stuck service can't hang the test.
constexpr auto kDeadline = std::chrono::seconds(60);

enum class Endpoint { Timestamp, Country, AllInbox, AllConsume, UserInbox, UserConsume };

// The switch has no default, so a compiler can warn when an Endpoint is added without a path. The
// empty string after it is reached only by a value outside the enum.
const char* PathOf(Endpoint e) {
    switch (e) {
        case Endpoint::Timestamp:
            return "/api/v1/time/get-timestamp";
        case Endpoint::Country:
            return "/api/v1/location/get-country";
        case Endpoint::AllInbox:
            return "/api/v1/inbox/get-all-users-inbox";
        case Endpoint::AllConsume:
            return "/api/v1/inbox/consume-all-users-post";
        case Endpoint::UserInbox:
            return "/api/v1/inbox/get-user-inbox";
        case Endpoint::UserConsume:
            return "/api/v1/inbox/consume-user-post";
    }
    return "";
}

// Inside the test a player is an index from 0 to kUids - 1, which also picks the ledger row. This
// text form is for command arguments, requests and messages.
std::string Uid(int i) {
    return "load-u" + std::to_string(i);
}

// A post's position in `posts` is its number everywhere else: in Request::post, in the ledger's
// columns and in the settledBefore snapshot. The vector must therefore not be reordered after
// SetUp.
struct SeededPost {
    std::string id;
    json wire;       // exactly what the inbox must answer for it
    int owner = -1;  // the uid index of a user post; -1 for an all-users post
};

// Failed is an answer that breaks the endpoint's rules, or no answer at all. NotTheirs and
// AlreadyConsumed are correct refusals and are counted as such.
enum class Outcome { Answered, Granted, AlreadyConsumed, NotTheirs, Failed };

// What the clients learnt, per (uid, post): how many grants, and whether some answer (a grant or
// an "already consumed") has shown the post consumed for that uid.
class Ledger {
public:
    // The vectors get their full size here, kUids * posts cells starting at 0 and false, because
    // atomics can't be moved and so the vectors can't grow later.
    explicit Ledger(int posts)
        : m_posts(posts), m_grants(kUids * posts), m_settled(kUids * posts) {}
    // One row per uid, one column per post: with 23 posts, uid 2 and post 4 land in cell 2 * 23 +
    // 4 = 50. Neither index is range-checked.
    std::atomic<int>& Grants(int uid, int post) { return m_grants[uid * m_posts + post]; }
    std::atomic<bool>& Settled(int uid, int post) { return m_settled[uid * m_posts + post]; }

private:
    int m_posts;
    std::vector<std::atomic<int>> m_grants;
    std::vector<std::atomic<bool>> m_settled;
};

// A post of -1 means that the request carries no postId, which is how Send tells an inbox request
// from a consume.
struct Request {
    Endpoint endpoint = Endpoint::Timestamp;
    int uid = 0;
    int post = -1;
};

class LoadTest : public ::testing::Test {
protected:
    // The seeding order fixes the numbering that Pick computes with: all-users posts take 0 to 2,
    // then uid u owns 3 + 2u and 4 + 2u. The service starts only once the posts are stored.
    void SetUp() override {
        for (int i = 0; i < kAllPosts; ++i) Seed({"--all"}, -1, i);
        for (int u = 0; u < kUids; ++u)
            for (int i = 0; i < kUserPostsPerUid; ++i) Seed({"--user", Uid(u)}, u, i);
        // An ASSERT inside Seed leaves only Seed, not SetUp. A refused post is never added to the
        // vector, so this count is what stops the test before wrong indexes are used.
        ASSERT_EQ(posts.size(), std::size_t(kAllPosts + kUids * kUserPostsPerUid));
        svc = std::make_unique<GameService>(std::vector<std::string>{"--data-dir", data.path()});
        ASSERT_GT(svc->Port(), 0) << svc->Err();
    }

    void Seed(std::vector<std::string> audience, int owner, int n) {
        std::vector<std::string> args = {"post", "--data-dir", data.path()};
        args.insert(args.end(), audience.begin(), audience.end());
        // The title holds owner and number, such as "Load 3.1" or "Load -1.0", so each seeded post
        // differs visibly in a failure message.
        std::string title = "Load " + std::to_string(owner) + "." + std::to_string(n);
        args.insert(args.end(), {"--title", title, "--message", "Thanks for playing", "--items",
                                 R"([{"type":"coin","amount":50},{"type":"cannon","val":"3"}])"});
        auto r = RunCommand(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The command prints the stored post with its audience and uid, which the inbox leaves
        // out. With those two erased, the rest must equal the inbox entry member for member, as
        // Judge compares them.
        json j = json::parse(r.out);
        j.erase("audience");
        j.erase("uid");
        posts.push_back({j.at("postId"), j, owner});
    }

    // Own or all-users posts answer a grant or "already consumed"; someone else's post "not
    // found".
    bool Grantable(int uid, int post) const {
        // Judge uses this to choose between a grant or conflict and "not found", and the final
        // check uses it to require zero grants for other players' posts.
        return posts[post].owner == -1 || posts[post].owner == uid;
    }

    // The first two requests of every client hit one post each at once, from the same uid and
    // from others; the rest are a mix over all six endpoints.
    Request Pick(int client, int n, std::mt19937& rng) const {
        const int firstUserPost = kAllPosts;  // uid 0's first post
        // client % 5 puts ten clients on each of uids 0 to 4, all after post 0. At most one of
        // each ten may be granted it, so refusals as already consumed are certain to come up.
        if (n == 0) return {Endpoint::AllConsume, client % 5, 0};
        // client % 3 gives 17 clients the owning uid 0, while the other 33 ask as uid 1 or 2 and
        // must be told "not found".
        if (n == 1) return {Endpoint::UserConsume, client % 3, firstUserPost};
        // The weights follow the order of the Endpoint enumerators, since the drawn index is cast
        // straight to one. They add up to 10, so each consume and inbox endpoint gets about a
        // fifth of the mix, and timestamp and country a tenth each.
        static const std::vector<double> weights = {1, 1, 2, 2, 2, 2};
        std::discrete_distribution<int> endpoint(weights.begin(), weights.end());
        std::uniform_int_distribution<int> uid(0, kUids - 1);
        // A braced list is evaluated left to right, so the endpoint is drawn before the uid. That
        // keeps the sequence of draws fixed for a given seed.
        Request r{static_cast<Endpoint>(endpoint(rng)), uid(rng), -1};
        if (r.endpoint == Endpoint::AllConsume) {
            r.post = std::uniform_int_distribution<int>(0, kAllPosts - 1)(rng);
        } else if (r.endpoint == Endpoint::UserConsume) {
            // Mostly the uid's own posts; a quarter of the time anyone's.
            int owner = rng() % 4 == 0 ? uid(rng) : r.uid;
            int which = std::uniform_int_distribution<int>(0, kUserPostsPerUid - 1)(rng);
            // Mirrors the order of SetUp: owner 4 with which 1 gives 3 + 4 * 2 + 1 = 12.
            r.post = kAllPosts + owner * kUserPostsPerUid + which;
        }
        return r;
    }

    // Checks an answer against what the endpoint may say; `settledBefore` marks the posts an
    // earlier answer had shown consumed for this uid, which no inbox may show again.
    Outcome Judge(const Request& q, const httplib::Result& r,
                  const std::vector<bool>& settledBefore, std::string* why) const {
        // An answer must exist before its status or body is read below, because `r` holds no
        // response when the request failed.
        if (!r) {
            *why = "no answer: " + httplib::to_string(r.error());
            return Outcome::Failed;
        }
        // Parsing without exceptions turns a broken body into a discarded value, which is neither
        // object nor array, so the checks below reject it instead of throwing inside a client
        // thread.
        json j = json::parse(r->body, nullptr, false);
        auto fail = [&](const std::string& what) {
            *why = what + ": " + std::to_string(r->status) + " " + r->body;
            return Outcome::Failed;
        };
        switch (q.endpoint) {
            case Endpoint::Timestamp: {
                // Compiled once and shared by the client threads. Initialising a local static is
                // thread-safe, and matching only reads it.
                static const std::regex kStamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
                // The size check rejects extra members, and regex_match has to cover the whole
                // string, so trailing text such as a zone suffix fails too.
                bool ok = r->status == 200 && j.is_object() && j.size() == 1 &&
                          j.contains("timestamp") && j["timestamp"].is_string() &&
                          std::regex_match(j["timestamp"].get<std::string>(), kStamp);
                return ok ? Outcome::Answered : fail("timestamp");
            }
            case Endpoint::Country:
                return r->status == 200 && j == json{{"country", "US"}} ? Outcome::Answered
                                                                        : fail("country");
            case Endpoint::AllInbox:
            case Endpoint::UserInbox: {
                if (r->status != 200 || !j.is_array()) return fail("inbox");
                std::set<int> seen;
                for (const json& p : j) {
                    // Stays -1 for an entry that isn't an object or whose id matches no seeded
                    // post.
                    int found = -1;
                    for (std::size_t i = 0; i < posts.size(); ++i)
                        if (p.is_object() && p.value("postId", "") == posts[i].id)
                            found = static_cast<int>(i);
                    // The two inboxes are strictly separate: the all-users one may show only posts
                    // without an owner, the user one only posts owned by the asking uid.
                    bool mine = found >= 0 &&
                                (q.endpoint == Endpoint::AllInbox ? posts[found].owner == -1
                                                                  : posts[found].owner == q.uid);
                    // Has to come before the checks below, which use `found` as an index and would
                    // read outside the vector with -1.
                    if (!mine) return fail("inbox shows a post not meant for " + Uid(q.uid));
                    if (p != posts[found].wire)
                        return fail("inbox changed post " + posts[found].id);
                    if (!seen.insert(found).second) return fail("inbox repeats a post");
                    // Only posts settled before the request was sent count here. One consumed
                    // while the request was under way may still be listed, and that is no error.
                    if (settledBefore[found]) return fail("inbox shows a consumed post");
                }
                return Outcome::Answered;
            }
            case Endpoint::AllConsume:
            case Endpoint::UserConsume: {
                // Ownership is tested first: for someone else's post only a 404 will do, whether
                // or not its owner has consumed it.
                if (!Grantable(q.uid, q.post)) {
                    bool ok = r->status == 404 && j.is_object() &&
                              j.value("result", "") == "fail" && j.contains("error") &&
                              j["error"].is_string();
                    return ok ? Outcome::NotTheirs : fail("someone else's post");
                }
                if (r->status == 200 && j == json{{"result", "success"}}) return Outcome::Granted;
                // A refusal needs status 409 and exactly the members "result" and "error". The
                // wording of the error is left open.
                bool refused = r->status == 409 && j.is_object() && j.size() == 2 &&
                               j.value("result", "") == "fail" && j.contains("error") &&
                               j["error"].is_string();
                return refused ? Outcome::AlreadyConsumed : fail("consume");
            }
        }
        return fail("unknown endpoint");
    }

    // Runs in many threads at once on the same fixture. That works because `posts` no longer
    // changes after SetUp and each thread passes its own client.
    httplib::Result Send(httplib::Client& client, const Request& q) const {
        const char* path = PathOf(q.endpoint);
        if (q.endpoint == Endpoint::Timestamp || q.endpoint == Endpoint::Country)
            return client.Get(path);
        if (q.post < 0) return client.Post(path, httplib::Params{{"uid", Uid(q.uid)}});
        return client.Post(path,
                           httplib::Params{{"uid", Uid(q.uid)}, {"postId", posts[q.post].id}});
    }

    // The expectation doesn't end the function. With no answer it returns an empty set, so the
    // caller's comparison also fails wherever posts were still due.
    std::set<std::string> InboxIds(httplib::Client& c, Endpoint e, int uid) {
        std::set<std::string> ids;
        auto r = c.Post(PathOf(e), httplib::Params{{"uid", Uid(uid)}});
        EXPECT_TRUE(r && r->status == 200) << PathOf(e);
        if (!r) return ids;
        for (const json& p : json::parse(r->body, nullptr, false))
            ids.insert(p.value("postId", ""));
        return ids;
    }

    // Members are destroyed in reverse order, so the service object goes before the folder it
    // works in. Keep `data` declared ahead of `svc`.
    TempDir data;
    std::vector<SeededPost> posts;
    std::unique_ptr<GameService> svc;
};

TEST_F(LoadTest, FiftyClientsGetValidAnswersAndEachPostIsGrantedOncePerUid) {
    const int postCount = static_cast<int>(posts.size());
    Ledger ledger(postCount);
    std::atomic<int> sent{0}, granted{0}, alreadyConsumed{0}, notTheirs{0};
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    std::atomic<int> failed{0};

    // Taken once, before the threads start, so the clients share one end time. It is checked only
    // between requests, so the per-request timeouts bound the last one.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    // Each client sets up its connection object and then waits here. The last of the 50 to arrive
    // releases them together, so the first requests really collide.
    std::latch go(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", svc->Port());
            // As the game's libcurl client: one kept-alive connection, no Nagle delay.
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_connection_timeout(5);
            client.set_read_timeout(10);
            client.set_write_timeout(5);
            // A fixed seed per client makes its sequence of requests the same in each run and
            // different from its neighbours'. How the clients interleave still varies.
            std::mt19937 rng(1000 + c);
            // Spreads a remainder over the first clients: 5000 gives 100 each, while 5003 would
            // give the first three 101, so the shares always add up to kRequests.
            const int share = kRequests / kClients + (c < kRequests % kClients ? 1 : 0);
            go.arrive_and_wait();
            for (int n = 0; n < share && std::chrono::steady_clock::now() < deadline; ++n) {
                Request q = Pick(c, n, rng);
                // The snapshot has to be taken before Send. Read afterwards, it could include a
                // consume that finished while this request was under way, and a correct inbox
                // would be judged wrong.
                std::vector<bool> settledBefore(postCount);
                for (int p = 0; p < postCount; ++p)
                    settledBefore[p] = ledger.Settled(q.uid, p).load();
                httplib::Result r = Send(client, q);
                ++sent;
                std::string why;
                switch (Judge(q, r, settledBefore, &why)) {
                    case Outcome::Answered:
                        break;
                    case Outcome::Granted:
                        ++granted;
                        // Another client may take its snapshot before these two updates land. It
                        // then merely checks less strictly, since a missing mark never makes a
                        // valid inbox fail.
                        ++ledger.Grants(q.uid, q.post);
                        ledger.Settled(q.uid, q.post) = true;
                        break;
                    case Outcome::AlreadyConsumed:
                        ++alreadyConsumed;
                        ledger.Settled(q.uid, q.post) = true;
                        break;
                    case Outcome::NotTheirs:
                        ++notTheirs;
                        break;
                    case Outcome::Failed: {
                        ++failed;
                        // The vector needs the lock, while the counter beside it is atomic. Only
                        // ten messages are kept, but `failed` still counts them all.
                        std::lock_guard lock(failuresMutex);
                        if (failures.size() < 10)
                            failures.push_back(std::string(PathOf(q.endpoint)) + " " + Uid(q.uid) +
                                               ": " + why);
                        break;
                    }
                }
            }
        });
    // After the joins no thread writes any more, so the plain reads of the ledger and of
    // `failures` below are free of races.
    for (std::thread& t : clients) t.join();

    RecordProperty("granted", granted.load());
    RecordProperty("already_consumed", alreadyConsumed.load());
    RecordProperty("not_theirs", notTheirs.load());
    EXPECT_EQ(sent, kRequests) << "the clients ran out of time";
    EXPECT_EQ(failed, 0);
    for (const std::string& f : failures) ADD_FAILURE() << f;
    // The mix reached both refusals, not only first grants.
    EXPECT_GT(alreadyConsumed, 0);
    // Guaranteed by each client's second request, in which 33 clients ask for a post of uid 0
    // under another uid.
    EXPECT_GT(notTheirs, 0);

    for (int u = 0; u < kUids; ++u)
        for (int p = 0; p < postCount; ++p) {
            // A consumed answer means some client was granted it; never two.
            int grants = ledger.Grants(u, p);
            // Fails both ways: two grants give 2 against 1, and a refusal for a post that no
            // client was ever granted gives 0 against 1.
            EXPECT_EQ(grants, ledger.Settled(u, p) ? 1 : 0) << Uid(u) << " " << posts[p].id;
            if (!Grantable(u, p)) {
                EXPECT_EQ(grants, 0);
            }
        }

    // The service's own view afterwards agrees with the grants the clients saw.
    httplib::Client check("127.0.0.1", svc->Port());
    for (int u = 0; u < kUids; ++u) {
        // What each inbox must still hold is worked out from the ledger alone: posts meant for
        // this uid, less those granted to it.
        std::set<std::string> wantAll, wantUser;
        for (int p = 0; p < postCount; ++p) {
            if (ledger.Grants(u, p) > 0) continue;
            if (posts[p].owner == -1) wantAll.insert(posts[p].id);
            if (posts[p].owner == u) wantUser.insert(posts[p].id);
        }
        // Comparing whole sets catches a consumed post that came back as well as an unconsumed one
        // that vanished.
        EXPECT_EQ(InboxIds(check, Endpoint::AllInbox, u), wantAll) << Uid(u);
        EXPECT_EQ(InboxIds(check, Endpoint::UserInbox, u), wantUser) << Uid(u);
    }

    // The operator's command runs as its own process while the service is still up, so both read
    // the same stored state.
    auto listed = RunCommand({"list", "--data-dir", data.path()});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::istringstream lines(listed.out);
    int rows = 0;
    // The command prints one JSON object per line. `rows` goes up with each line and is compared
    // with the number of seeded posts at the end.
    for (std::string line; std::getline(lines, line); ++rows) {
        json row = json::parse(line);
        int p = 0;
        while (p < postCount && posts[p].id != row["postId"]) ++p;
        // The search stops at postCount when the id is unknown, and posts[p] below would then be
        // out of range.
        ASSERT_LT(p, postCount) << line;
        int grants = 0;
        // Sums over the uids, so an all-users post can reach 10 while a user post can reach 1 at
        // most.
        for (int u = 0; u < kUids; ++u) grants += ledger.Grants(u, p);
        EXPECT_EQ(row["consumedBy"], grants) << posts[p].id;
    }
    EXPECT_EQ(rows, postCount);

    EXPECT_EQ(svc->Stop(), 0);
    EXPECT_EQ(svc->Err(), "");
}

}  // namespace
