// The live-ops console's analytics page over one million stored events: 20 000 players over 30
// install days, each with its sign-up, intro, group, loading and about 22 level attempts, some
// back on days 1 and 7; with the backend's events in SQLite (BM_AnalyticsPage/0) and in
// PostgreSQL (/1, skipped when PostgreSQL is not installed).
//
// The page reads roll-ups in the console's own SQLite file (one row per player, per player and
// active day, per group and level), kept up to date from the backend's event table by following
// its row ids (a primary-key range on either store); the funnel is one pass over the player
// rows, retention a primary-key probe of (uid, day) per player, the levels the group totals.
// Reported, measured in the same run:
//   page_ms            the whole page (catch-up of nothing new, queries, charts), milliseconds
//   busy_page_ms       the page right after 10 000 new events (its catch-up takes them in)
//   raw_ms             the funnel alone computed from the raw events (SQLite: json_extract on
//                      each; PostgreSQL: ::json on each)
//   raw_vs_page        raw_ms / page_ms
// Setting up (storing the events, the first catch-up) is printed on stderr and not measured.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>

#include "backend/core/ServerStore.h"
#include "backend/core/Service.h"
#include "backend/core/Sqlite.h"
#include "console/server/Console.h"
#include "support/PostgresServer.h"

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

using Sink = std::function<void(const std::string& uid, const std::string& line)>;

void AddPlayer(const Sink& add, int p) {
    const std::string uid = "player" + std::to_string(p);
    std::int64_t t = kFirstDay + (p % 30) * kDay + (p % 7919);
    const std::string group = std::string("{\"group\":\"group_") + "ABC"[p % 3] + "\"}";
    add(uid, Line("sign_up", t));
    add(uid, Line("intro", t + 1));
    add(uid, Line("User_group", t + 2, group));
    add(uid, Line("loading_complete", t + 3));
    int level = 1;
    for (int e = 4; e < kEventsPerPlayer; e += 2) {
        // Some come back the next day or a week later.
        if (e == 20 && p % 5 < 2) t += kDay;
        if (e == 36 && p % 5 == 0) t += 6 * kDay;
        add(uid, Line("play_start", t + e));
        const bool cleared = (p + e) % 3 != 0 || level < 3;
        if (cleared) ++level;
        add(uid, Line("play_end", t + e + 1,
                      std::string("{\"end_type\":\"") + (cleared ? "clear" : "fail") +
                          "\",\"user_level\":" + std::to_string(level) + "}"));
    }
}

// The backend's event table, written straight (in one transaction or one COPY, not one per
// device batch) so that setting up a million events takes seconds.
class Events {
public:
    virtual ~Events() = default;
    virtual void Add(int firstPlayer, int players) = 0;
    virtual double RawFunnelMillis() = 0;
};

class SqliteEvents : public Events {
public:
    explicit SqliteEvents(std::string path) : m_path(std::move(path)) {}
    void Add(int firstPlayer, int players) override {
        hosted::Connection db(m_path);
        hosted::SqliteTransaction t(db);
        auto insert =
            db.Prepare("INSERT INTO analytics(received_at, uid, line) VALUES(?1, ?2, ?3)");
        const Sink sink = [&](const std::string& uid, const std::string& line) {
            insert.Reset().Bind(1, kFirstDay).Bind(2, uid).Bind(3, line).Run();
        };
        for (int p = firstPlayer; p < firstPlayer + players; ++p) AddPlayer(sink, p);
        t.Commit();
    }
    double RawFunnelMillis() override {
        hosted::Connection db(m_path);
        const auto start = Clock::now();
        auto raw = db.Prepare(
            "SELECT count(DISTINCT uid) FROM analytics WHERE json_extract(line, '$.name') IN"
            " ('sign_up', 'intro', 'loading_complete', 'play_start') GROUP BY"
            " json_extract(line, '$.name')");
        while (raw.Step()) benchmark::DoNotOptimize(raw.Int(0));
        return Millis(Clock::now() - start);
    }

private:
    std::string m_path;
};

class PostgresEvents : public Events {
public:
    explicit PostgresEvents(const std::string& url) : m_conn(PQconnectdb(url.c_str())) {}
    ~PostgresEvents() override { PQfinish(m_conn); }
    void Add(int firstPlayer, int players) override {
        Exec("COPY backend_analytics(received_at, uid, line) FROM STDIN", PGRES_COPY_IN);
        std::string chunk;
        const Sink sink = [&](const std::string& uid, const std::string& line) {
            // Text format: the lines hold no tab, newline or backslash.
            chunk += std::to_string(kFirstDay) + '\t' + uid + '\t' + line + '\n';
            if (chunk.size() > (1 << 20)) Flush(chunk);
        };
        for (int p = firstPlayer; p < firstPlayer + players; ++p) AddPlayer(sink, p);
        Flush(chunk);
        if (PQputCopyEnd(m_conn, nullptr) != 1) throw std::runtime_error(PQerrorMessage(m_conn));
        PGresult* r = PQgetResult(m_conn);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) throw std::runtime_error(PQerrorMessage(m_conn));
    }
    double RawFunnelMillis() override {
        const auto start = Clock::now();
        Exec(
            "SELECT count(DISTINCT uid) FROM backend_analytics WHERE line::json->>'name' IN"
            " ('sign_up', 'intro', 'loading_complete', 'play_start') GROUP BY"
            " line::json->>'name'",
            PGRES_TUPLES_OK);
        return Millis(Clock::now() - start);
    }

private:
    void Exec(const char* sql, ExecStatusType want) {
        PGresult* r = PQexec(m_conn, sql);
        const bool ok = PQresultStatus(r) == want;
        PQclear(r);
        if (!ok) throw std::runtime_error(PQerrorMessage(m_conn));
    }
    void Flush(std::string& chunk) {
        if (!chunk.empty() &&
            PQputCopyData(m_conn, chunk.data(), static_cast<int>(chunk.size())) != 1)
            throw std::runtime_error(PQerrorMessage(m_conn));
        chunk.clear();
    }
    PGconn* m_conn;
};

struct Fixture {
    explicit Fixture(bool postgres)
        : dir(fs::temp_directory_path() /
              ("console-bench-" + std::to_string(std::random_device{}()))) {
        hosted::ServiceOptions options;
        options.dataDir = (dir / "backend").string();
        if (postgres) {
            auto& pg = testsupport::PostgresServer::Shared();
            if (!pg.Available()) throw std::runtime_error(pg.Why());
            options.database = pg.NewDatabase();
        }
        std::string error;
        service = hosted::Service::Open(options, &error);
        if (!service) throw std::runtime_error(error);
        if (postgres)
            events = std::make_unique<PostgresEvents>(options.database);
        else
            events = std::make_unique<SqliteEvents>(
                (dir / "backend" / hosted::ServerStore::kFileName).string());
        const auto start = Clock::now();
        events->Add(0, kPlayers);
        const auto stored = Clock::now();
        console::ConsoleOptions c;
        c.dataDir = options.dataDir;
        c.inboxDataDir = (dir / "service").string();
        console = console::Console::Open(*service, c, &error);
        if (!console) throw std::runtime_error(error);
        console->CatchUpAnalytics();
        std::cerr << "[bench_console_analytics] " << (postgres ? "PostgreSQL" : "SQLite") << ": "
                  << kPlayers * kEventsPerPlayer << " events stored in "
                  << Millis(stored - start) / 1000 << " s, rolled up in "
                  << Millis(Clock::now() - stored) / 1000 << " s\n";
    }
    ~Fixture() {
        console.reset();
        service.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    fs::path dir;
    std::unique_ptr<hosted::Service> service;
    std::unique_ptr<Events> events;
    std::unique_ptr<console::Console> console;
    int nextPlayer = kPlayers;
};

void BM_AnalyticsPage(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    if (postgres && !testsupport::PostgresServer::Missing().empty()) {
        state.SkipWithError("PostgreSQL is not installed");
        for (auto _ : state) {
        }
        return;
    }
    Fixture f(postgres);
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
    f.events->Add(f.nextPlayer, 200);
    const auto busyStart = Clock::now();
    benchmark::DoNotOptimize(f.console->AnalyticsPage());
    const double busy = Millis(Clock::now() - busyStart);
    const double raw = f.events->RawFunnelMillis();

    state.counters["page_ms"] = page;
    state.counters["busy_page_ms"] = busy;
    state.counters["raw_ms"] = raw;
    state.counters["raw_vs_page"] = raw / page;
    state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AnalyticsPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
