// The live-ops console's analytics page over one million stored events: 20 000 players over 30
// install days, each with its sign-up, intro, group, loading and about 22 level attempts, some
// back on days 1 and 7.
//
// The page reads roll-ups (one row per player, per player and active day, per player and level),
// kept up to date from the event table by following its row ids; the funnel is one pass over the
// player rows, retention a primary-key probe of (uid, day) per player, the levels a grouped join
// of the per-level rows with the players. BM_AnalyticsPage reports, measured in the same run:
//   page_ms            the whole page (catch-up of nothing new, queries, charts), milliseconds
//   busy_page_ms       the page right after 10 000 new events (its catch-up takes them in)
//   raw_ms             the funnel alone computed from the raw events (json_extract on each)
//   raw_vs_page        raw_ms / page_ms
// Setting up (storing the events, the first catch-up) is printed on stderr and not measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "backend/core/ServerStore.h"
#include "backend/core/Service.h"
#include "console/server/Console.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 20000;
constexpr int kEventsPerPlayer = 50;
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kFirstDay = 20000 * kDay;

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string Line(const std::string& name, std::int64_t at, const std::string& params = "{}") {
    return R"({"ts":)" + std::to_string(at * 1000) + R"(,"type":"event","name":")" + name +
           R"(","params":)" + params + "}";
}

struct Fixture {
    Fixture()
        : dir(fs::temp_directory_path() /
              ("console-bench-" + std::to_string(std::random_device{}()))) {
        hosted::ServiceOptions options;
        options.dataDir = (dir / "backend").string();
        std::string error;
        service = hosted::Service::Open(options, &error);
        if (!service) throw std::runtime_error(error);
        const auto start = Clock::now();
        {
            hosted::ServerStore store(options.dataDir);
            hosted::Transaction t(store.Db());
            for (int p = 0; p < kPlayers; ++p) AddPlayer(store, p, kEventsPerPlayer);
            t.Commit();
        }
        const auto stored = Clock::now();
        console::ConsoleOptions c;
        c.dataDir = options.dataDir;
        c.inboxDataDir = (dir / "service").string();
        console = console::Console::Open(*service, c, &error);
        if (!console) throw std::runtime_error(error);
        console->CatchUpAnalytics();
        std::cerr << "[bench_console_analytics] " << kPlayers * kEventsPerPlayer
                  << " events stored in " << Millis(stored - start) / 1000 << " s, rolled up in "
                  << Millis(Clock::now() - stored) / 1000 << " s\n";
    }
    ~Fixture() {
        console.reset();
        service.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void AddPlayer(hosted::ServerStore& store, int p, int events) {
        const std::string uid = "player" + std::to_string(p);
        std::int64_t t = kFirstDay + (p % 30) * kDay + (p % 7919);
        const std::string group = std::string("{\"group\":\"group_") + "ABC"[p % 3] + "\"}";
        store.AddAnalytics(uid, Line("sign_up", t));
        store.AddAnalytics(uid, Line("intro", t + 1));
        store.AddAnalytics(uid, Line("User_group", t + 2, group));
        store.AddAnalytics(uid, Line("loading_complete", t + 3));
        int level = 1;
        for (int e = 4; e < events; e += 2) {
            // Some come back the next day or a week later.
            if (e == 20 && p % 5 < 2) t += kDay;
            if (e == 36 && p % 5 == 0) t += 6 * kDay;
            store.AddAnalytics(uid, Line("play_start", t + e));
            const bool cleared = (p + e) % 3 != 0 || level < 3;
            if (cleared) ++level;
            store.AddAnalytics(uid,
                               Line("play_end", t + e + 1,
                                    std::string("{\"end_type\":\"") + (cleared ? "clear" : "fail") +
                                        "\",\"user_level\":" + std::to_string(level) + "}"));
        }
    }

    fs::path dir;
    std::unique_ptr<hosted::Service> service;
    std::unique_ptr<console::Console> console;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_AnalyticsPage(benchmark::State& state) {
    Fixture& f = Shared();
    double page = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::string body = f.console->AnalyticsPage();
        page += Millis(Clock::now() - start);
        bytes = body.size();
        benchmark::DoNotOptimize(body);
    }
    page /= static_cast<double>(state.iterations());

    // A busy moment: 10 000 events arrive (200 new players), then the page.
    {
        hosted::ServerStore store((f.dir / "backend").string());
        hosted::Transaction t(store.Db());
        static int next = kPlayers;
        for (int p = 0; p < 200; ++p) f.AddPlayer(store, next++, kEventsPerPlayer);
        t.Commit();
    }
    const auto busyStart = Clock::now();
    benchmark::DoNotOptimize(f.console->AnalyticsPage());
    const double busy = Millis(Clock::now() - busyStart);

    hosted::ServerStore store((f.dir / "backend").string());
    const auto rawStart = Clock::now();
    auto raw = store.Db().Prepare(
        "SELECT count(DISTINCT uid) FROM analytics WHERE json_extract(line, '$.name') IN"
        " ('sign_up', 'intro', 'loading_complete', 'play_start') GROUP BY"
        " json_extract(line, '$.name')");
    while (raw.Step()) benchmark::DoNotOptimize(raw.Int(0));
    const double rawMs = Millis(Clock::now() - rawStart);

    state.counters["page_ms"] = page;
    state.counters["busy_page_ms"] = busy;
    state.counters["raw_ms"] = rawMs;
    state.counters["raw_vs_page"] = rawMs / page;
    state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AnalyticsPage)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
