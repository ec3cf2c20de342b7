/*
 * Keeps achievements and best scores per account in an SQLite file. Open creates the tables and
 * prepares the statements once; the other methods bind, step and reset those same statements. The
 * rules live in the SQL: a repeated unlock is ignored and a score replaces the stored one only
 * when it is higher, so the number of changed rows tells whether anything was new. An empty outer
 * optional means the database failed, which callers must keep apart from an empty result.
 */
#include "sdk/games/GamesStore.h"

#include <sqlite3.h>

#include "engine/Log.h"

namespace sdk::games {

using engine::sqlite::ScopedReset;
using engine::sqlite::Statement;

// Returns a store only when every step succeeded; otherwise null, with the reason in `error` if
// the caller passed one.
std::unique_ptr<GamesStore> GamesStore::Open(const std::string& path, std::string* error) {
    std::unique_ptr<GamesStore> store(new GamesStore());
    auto fail = [&](const std::string& what) -> std::unique_ptr<GamesStore> {
        // The database's message is read while the half-opened store still exists; returning from
        // Open then destroys it.
        if (error) *error = what + ": " + store->Message();
        return nullptr;
    };
    engine::sqlite::Db& db = store->m_db;
    if (db.Open(path) != SQLITE_OK) return fail("cannot open " + path);
    // In WAL mode, FULL makes SQLite sync the log at each commit, so a reported unlock or score is
    // meant to survive a power cut, at the cost of slower writes.
    if (db.UseWal() != SQLITE_OK || db.Exec("PRAGMA synchronous=FULL") != SQLITE_OK)
        return fail("cannot set up " + path);
    // Existing tables are left as they are. The primary keys allow one row per account and id, and
    // the ON CONFLICT clauses below depend on exactly those columns.
    if (db.Exec("CREATE TABLE IF NOT EXISTS achievements("
                "  account TEXT NOT NULL, achievement TEXT NOT NULL, unlocked_at INTEGER NOT NULL,"
                "  PRIMARY KEY(account, achievement)) WITHOUT ROWID;"
                "CREATE TABLE IF NOT EXISTS scores("
                "  account TEXT NOT NULL, leaderboard TEXT NOT NULL, best INTEGER NOT NULL,"
                "  updated_at INTEGER NOT NULL,"
                "  PRIMARY KEY(account, leaderboard)) WITHOUT ROWID;") != SQLITE_OK)
        return fail("cannot create the tables in " + path);
    auto prepare = [&](const char* sql, Statement& out) {
        return db.Prepare(sql, out) == SQLITE_OK;
    };
    // Preparing also checks the file: tables of the same name but with other columns fail here,
    // since CREATE TABLE IF NOT EXISTS passes over them.
    if (!prepare("INSERT INTO achievements(account, achievement, unlocked_at) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(account, achievement) DO NOTHING",
                 store->m_unlock) ||
        !prepare("INSERT INTO scores(account, leaderboard, best, updated_at) "
                 "VALUES(?1, ?2, ?3, ?4) ON CONFLICT(account, leaderboard) DO UPDATE SET "
                 "best = excluded.best, updated_at = excluded.updated_at "
                 "WHERE excluded.best > scores.best",
                 store->m_upsertScore) ||
        !prepare("SELECT best FROM scores WHERE account = ?1 AND leaderboard = ?2",
                 store->m_bestScore) ||
        !prepare("SELECT achievement, unlocked_at FROM achievements WHERE account = ?1 "
                 "ORDER BY unlocked_at, achievement",
                 store->m_unlocked) ||
        !prepare("SELECT leaderboard, best FROM scores WHERE account = ?1 ORDER BY leaderboard",
                 store->m_bestScores))
        return fail("not a games database: " + path);
    return store;
}

std::string GamesStore::Message() const {
    return m_db.Message();
}

// The first unlock time is kept: unlocking at 100 and again at 200 gives true, then false, and
// leaves 100 stored.
std::optional<bool> GamesStore::Unlock(const std::string& account, const std::string& achievement,
                                       std::int64_t now) {
    Statement& q = m_unlock;
    // The statement is shared by later calls, and SQLite doesn't accept new bindings on one that
    // was stepped but not reset, so the early return needs the reset too.
    ScopedReset reset(q);
    if (q.BindText(1, account) != SQLITE_OK || q.BindText(2, achievement) != SQLITE_OK ||
        q.BindInt(3, now) != SQLITE_OK || q.Step() != SQLITE_DONE) {
        engine::Log::Error("[GamesStore] cannot store an achievement: " + Message());
        return std::nullopt;
    }
    return m_db.Changes() > 0;
}

// With 50 stored, 40 and 50 both give improved = false and best = 50, while 60 gives true and 60.
// The time is updated only along with the best.
std::optional<GamesStore::ScoreOutcome> GamesStore::ReportScore(const std::string& account,
                                                                const std::string& leaderboard,
                                                                std::int64_t score,
                                                                std::int64_t now) {
    {
        Statement& q = m_upsertScore;
        ScopedReset reset(q);
        if (q.BindText(1, account) != SQLITE_OK || q.BindText(2, leaderboard) != SQLITE_OK ||
            q.BindInt(3, score) != SQLITE_OK || q.BindInt(4, now) != SQLITE_OK ||
            q.Step() != SQLITE_DONE) {
            engine::Log::Error("[GamesStore] cannot store a score: " + Message());
            return std::nullopt;
        }
    }
    ScoreOutcome out;
    // Must be read before another write on this connection, which would replace the count; the
    // SELECT that follows doesn't touch it.
    out.improved = m_db.Changes() > 0;
    auto best = BestScore(account, leaderboard);
    // After the upsert a row has to exist, so a missing one is treated as a failure just like a
    // failed read.
    if (!best || !*best) return std::nullopt;
    out.best = **best;
    return out;
}

// Serves queries that take the account as their only parameter and return a text column followed
// by an integer one; Row must be fillable from that pair in that order. An account without rows
// gives an empty vector.
template <class Row>
std::optional<std::vector<Row>> GamesStore::ReadAccountRows(Statement& q,
                                                            const std::string& account,
                                                            const char* what) {
    ScopedReset reset(q);
    if (q.BindText(1, account) != SQLITE_OK) return std::nullopt;
    std::vector<Row> out;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) out.push_back({q.ColumnText(0), q.ColumnInt(1)});
    // The loop also ends on an error, so rows read up to that point are discarded rather than
    // passed off as the full list.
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

// One step is enough, because the primary key allows a single row per account and board.
std::optional<std::optional<std::int64_t>> GamesStore::BestScore(const std::string& account,
                                                                 const std::string& leaderboard) {
    Statement& q = m_bestScore;
    ScopedReset reset(q);
    if (q.BindText(1, account) != SQLITE_OK || q.BindText(2, leaderboard) != SQLITE_OK)
        return std::nullopt;
    const int rc = q.Step();
    if (rc == SQLITE_ROW) return std::optional<std::int64_t>(q.ColumnInt(0));
    // The inner optional is spelled out: returning nullopt here would empty the outer one and
    // report a failure instead of no score.
    if (rc == SQLITE_DONE) return std::optional<std::int64_t>();
    engine::Log::Error("[GamesStore] cannot read a score: " + Message());
    return std::nullopt;
}

}  // namespace sdk::games
