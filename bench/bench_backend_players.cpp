// Answer times of game-backend under many connected players, as players use it: 1 000 clients
// per instance, each on one kept-alive connection, signing in anonymously once and then pausing
// 0–1 s (at random) between the game's requests: reading its profile, writing it, and sending
// an analytics event. Three deployments:
//   BM_BackendPlayers/1/0   one instance, SQLite, spoken to directly
//   BM_BackendPlayers/1/1   one instance over PostgreSQL behind nginx (scripts/run-cluster)
//   BM_BackendPlayers/2/1   two instances over PostgreSQL behind nginx, 2 000 clients
// Every client sends kRequestsPerClient requests (or stops at kRunLimit). A read must return
// the player's last acknowledged write, so a lost or reordered write counts as a failure.
// Reported as by the game-service players benchmark: clients, requests, failed, p50_ms, p90_ms,
// p99_ms, max_ms and p99_vs_solo.
//   BM_BackendDrain   one instance (SQLite, direct) sent SIGTERM 3 s into the same crowd:
//                     error_answers (answers that are not valid: must be 0), cut (requests whose
//                     connection ended without an answer: sent on an idle connection the drain
//                     was closing), refused (connections tried after it), drain_ms (SIGTERM to
//                     exit) and exit_status (0: drained).
// Traffic goes to 127.0.0.1 only.
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/TempDir.h"
#include "PlayerCrowd.h"
#include "server/HttpServer.h"

namespace {

using namespace crowd;

// What each player knows of itself; touched only by that player's calls.
struct PlayerState {
    std::string uid;
    std::string token;
    nlohmann::json written;  // the profile the server last acknowledged (null: none yet)
    int writes = 0;
};

Call Json(const std::string& op, const nlohmann::json& body, const std::string& token,
          std::function<bool(const nlohmann::json&)> check) {
    return {http::verb::post, "/v1/" + op, body.dump(), "application/json", token,
            [check = std::move(check)](int status, const std::string& text) {
                if (status != 200) return false;
                const auto answer = nlohmann::json::parse(text, nullptr, false);
                return answer.is_object() && check(answer);
            }};
}

Call Pick(PlayerState& p, std::mt19937& rng) {
    if (p.token.empty())
        return Json("auth/anonymous", nlohmann::json::object(), "", [&p](const nlohmann::json& a) {
            p.uid = a.value("uid", "");
            p.token = a.value("idToken", "");
            return !p.uid.empty() && !p.token.empty();
        });
    const std::string profile = "app/users/" + p.uid + "/profile";
    switch (rng() % 3) {
        case 0:
            return Json("db/get", {{"path", profile}}, p.token, [&p](const nlohmann::json& a) {
                return a.contains("value") && a["value"] == p.written;
            });
        case 1: {
            nlohmann::json value = {{"coins", 10 * ++p.writes}, {"level", p.writes % 7 + 1}};
            return Json("db/write", {{"path", profile}, {"value", value}}, p.token,
                        [&p, value](const nlohmann::json&) {
                            p.written = value;
                            return true;
                        });
        }
        default: {
            nlohmann::json event = {{"name", "level_end"}, {"level", rng() % 30 + 1}};
            return Json("analytics/ingest", {{"events", {event}}}, p.token,
                        [](const nlohmann::json&) { return true; });
        }
    }
}

// game-backend on a free loopback port, its data in `dir`; port 0 when it did not start.
int StartDirect(const std::string& dir, std::unique_ptr<test_support::Child>* child) {
    *child = std::make_unique<test_support::Child>(
        std::vector<std::string>{"--listen", "127.0.0.1:0", "--data-dir", dir, "--rules",
                                 std::string(GAME_SOURCE_DIR) + "/assets/backend/rules.json"},
        GAME_BACKEND_BINARY);
    auto line = (*child)->ReadLine(std::chrono::seconds(10));
    const std::string prefix = "listening on 127.0.0.1:";
    return line && line->rfind(prefix, 0) == 0 ? std::stoi(line->substr(prefix.size())) : 0;
}

void BM_BackendPlayers(benchmark::State& state) {
    const int instances = static_cast<int>(state.range(0));
    const bool viaNginx = state.range(1) != 0;
    httpserver::RaiseOpenFileLimit();  // a socket per client

    test_support::TempDir data;
    std::unique_ptr<test_support::Child> server;
    int port = 0;
    if (!viaNginx) {
        port = StartDirect(data.path().string(), &server);
    } else {
        std::vector<std::string> lines;
        server = StartCluster(instances, GAME_BACKEND_BINARY, &lines);
        port = PortOf(lines, "game-backend");
    }
    if (port <= 0) return state.SkipWithError("game-backend did not start");

    const int clients = kClientsPerInstance * instances;
    std::vector<PlayerState> players(clients + 1);  // the last one is the solo player
    const Script script = [&players](int id, std::mt19937& rng) { return Pick(players[id], rng); };

    // One player alone, without pauses: the answer time the crowd's is compared with.
    Tally solo;
    RunPlayers(port, clients, 1, script, solo, 200, 0);

    Tally tally;
    for (auto _ : state) state.SetIterationTime(RunPlayers(port, 0, clients, script, tally));
    server->Terminate();
    Report(state, clients, tally, solo);
}
BENCHMARK(BM_BackendPlayers)->Apply(Deployments);

void BM_BackendDrain(benchmark::State& state) {
    httpserver::RaiseOpenFileLimit();
    test_support::TempDir data;
    std::unique_ptr<test_support::Child> server;
    const int port = StartDirect(data.path().string(), &server);
    if (port <= 0) return state.SkipWithError("game-backend did not start");
    std::vector<PlayerState> players(kClientsPerInstance);
    const Script script = [&players](int id, std::mt19937& rng) { return Pick(players[id], rng); };
    Tally tally;
    int status = -1;
    double drainMs = 0;
    for (auto _ : state) {
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const auto signalled = Clock::now();
            status = server->Terminate();
            drainMs = std::chrono::duration<double, std::milli>(Clock::now() - signalled).count();
        });
        state.SetIterationTime(RunPlayers(port, 0, kClientsPerInstance, script, tally));
        stopper.join();
    }
    state.counters["clients"] = kClientsPerInstance;
    state.counters["answered"] = static_cast<double>(tally.latenciesMs.size());
    state.counters["error_answers"] = tally.failed - tally.cut - tally.refused;
    state.counters["cut"] = tally.cut.load();
    state.counters["refused"] = tally.refused.load();
    state.counters["drain_ms"] = drainMs;
    state.counters["exit_status"] = status;
    if (tally.failed != tally.cut + tally.refused || status != 0)
        state.SkipWithError("an answer was not valid, or the server did not drain");
}
BENCHMARK(BM_BackendDrain)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
