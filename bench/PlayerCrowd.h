#pragma once
// Many players against one of our HTTP servers, as players use it: each on one kept-alive
// connection, pausing 0–1 s (at random) between the requests a script gives it. Shared by the
// players benchmarks of game-service and game-backend. Traffic goes to 127.0.0.1 only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/GameService.h"

namespace crowd {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int kClientsPerInstance = 1000;
constexpr int kRequestsPerClient = 12;
constexpr auto kRunLimit = std::chrono::seconds(60);
constexpr int kClientThreads = 4;

// One request of a player.
struct Call {
    http::verb method = http::verb::get;
    std::string target;
    std::string body;  // sent when not empty
    std::string contentType;
    std::string bearer;  // an Authorization: Bearer header when not empty
    // Whether the answer is a valid one; where a player also keeps what it learnt (a token).
    std::function<bool(int status, const std::string& body)> accept;
};

// What player `id` asks next. Each player's calls run one after another, so a script may keep
// per-player state indexed by id without a lock.
using Script = std::function<Call(int id, std::mt19937& rng)>;

struct Tally {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    std::atomic<int> failed{0};
    // Of those failed: the connection ended before the answer came, or could not be made.
    std::atomic<int> cut{0};
    std::atomic<int> refused{0};
    std::atomic<int> done{0};
    // Answers with a status outside 2xx (counted in `failed` too), by status; under `mutex`.
    std::map<int, int> errorStatuses;
};

// One player: connects once, then pauses and asks, over the same connection, until its share
// is done or the run's time is up.
class Player : public std::enable_shared_from_this<Player> {
public:
    Player(asio::io_context& io, int port, int id, const Script& script, Tally& tally,
           Clock::time_point end, int requests, int maxPauseMs)
        : m_stream(asio::make_strand(io)),
          m_timer(m_stream.get_executor()),
          m_port(port),
          m_id(id),
          m_script(script),
          m_tally(tally),
          m_end(end),
          m_rng(static_cast<unsigned>(id) * 7919u + 1u),
          m_left(requests),
          m_maxPauseMs(maxPauseMs) {}

    void Start() {
        tcp::endpoint to(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(m_port));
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
        m_call = m_script(m_id, m_rng);
        m_req = {};
        m_req.version(11);
        m_req.method(m_call.method);
        m_req.target(m_call.target);
        m_req.set(http::field::host, "127.0.0.1");
        m_req.keep_alive(true);
        if (!m_call.bearer.empty())
            m_req.set(http::field::authorization, "Bearer " + m_call.bearer);
        if (!m_call.body.empty()) {
            m_req.set(http::field::content_type, m_call.contentType);
            m_req.body() = m_call.body;
        }
        m_req.prepare_payload();
        m_res = {};
        m_sent = Clock::now();
        m_stream.expires_after(std::chrono::seconds(30));
        http::async_write(
            m_stream, m_req, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return self->Fail(false);
                http::async_read(self->m_stream, self->m_buffer, self->m_res,
                                 [self](beast::error_code ec, std::size_t) { self->OnAnswer(ec); });
            });
    }

    void OnAnswer(beast::error_code ec) {
        if (ec) return Fail(false);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - m_sent).count();
        const int status = m_res.result_int();
        if (!m_call.accept(status, m_res.body())) {
            ++m_tally.failed;
            if (status < 200 || status > 299) {
                std::lock_guard lock(m_tally.mutex);
                ++m_tally.errorStatuses[status];
            }
        } else {
            std::lock_guard lock(m_tally.mutex);
            m_tally.latenciesMs.push_back(ms);
        }
        if (!m_res.keep_alive()) return Reconnect();  // answered, then closed (a drain)
        Pause();
    }

    // A request without a valid answer; the player connects again and goes on.
    void Fail(bool connecting) {
        ++m_tally.failed;
        ++(connecting ? m_tally.refused : m_tally.cut);
        if (connecting) --m_left;
        Reconnect();
    }

    void Reconnect() {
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
    int m_port;
    int m_id;
    const Script& m_script;
    Tally& m_tally;
    Clock::time_point m_end;
    std::mt19937 m_rng;
    int m_left;
    int m_maxPauseMs;
    Call m_call;
    Clock::time_point m_sent;
};

// Players first..first+count-1 on kClientThreads threads, until each is done or kRunLimit;
// the seconds it took.
inline double RunPlayers(int port, int first, int count, const Script& script, Tally& tally,
                         int requests = kRequestsPerClient, int maxPauseMs = 1000) {
    asio::io_context io(kClientThreads);
    const auto start = Clock::now();
    for (int c = first; c < first + count; ++c)
        std::make_shared<Player>(io, port, c, script, tally, start + kRunLimit, requests,
                                 maxPauseMs)
            ->Start();
    std::vector<std::thread> threads;
    for (int t = 0; t < kClientThreads; ++t) threads.emplace_back([&io] { io.run(); });
    for (auto& t : threads) t.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double Percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    std::size_t i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

// The counters of a run: clients, requests, failed, p50/p90/p99/max in ms, and p99 over the
// median of one player alone asking without pauses (`solo`). Any failure marks an error.
inline void Report(benchmark::State& state, int clients, Tally& tally, Tally& solo) {
    std::vector<double>& l = tally.latenciesMs;
    std::sort(l.begin(), l.end());
    std::sort(solo.latenciesMs.begin(), solo.latenciesMs.end());
    const double soloMedian = Percentile(solo.latenciesMs, 0.50);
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

// The three deployments, as {instances, behind nginx}: one direct (SQLite), one and two over
// PostgreSQL behind nginx; one timed run each.
inline void Deployments(benchmark::internal::Benchmark* b) {
    b->Args({1, 0})->Args({1, 1})->Args({2, 1})->Iterations(1)->UseManualTime()->Unit(
        benchmark::kSecond);
}

// scripts/run-cluster with `instances` instances of each server, from the build folder of
// `binary`; the lines it printed up to "ready" (none when it did not get there).
inline std::unique_ptr<test_support::Child> StartCluster(int instances, const std::string& binary,
                                                         std::vector<std::string>* lines) {
    std::string buildDir = std::filesystem::path(binary).parent_path();
    ::setenv("BUILD_DIR", buildDir.c_str(), 1);
    auto cluster = std::make_unique<test_support::Child>(
        std::vector<std::string>{std::string(GAME_SOURCE_DIR) + "/scripts/run-cluster",
                                 "--no-build", "--instances", std::to_string(instances)},
        "/bin/bash");
    for (;;) {
        auto line = cluster->ReadLine(std::chrono::seconds(60));
        if (!line) {
            lines->clear();
            break;
        }
        if (*line == "ready") break;
        lines->push_back(*line);
    }
    return cluster;
}

// The port of the first line "NAME http://127.0.0.1:PORT …", or 0.
inline int PortOf(const std::vector<std::string>& lines, const std::string& name) {
    const std::regex pattern("^" + name + R"( http://127\.0\.0\.1:(\d+)( .*)?$)");
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, pattern)) return std::stoi(m[1]);
    }
    return 0;
}

}  // namespace crowd
