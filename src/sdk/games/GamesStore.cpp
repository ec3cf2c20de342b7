/*
 * Keeps unlocked achievements and best scores per account in an SQLite database, through
 * statements prepared once and reused. Open comes first: it sets up the connection, tables and
 * statements, or returns null. The other operations borrow a statement through a scope guard, bind
 * the account and ids, step it, and return an empty optional on failure. ReportScore writes first
 * and then asks BestScore for the resulting value.
 */
#include "sdk/games/GamesStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "engine/Log.h"

namespace sdk::games {

namespace {

constexpr int kBusyTimeoutMs = 2000;

// Resets and unbinds the statement when the scope ends, so it is ready for the next use.
class Use {
public:
    explicit Use(sqlite3_stmt* s) : m_s(s) {}
    ~Use() {
        // A stepped statement refuses new bindings until it is reset, and a SELECT left at its
        // row, as in BestScore, would keep its read transaction open.
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    bool Text(int index, const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string need not outlive this
        // call.
        return sqlite3_bind_text(m_s, index, value.data(), static_cast<int>(value.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool Int(int index, std::int64_t value) {
        return sqlite3_bind_int64(m_s, index, value) == SQLITE_OK;
    }
    int Step() { return sqlite3_step(m_s); }
    sqlite3_stmt* get() const { return m_s; }

private:
    sqlite3_stmt* m_s;
};

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace

std::unique_ptr<GamesStore> GamesStore::Open(const std::string& path, std::string* error) {
    std::unique_ptr<GamesStore> store(new GamesStore());
    // Reads the message while the store still holds its connection; returning null then destroys
    // the store, which releases whatever was prepared so far.
    auto fail = [&](const std::string& what) -> std::unique_ptr<GamesStore> {
        if (error) *error = what + ": " + store->Message();
        return nullptr;
    };
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // SQLite can create the file but not the folders above it; an error here is left to surface as
    // a failed open.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (sqlite3_open_v2(path.c_str(), &store->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return fail("cannot open " + path);
    sqlite3_extended_result_codes(store->m_db, 1);
    sqlite3_busy_timeout(store->m_db, kBusyTimeoutMs);
    if (Exec(store->m_db, "PRAGMA journal_mode=WAL") != SQLITE_OK ||
        Exec(store->m_db, "PRAGMA synchronous=FULL") != SQLITE_OK)
        return fail("cannot set up " + path);
    if (Exec(store->m_db,
             "CREATE TABLE IF NOT EXISTS achievements("
             "  account TEXT NOT NULL, achievement TEXT NOT NULL, unlocked_at INTEGER NOT NULL,"
             "  PRIMARY KEY(account, achievement)) WITHOUT ROWID;"
             "CREATE TABLE IF NOT EXISTS scores("
             "  account TEXT NOT NULL, leaderboard TEXT NOT NULL, best INTEGER NOT NULL,"
             "  updated_at INTEGER NOT NULL,"
             "  PRIMARY KEY(account, leaderboard)) WITHOUT ROWID;") != SQLITE_OK)
        return fail("cannot create the tables in " + path);
    auto prepare = [&](const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v2(store->m_db, sql, -1, out, nullptr) == SQLITE_OK;
    };
    // Preparing also checks the schema: an existing achievements or scores table without these
    // columns passes CREATE TABLE IF NOT EXISTS but fails here. In the score upsert the WHERE
    // keeps the higher value: with 500 stored, 400 or 500 changes no row, while 700 replaces it. A
    // first score is inserted whatever its value, even a negative one.
    if (!prepare("INSERT INTO achievements(account, achievement, unlocked_at) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(account, achievement) DO NOTHING",
                 &store->m_unlock) ||
        !prepare("INSERT INTO scores(account, leaderboard, best, updated_at) "
                 "VALUES(?1, ?2, ?3, ?4) ON CONFLICT(account, leaderboard) DO UPDATE SET "
                 "best = excluded.best, updated_at = excluded.updated_at "
                 "WHERE excluded.best > scores.best",
                 &store->m_upsertScore) ||
        !prepare("SELECT best FROM scores WHERE account = ?1 AND leaderboard = ?2",
                 &store->m_bestScore) ||
        !prepare("SELECT achievement, unlocked_at FROM achievements WHERE account = ?1 "
                 "ORDER BY unlocked_at, achievement",
                 &store->m_unlocked) ||
        !prepare("SELECT leaderboard, best FROM scores WHERE account = ?1 ORDER BY leaderboard",
                 &store->m_bestScores))
        return fail("not a games database: " + path);
    return store;
}

GamesStore::~GamesStore() {
    // Statements go first, because sqlite3_close refuses a connection that still has unfinalized
    // ones. Some are null when Open stopped early.
    for (sqlite3_stmt* s : {m_unlock, m_upsertScore, m_bestScore, m_unlocked, m_bestScores})
        if (s) sqlite3_finalize(s);
    if (m_db) sqlite3_close(m_db);
}

std::string GamesStore::Message() const {
    return m_db ? sqlite3_errmsg(m_db) : "out of memory";
}

std::optional<bool> GamesStore::Unlock(const std::string& account, const std::string& achievement,
                                       std::int64_t now) {
    Use q(m_unlock);
    if (!q.Text(1, account) || !q.Text(2, achievement) || !q.Int(3, now) ||
        q.Step() != SQLITE_DONE) {
        engine::Log::Error("[GamesStore] cannot store an achievement: " + Message());
        return std::nullopt;
    }
    // A repeated unlock changes no row, so it gives false and the first unlock time stays.
    return sqlite3_changes(m_db) > 0;
}

std::optional<GamesStore::ScoreOutcome> GamesStore::ReportScore(const std::string& account,
                                                                const std::string& leaderboard,
                                                                std::int64_t score,
                                                                std::int64_t now) {
    {
        Use q(m_upsertScore);
        if (!q.Text(1, account) || !q.Text(2, leaderboard) || !q.Int(3, score) || !q.Int(4, now) ||
            q.Step() != SQLITE_DONE) {
            engine::Log::Error("[GamesStore] cannot store a score: " + Message());
            return std::nullopt;
        }
    }
    ScoreOutcome out;
    out.improved = sqlite3_changes(m_db) > 0;
    // The best is read back because a lower score leaves the old one in place: 400 reported over
    // 500 gives improved = false and best = 500. A missing row counts as a failure here, since the
    // write has just succeeded.
    auto best = BestScore(account, leaderboard);
    if (!best || !*best) return std::nullopt;
    out.best = **best;
    return out;
}

template <class Row>
std::optional<std::vector<Row>> GamesStore::ReadAccountRows(sqlite3_stmt* statement,
                                                            const std::string& account,
                                                            const char* what) {
    Use q(statement);
    if (!q.Text(1, account)) return std::nullopt;
    std::vector<Row> out;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        // The text is fetched before its byte count so that the count matches its UTF-8 form, and
        // it is copied at once because the next step invalidates the pointer.
        const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(q.get(), 0));
        out.push_back({std::string(id ? id : "", size), sqlite3_column_int64(q.get(), 1)});
    }
    // Rows read before an error are dropped, so a partial list is not taken for a full one.
    if (rc != SQLITE_DONE) {
        engine::Log::Error(std::string("[GamesStore] cannot read ") + what + ": " + Message());
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<GamesStore::Unlocked>> GamesStore::UnlockedAchievements(
    const std::string& account) {
    return ReadAccountRows<Unlocked>(m_unlocked, account, "achievements");
}

std::optional<std::vector<GamesStore::Best>> GamesStore::BestScores(const std::string& account) {
    return ReadAccountRows<Best>(m_bestScores, account, "scores");
}

// The outer optional is empty when the read failed, the inner one when the account has no score on
// this board. That is why the no-row case returns a typed empty optional: nullopt would mean
// failure.
std::optional<std::optional<std::int64_t>> GamesStore::BestScore(const std::string& account,
                                                                 const std::string& leaderboard) {
    Use q(m_bestScore);
    if (!q.Text(1, account) || !q.Text(2, leaderboard)) return std::nullopt;
    const int rc = q.Step();
    if (rc == SQLITE_ROW) return std::optional<std::int64_t>(sqlite3_column_int64(q.get(), 0));
    if (rc == SQLITE_DONE) return std::optional<std::int64_t>();
    engine::Log::Error("[GamesStore] cannot read a score: " + Message());
    return std::nullopt;
}

}  // namespace sdk::games
