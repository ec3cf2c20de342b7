// game-service killed (SIGKILL) while it writes: every write it acknowledged is there after the
// restart. Kills come after a count of answers, not after a time, so requests are always in
// flight when it dies and the test needs no sleeping.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "service/InboxStore.h"
#include "service/PacificTime.h"
#include "support/GameService.h"
#include "support/PostgresServer.h"
#include "support/TempDir.h"

using nlohmann::json;
using test_support::Child;
using test_support::GameService;
using test_support::RunCommand;
using test_support::TempDir;

namespace {

// The test suite's run is short; scripts/run-crash-test sets GAME_SERVICE_KILLS for a long one.
int Kills(int byDefault) {
    // Unset gives the default; text that is not a number becomes 0 in atoi and is raised to 1, so
    // at least one round runs.
    const char* env = std::getenv("GAME_SERVICE_KILLS");
    return env ? std::max(1, std::atoi(env)) : byDefault;
}

constexpr int kClients = 6;

enum class Kind { Sqlite, Postgres };

class GameServiceCrash : public ::testing::TestWithParam<Kind> {};

// Each round starts the service on the same storage, lets six clients consume one post for ever
// new players, and kills it after a number of answers. Only players whose success arrived are
// noted. After the last kill the store is opened directly and each noted player must no longer be
// shown the post. Since every round reuses the storage, later rounds also test recovery from the
// earlier kills.
TEST_P(GameServiceCrash, AKilledServerKeepsEveryConsumeItAcknowledged) {
    TempDir data;
    std::vector<std::string> where = {"--data-dir", data.path()};
    std::string url;
    if (GetParam() == Kind::Postgres) {
        auto& pg = testsupport::PostgresServer::Shared();
        if (!pg.Available()) GTEST_SKIP() << pg.Why();
        url = pg.NewDatabase();
        ASSERT_FALSE(url.empty());
        where = {"--database", url};
    }
    // The post command and the service get the same storage arguments, so the service finds this
    // post in every round.
    std::vector<std::string> args = {"post"};
    args.insert(args.end(), where.begin(), where.end());
    args.insert(args.end(),
                {"--all", "--title", "Gift", "--items", R"([{"type":"coin","amount":1}])"});
    auto post = RunCommand(args);
    ASSERT_EQ(post.status, 0) << post.err;
    const std::string postId = json::parse(post.out)["postId"];

    std::mutex mutex;
    std::vector<std::string> acknowledged;
    // The database server outlives its client's kills; fewer rounds show it.
    const int kills = Kills(GetParam() == Kind::Sqlite ? 100 : 25);
    int killedInFlight = 0;
    for (int round = 0; round < kills; ++round) {
        GameService svc(where);
        ASSERT_GT(svc.Port(), 0) << svc.Err();
        // Somewhere between the first few answers and a few dozen, varying by round.
        const int killAfter = 1 + (round * 7) % 24;
        std::atomic<int> answered{0};
        std::atomic<int> inFlight{0};
        std::atomic<bool> stop{false};
        // Counts clients still in their loop, so the wait below can end early when all have lost
        // the service.
        std::atomic<int> alive{kClients};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", svc.Port());
                client.set_keep_alive(true);
                // Bounds how long a client waits for an answer that never comes, so the joins
                // below finish.
                client.set_read_timeout(5);
                for (int n = 0; !stop; ++n) {
                    // Every request is a new write: a player who has never consumed the post.
                    std::string uid = "r" + std::to_string(round) + "c" + std::to_string(c) + "n" +
                                      std::to_string(n);
                    // Raised before the request and lowered once it returns, so a value above 0
                    // means some client is waiting for its answer.
                    ++inFlight;
                    auto r = client.Post("/api/v1/inbox/consume-all-users-post",
                                         httplib::Params{{"uid", uid}, {"postId", postId}});
                    --inFlight;
                    // Without an answer the player is not noted: the consume may or may not have
                    // been stored, and either is allowed.
                    if (!r) break;  // killed
                    if (r->status == 200 && r->body == R"({"result":"success"})") {
                        // All six client threads append to this one vector.
                        std::lock_guard lock(mutex);
                        acknowledged.push_back(uid);
                    } else {
                        ADD_FAILURE() << r->status << " " << r->body;
                    }
                    ++answered;
                }
                --alive;
            });
        // Only there so a service that stopped answering can't hang the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Ends at the wanted count, when no client is left, or at the deadline. killAfter runs
        // from 1 to 24: rounds 0, 1, 2, 3 and 4 wait for 1, 8, 15, 22 and 5 answers.
        while (answered < killAfter && alive > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // Sampled just before the kill; adds 1 for the round however many requests are waiting.
        killedInFlight += inFlight > 0;
        svc.Kill();
        // Set only after the kill, so clients are still sending when the service dies. The joins
        // must come before the round ends, because the threads use its local variables by
        // reference.
        stop = true;
        for (auto& t : clients) t.join();
    }
    RecordProperty("kills", kills);
    RecordProperty("acknowledged", static_cast<int>(acknowledged.size()));
    RecordProperty("killed_in_flight", killedInFlight);
    // Integer division: 100 kills need at least 51 in flight, 25 need at least 13.
    EXPECT_GT(killedInFlight, kills / 2) << "most kills should find requests in flight";

    auto store = service::OpenInboxStore(data.path(), url);
    // The post's time window is checked against the real clock here, as the post was made without
    // an explicit one. A post still listed for a noted player means that consume was lost.
    const std::int64_t now = service::NowUnixSeconds();
    int missing = 0;
    for (const std::string& uid : acknowledged)
        if (!store->AllUsersPosts(uid, now).empty()) ++missing;
    EXPECT_EQ(missing, 0) << "of " << acknowledged.size() << " acknowledged consumes";
    RecordProperty("missing", missing);
    auto listed = store->List();
    ASSERT_EQ(listed.size(), 1u);
    // At least, not equal: a consume stored just before a kill whose answer never arrived counts
    // here but is not in acknowledged.
    EXPECT_GE(listed[0].consumedBy, static_cast<std::int64_t>(acknowledged.size()));
}

INSTANTIATE_TEST_SUITE_P(Stores, GameServiceCrash, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) {
                             return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

// Four post commands write to one folder at once and are killed as soon as a chosen one has
// printed its id. Every id that reached the output must be in the list afterwards.
TEST(GameServicePostCrash, AKilledPostCommandLeavesEveryPrintedPost) {
    TempDir data;
    std::set<std::string> printed;
    // Each round kills four processes, so 100 kills become 25 rounds; fewer than four would give 0
    // and is raised to 1.
    const int rounds = std::max(1, Kills(100) / 4);
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<Child>> posts;
        for (int i = 0; i < 4; ++i)
            posts.push_back(std::make_unique<Child>(std::vector<std::string>{
                "post", "--data-dir", data.path(), "--user", "u" + std::to_string(i), "--title",
                "T", "--items", R"([{"type":"coin","amount":1}])"}));
        // The first one to print is acknowledged; the others die wherever they are.
        auto line = posts[round % 4]->ReadLine(std::chrono::seconds(10));
        // The awaited process rotates with round % 4, so each of the four users takes its turn at
        // being the one that finished.
        ASSERT_TRUE(line);
        printed.insert(json::parse(*line)["postId"]);
        for (auto& p : posts) p->Kill();
        for (auto& p : posts) {
            // Read after the kills, when no more can be written. Only a line with its newline
            // counts as printed, since a cut-off one may hold half an id; the set absorbs an id
            // seen twice.
            std::string rest = p->Out();
            if (auto nl = rest.find('\n'); nl != std::string::npos)
                printed.insert(json::parse(rest.substr(0, nl))["postId"]);
        }
    }
    auto listed = RunCommand({"list", "--data-dir", data.path()});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::set<std::string> stored;
    std::istringstream lines(listed.out);
    for (std::string l; std::getline(lines, l);) stored.insert(json::parse(l)["postId"]);
    int missing = 0;
    // Checked in one direction only: a command killed after storing but before printing leaves a
    // post nobody was told about, which is fine.
    for (const std::string& id : printed) missing += stored.count(id) == 0;
    EXPECT_EQ(missing, 0) << "of " << printed.size() << " printed posts";
    RecordProperty("kills", rounds * 4);
    RecordProperty("acknowledged", static_cast<int>(printed.size()));
    RecordProperty("missing", missing);
}

}  // namespace
