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
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/GameService.h"
#include "../tests/support/TempDir.h"
#include "server/HttpServer.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int kClientsPerInstance = 1000;
constexpr int kRequestsPerClient = 12;
constexpr auto kRunLimit = std::chrono::seconds(60);
constexpr int kPlayersWithPosts = 50;
constexpr int kAllPosts = 3;
constexpr int kClientThreads = 4;

// Where the players connect, and the posts there are to consume.
struct Deployment {
    int port = 0;
    std::vector<std::string> allPosts;
    std::vector<std::string> userPosts;  // player p's post is userPosts[p]
    std::string problem;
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

// A client's request: the path and, for POSTs, the form.
struct Call {
    const char* path;
    std::string form;  // empty: GET
    bool consume = false;
};

Call Pick(int player, const Deployment& d, std::mt19937& rng) {
    std::string uid = "bench-p" + std::to_string(player);
    switch (std::discrete_distribution<int>({1, 1, 2, 2, 2, 2})(rng)) {
        case 0:
            return {"/api/v1/time/get-timestamp", ""};
        case 1:
            return {"/api/v1/location/get-country", ""};
        case 2:
            return {"/api/v1/inbox/get-all-users-inbox", "uid=" + uid};
        case 3:
            return {"/api/v1/inbox/consume-all-users-post",
                    "uid=" + uid + "&postId=" + d.allPosts[rng() % d.allPosts.size()], true};
        case 4:
            return {"/api/v1/inbox/get-user-inbox", "uid=" + uid};
        default: {
            // Players with posts consume their own; the others try someone's (and get 404).
            const std::string& post = d.userPosts[player % d.userPosts.size()];
            return {"/api/v1/inbox/consume-user-post", "uid=" + uid + "&postId=" + post, true};
        }
    }
}

struct Tally {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    std::atomic<int> failed{0};
    std::atomic<int> done{0};
};

// One player: connects once, then pauses and asks, over the same connection, until its share
// is done or the run's time is up.
class Player : public std::enable_shared_from_this<Player> {
public:
    Player(asio::io_context& io, int id, const Deployment& d, Tally& tally, Clock::time_point end,
           int requests = kRequestsPerClient, int maxPauseMs = 1000)
        : m_stream(asio::make_strand(io)),
          m_timer(m_stream.get_executor()),
          m_id(id),
          m_d(d),
          m_tally(tally),
          m_end(end),
          m_rng(static_cast<unsigned>(id) * 7919u + 1u),
          m_left(requests),
          m_maxPauseMs(maxPauseMs) {}

    void Start() {
        tcp::endpoint to(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(m_d.port));
        m_stream.expires_after(std::chrono::seconds(10));
        m_stream.async_connect(to, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->Fail(true);
            self->m_stream.socket().set_option(tcp::no_delay(true), ec);
            self->Pause();
        });
    }

private:
    void Pause() {
        if (m_left == 0 || Clock::now() >= m_end) return Finish();
        m_timer.expires_after(std::chrono::milliseconds(m_rng() % (m_maxPauseMs + 1)));
        m_timer.async_wait([self = shared_from_this()](beast::error_code) { self->Ask(); });
    }

    void Ask() {
        --m_left;
        m_call = Pick(m_id, m_d, m_rng);
        m_req = {};
        m_req.version(11);
        m_req.target(m_call.path);
        m_req.set(http::field::host, "127.0.0.1");
        m_req.keep_alive(true);
        if (m_call.form.empty()) {
            m_req.method(http::verb::get);
        } else {
            m_req.method(http::verb::post);
            m_req.set(http::field::content_type, "application/x-www-form-urlencoded");
            m_req.body() = m_call.form;
        }
        m_req.prepare_payload();
        m_res = {};
        m_sent = Clock::now();
        m_stream.expires_after(std::chrono::seconds(30));
        http::async_write(m_stream, m_req, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Fail(false);
            http::async_read(self->m_stream, self->m_buffer, self->m_res,
                             [self](beast::error_code ec, std::size_t) { self->OnAnswer(ec); });
        });
    }

    void OnAnswer(beast::error_code ec) {
        if (ec) return Fail(false);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - m_sent).count();
        int status = m_res.result_int();
        bool ok = status == 200 || (m_call.consume && (status == 404 || status == 409));
        ok = ok && !m_res.body().empty() && (m_res.body()[0] == '{' || m_res.body()[0] == '[');
        if (!ok) {
            ++m_tally.failed;
        } else {
            std::lock_guard lock(m_tally.mutex);
            m_tally.latenciesMs.push_back(ms);
        }
        if (!m_res.keep_alive()) return Fail(false);
        Pause();
    }

    // A request without a valid answer; the player connects again and goes on.
    void Fail(bool connecting) {
        ++m_tally.failed;
        if (connecting) --m_left;
        beast::error_code ec;
        m_stream.socket().close(ec);
        if (m_left <= 0 || Clock::now() >= m_end) return Finish();
        m_buffer.clear();
        Start();
    }

    void Finish() {
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        m_stream.close();
        ++m_tally.done;
    }

    beast::tcp_stream m_stream;
    asio::steady_timer m_timer;
    beast::flat_buffer m_buffer;
    http::request<http::string_body> m_req;
    http::response<http::string_body> m_res;
    int m_id;
    const Deployment& m_d;
    Tally& m_tally;
    Clock::time_point m_end;
    std::mt19937 m_rng;
    int m_left;
    int m_maxPauseMs;
    Call m_call{"", ""};
    Clock::time_point m_sent;
};

double Percentile(std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    std::size_t i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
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
        direct = std::make_unique<test_support::GameService>(std::vector<std::string>{"--data-dir", data.path()});
        d.port = direct->Port();
    } else {
        // The cluster script finds the programs in the build folder this benchmark belongs to.
        std::string buildDir = std::filesystem::path(GAME_SERVICE_BINARY).parent_path();
        ::setenv("BUILD_DIR", buildDir.c_str(), 1);
        cluster = std::make_unique<test_support::Child>(
            std::vector<std::string>{std::string(GAME_SOURCE_DIR) + "/scripts/run-cluster", "--no-build",
                                     "--instances", std::to_string(instances)},
            "/bin/bash");
        std::string database;
        static const std::regex kService(R"(^game-service http://127\.0\.0\.1:(\d+) .*)");
        for (;;) {
            auto line = cluster->ReadLine(std::chrono::seconds(60));
            if (!line || *line == "ready") break;
            std::smatch m;
            if (std::regex_match(*line, m, kService)) d.port = std::stoi(m[1]);
            if (line->rfind("postgresql ", 0) == 0) database = line->substr(11);
        }
        if (d.port <= 0 || database.empty()) return state.SkipWithError("run-cluster did not start");
        if (!Seed(d, {"--database", database})) return state.SkipWithError("seeding failed");
    }
    if (d.port <= 0) return state.SkipWithError("game-service did not start");

    // One player alone, without pauses: the answer time the crowd's is compared with.
    Tally solo;
    {
        asio::io_context io;
        std::make_shared<Player>(io, 0, d, solo, Clock::now() + kRunLimit, 200, 0)->Start();
        io.run();
    }
    std::sort(solo.latenciesMs.begin(), solo.latenciesMs.end());
    const double soloMedian = Percentile(solo.latenciesMs, 0.50);

    const int clients = kClientsPerInstance * instances;
    Tally tally;
    for (auto _ : state) {
        asio::io_context io(kClientThreads);
        auto start = Clock::now();
        for (int c = 0; c < clients; ++c)
            std::make_shared<Player>(io, c, d, tally, start + kRunLimit)->Start();
        std::vector<std::thread> threads;
        for (int t = 0; t < kClientThreads; ++t) threads.emplace_back([&io] { io.run(); });
        for (auto& t : threads) t.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (cluster) cluster->Terminate();

    std::vector<double>& l = tally.latenciesMs;
    std::sort(l.begin(), l.end());
    state.counters["clients"] = clients;
    state.counters["requests"] = static_cast<double>(l.size());
    state.counters["failed"] = tally.failed.load();
    state.counters["p50_ms"] = Percentile(l, 0.50);
    state.counters["p90_ms"] = Percentile(l, 0.90);
    state.counters["p99_ms"] = Percentile(l, 0.99);
    state.counters["max_ms"] = l.empty() ? 0 : l.back();
    state.counters["p99_vs_solo"] = soloMedian > 0 ? Percentile(l, 0.99) / soloMedian : 0;
    if (tally.failed + solo.failed > 0) state.SkipWithError("some requests got no valid answer");
}
BENCHMARK(BM_Players)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
