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
//   BM_BackendIdle    one instance (SQLite, direct, --idle-timeout 2) with the same crowd and
//                     kIdleClients more connections that ask once and then stay silent:
//                     idle_closed (of those, closed by the server: must be all), idle_close_min_s
//                     / idle_close_max_s (answer to close; at least the time-out) and failed
//                     (the crowd's requests without a valid answer: must be 0, since its pauses
//                     are shorter than the time-out).
//   BM_BackendClusterStop  two instances over PostgreSQL behind nginx (scripts/run-cluster),
//                     2 000 players; SIGTERM to the first instance 3 s in, the other goes on:
//                     failed (requests without a valid answer: must be 0), status_502 (of
//                     those, nginx's "bad gateway"), stopped (1: the instance exited).
// Traffic goes to 127.0.0.1 only.
#include <csignal>
#include <cstdio>
#include <fstream>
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
    return {http::verb::post,
            "/v1/" + op,
            body.dump(),
            "application/json",
            token,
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
int StartDirect(const std::string& dir, std::unique_ptr<test_support::Child>* child,
                std::vector<std::string> extra = {}) {
    std::vector<std::string> args{
        "--listen", "127.0.0.1:0", "--data-dir",
        dir,        "--rules",     std::string(GAME_SOURCE_DIR) + "/assets/backend/rules.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    *child = std::make_unique<test_support::Child>(args, GAME_BACKEND_BINARY);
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

// The folder run-cluster printed ("folder DIR"), or empty.
std::string FolderOf(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.rfind("folder ", 0) == 0) return line.substr(7);
    return {};
}

void BM_BackendClusterStop(benchmark::State& state) {
    httpserver::RaiseOpenFileLimit();
    std::vector<std::string> lines;
    auto cluster = StartCluster(2, GAME_BACKEND_BINARY, &lines);
    const int port = PortOf(lines, "game-backend");
    pid_t first = 0;
    std::ifstream(FolderOf(lines) + "/game-backend-1.pid") >> first;
    if (port <= 0 || first <= 0) return state.SkipWithError("the cluster did not start");
    const int clients = 2 * kClientsPerInstance;
    std::vector<PlayerState> players(clients);
    const Script script = [&players](int id, std::mt19937& rng) { return Pick(players[id], rng); };
    Tally tally;
    for (auto _ : state) {
        std::thread stopper([first] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            ::kill(first, SIGTERM);
        });
        state.SetIterationTime(RunPlayers(port, 0, clients, script, tally));
        stopper.join();
    }
    // The instance is run-cluster's child: its end shows in run-cluster's log, not here.
    const bool gone = ::kill(first, 0) != 0;
    // What nginx logged of the instances (the reasons of its 502s); refused connections are
    // left out, since nginx tries the other instance for those.
    std::ifstream nginxLog(FolderOf(lines) + "/nginx/logs/error.log");
    for (std::string line; std::getline(nginxLog, line);)
        if (line.find("upstream") != std::string::npos &&
            line.find("connect() failed") == std::string::npos)
            std::fprintf(stderr, "%s\n", line.c_str());
    cluster->Terminate();
    state.counters["clients"] = clients;
    state.counters["requests"] = static_cast<double>(tally.latenciesMs.size());
    state.counters["failed"] = tally.failed.load();
    state.counters["cut"] = tally.cut.load();
    state.counters["refused"] = tally.refused.load();
    state.counters["status_502"] = tally.errorStatuses[502];
    int otherStatuses = 0;
    for (const auto& [status, count] : tally.errorStatuses)
        if (status != 502) otherStatuses += count;
    state.counters["status_other"] = otherStatuses;
    state.counters["stopped"] = gone ? 1 : 0;
    // A run with an error shows no counters: these go to stderr as well.
    for (const auto& [name, value] : state.counters)
        std::fprintf(stderr, "%s=%g ", name.c_str(), static_cast<double>(value));
    std::fprintf(stderr, "\n");
    if (tally.failed > 0 || !gone)
        state.SkipWithError("a request failed, or the instance did not stop");
}
BENCHMARK(BM_BackendClusterStop)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

constexpr int kIdleClients = 200;
constexpr int kIdleTimeoutSeconds = 2;

// One connection that asks GET /healthz once and then waits, reading, until the server closes
// it; `closedAfter` is the seconds from the answer to the close (negative: not closed, or the
// request failed).
class IdleClient : public std::enable_shared_from_this<IdleClient> {
public:
    IdleClient(asio::io_context& io, int port, double* closedAfter)
        : m_stream(asio::make_strand(io)), m_port(port), m_closedAfter(closedAfter) {}

    void Start() {
        tcp::endpoint to(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(m_port));
        m_stream.expires_after(std::chrono::seconds(10));
        m_stream.async_connect(to, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            self->m_req = {http::verb::get, "/healthz", 11};
            self->m_req.set(http::field::host, "127.0.0.1");
            self->m_req.keep_alive(true);
            http::async_write(
                self->m_stream, self->m_req, [self](beast::error_code ec, std::size_t) {
                    if (ec) return;
                    http::async_read(
                        self->m_stream, self->m_buffer, self->m_res,
                        [self](beast::error_code ec, std::size_t) { self->OnAnswer(ec); });
                });
        });
    }

private:
    void OnAnswer(beast::error_code ec) {
        if (ec || m_res.result_int() != 200 || !m_res.keep_alive()) return;
        m_answered = Clock::now();
        // Anything but the end of the connection within the time-out and a margin is a fault.
        m_stream.expires_after(std::chrono::seconds(kIdleTimeoutSeconds + 10));
        m_stream.async_read_some(
            asio::buffer(m_byte), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                if (n == 0 && (ec == asio::error::eof || ec == asio::error::connection_reset))
                    *self->m_closedAfter =
                        std::chrono::duration<double>(Clock::now() - self->m_answered).count();
            });
    }

    beast::tcp_stream m_stream;
    int m_port;
    double* m_closedAfter;
    http::request<http::empty_body> m_req;
    http::response<http::string_body> m_res;
    beast::flat_buffer m_buffer;
    char m_byte[1];
    Clock::time_point m_answered;
};

void BM_BackendIdle(benchmark::State& state) {
    httpserver::RaiseOpenFileLimit();
    test_support::TempDir data;
    std::unique_ptr<test_support::Child> server;
    const int port = StartDirect(data.path().string(), &server,
                                 {"--idle-timeout", std::to_string(kIdleTimeoutSeconds)});
    if (port <= 0) return state.SkipWithError("game-backend did not start");
    std::vector<PlayerState> players(kClientsPerInstance);
    const Script script = [&players](int id, std::mt19937& rng) { return Pick(players[id], rng); };
    Tally tally;
    std::vector<double> closedAfter(kIdleClients, -1);
    for (auto _ : state) {
        asio::io_context io;
        for (double& c : closedAfter) std::make_shared<IdleClient>(io, port, &c)->Start();
        std::thread idle([&io] { io.run(); });
        state.SetIterationTime(RunPlayers(port, 0, kClientsPerInstance, script, tally));
        idle.join();
    }
    server->Terminate();
    const auto closed =
        std::count_if(closedAfter.begin(), closedAfter.end(), [](double c) { return c >= 0; });
    std::sort(closedAfter.begin(), closedAfter.end());
    state.counters["clients"] = kClientsPerInstance;
    state.counters["requests"] = static_cast<double>(tally.latenciesMs.size());
    state.counters["failed"] = tally.failed.load();
    state.counters["idle_closed"] = static_cast<double>(closed);
    state.counters["idle_close_min_s"] = closedAfter.front();
    state.counters["idle_close_max_s"] = closedAfter.back();
    if (tally.failed > 0 || closed != kIdleClients ||
        closedAfter.front() < kIdleTimeoutSeconds - 0.05)
        state.SkipWithError("a request failed, or an idle connection was not closed in time");
}
BENCHMARK(BM_BackendIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
