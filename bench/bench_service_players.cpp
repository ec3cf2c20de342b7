// Answer times of game-service under many connected players, as players use it: 1 000 clients
// per instance, each on one kept-alive connection, pausing 0–1 s (at random) between requests
// of the game's mix (server time, country, both inboxes, both consumes). Three deployments:
//   BM_Players/1/0   one instance, SQLite, spoken to directly
//   BM_Players/1/1   one instance over PostgreSQL behind nginx (scripts/run-cluster)
//   BM_Players/2/1   two instances over PostgreSQL behind nginx, 2 000 clients
// Every client sends kRequestsPerClient requests (or stops at kRunLimit). Reported:
//   clients, requests      how many took part and how many requests were answered
//   p50_ms, p90_ms, p99_ms, max_ms
//                          time from sending a request to having its whole answer
//   failed                 requests without a valid answer (any marks the run as an error)
//   p99_vs_solo            p99 over the median answer time of one player alone asking without
//                          pauses, measured on the same deployment just before
// Traffic goes to 127.0.0.1 only.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../tests/support/GameService.h"
#include "../tests/support/TempDir.h"
#include "PlayerCrowd.h"
#include "server/HttpServer.h"

namespace {

using namespace crowd;

constexpr int kPlayersWithPosts = 50;
constexpr int kAllPosts = 3;

// The posts there are to consume.
struct Deployment {
    int port = 0;
    std::vector<std::string> allPosts;
    std::vector<std::string> userPosts;  // player p's post is userPosts[p]
};

// Seeds posts with the operator's command; `where` is {"--data-dir", DIR} or {"--database", URL}.
bool Seed(Deployment& d, const std::vector<std::string>& where) {
    auto add = [&](std::vector<std::string> audience) {
        std::vector<std::string> args = {"post"};
        args.insert(args.end(), where.begin(), where.end());
        args.insert(args.end(), audience.begin(), audience.end());
        args.insert(args.end(), {"--title", "Bench", "--items", R"([{"type":"coin","amount":5}])"});
        auto r = test_support::RunCommand(args);
        return r.status == 0 ? nlohmann::json::parse(r.out).value("postId", "") : "";
    };
    for (int i = 0; i < kAllPosts; ++i) d.allPosts.push_back(add({"--all"}));
    for (int p = 0; p < kPlayersWithPosts; ++p)
        d.userPosts.push_back(add({"--user", "bench-p" + std::to_string(p)}));
    for (const auto& ids : {d.allPosts, d.userPosts})
        for (const std::string& id : ids)
            if (id.empty()) return false;
    return true;
}

// A player's request of the game's mix; a consume may also find nothing to take.
Call Pick(int player, const Deployment& d, std::mt19937& rng) {
    std::string uid = "bench-p" + std::to_string(player);
    auto answered = [](bool consume) {
        return [consume](int status, const std::string& body) {
            bool ok = status == 200 || (consume && (status == 404 || status == 409));
            return ok && !body.empty() && (body[0] == '{' || body[0] == '[');
        };
    };
    auto post = [&](const char* path, std::string form, bool consume = false) {
        return Call{
            http::verb::post, path, std::move(form), "application/x-www-form-urlencoded", "",
            answered(consume)};
    };
    switch (std::discrete_distribution<int>({1, 1, 2, 2, 2, 2})(rng)) {
        case 0:
            return {http::verb::get, "/api/v1/time/get-timestamp", "", "", "", answered(false)};
        case 1:
            return {http::verb::get, "/api/v1/location/get-country", "", "", "", answered(false)};
        case 2:
            return post("/api/v1/inbox/get-all-users-inbox", "uid=" + uid);
        case 3:
            return post("/api/v1/inbox/consume-all-users-post",
                        "uid=" + uid + "&postId=" + d.allPosts[rng() % d.allPosts.size()], true);
        case 4:
            return post("/api/v1/inbox/get-user-inbox", "uid=" + uid);
        default: {
            // Players with posts consume their own; the others try someone's (and get 404).
            const std::string& id = d.userPosts[player % d.userPosts.size()];
            return post("/api/v1/inbox/consume-user-post", "uid=" + uid + "&postId=" + id, true);
        }
    }
}

void BM_Players(benchmark::State& state) {
    const int instances = static_cast<int>(state.range(0));
    const bool viaNginx = state.range(1) != 0;
    httpserver::RaiseOpenFileLimit();  // a socket per client

    Deployment d;
    test_support::TempDir data;
    std::unique_ptr<test_support::GameService> direct;
    std::unique_ptr<test_support::Child> cluster;
    if (!viaNginx) {
        if (!Seed(d, {"--data-dir", data.path()})) return state.SkipWithError("seeding failed");
        direct = std::make_unique<test_support::GameService>(
            std::vector<std::string>{"--data-dir", data.path()});
        d.port = direct->Port();
    } else {
        std::vector<std::string> lines;
        cluster = StartCluster(instances, GAME_SERVICE_BINARY, &lines);
        d.port = PortOf(lines, "game-service");
        std::string database;
        for (const std::string& line : lines)
            if (line.rfind("postgresql ", 0) == 0) database = line.substr(11);
        if (d.port <= 0 || database.empty())
            return state.SkipWithError("run-cluster did not start");
        if (!Seed(d, {"--database", database})) return state.SkipWithError("seeding failed");
    }
    if (d.port <= 0) return state.SkipWithError("game-service did not start");
    const Script script = [&d](int id, std::mt19937& rng) { return Pick(id, d, rng); };

    // One player alone, without pauses: the answer time the crowd's is compared with.
    Tally solo;
    RunPlayers(d.port, 0, 1, script, solo, 200, 0);

    const int clients = kClientsPerInstance * instances;
    Tally tally;
    for (auto _ : state) state.SetIterationTime(RunPlayers(d.port, 0, clients, script, tally));
    if (cluster) cluster->Terminate();
    Report(state, clients, tally, solo);
}
BENCHMARK(BM_Players)->Apply(Deployments);

}  // namespace

BENCHMARK_MAIN();
