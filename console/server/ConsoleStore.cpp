/*
 * Keeps operators, sessions, an audit trail and configuration versions in one SQLite file through
 * a single shared connection. The constructor creates the tables, so the other methods can prepare
 * their statements at once. Sign-in state lives in the operator row: failures build up there until
 * they are cleared or a new hash is set. Sessions refer to operators by name and are matched
 * against them when looked up. Times come from the caller as whole seconds, since nothing here
 * reads a clock.
 */
#include "console/server/ConsoleStore.h"

namespace console {

using hosted::SqliteTransaction;

ConsoleStore::ConsoleStore(const std::string& dir) : m_db(dir + "/" + kFileName) {
    // IF NOT EXISTS keeps existing tables and their rows on reopening, so a column added here does
    // not reach a file that already has the table. AUTOINCREMENT never reuses an id, which lets
    // descending id stand for newest first.
    m_db.Exec(
        "CREATE TABLE IF NOT EXISTS operators(name TEXT PRIMARY KEY, hash TEXT NOT NULL,"
        " failures INTEGER NOT NULL DEFAULT 0, locked_until INTEGER NOT NULL DEFAULT 0)"
        " WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS sessions(token_hash TEXT PRIMARY KEY, operator TEXT NOT NULL,"
        " csrf TEXT NOT NULL, expires_at INTEGER NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS audit(id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " at INTEGER NOT NULL, operator TEXT NOT NULL, action TEXT NOT NULL,"
        " detail TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS config_versions(id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " at INTEGER NOT NULL, operator TEXT NOT NULL, note TEXT NOT NULL, config TEXT NOT NULL);");
}

// The upsert also resets the counter and lock, so a new hash gives an existing operator a fresh
// start.
void ConsoleStore::SetOperator(const std::string& name, const std::string& hash) {
    m_db.Prepare(
            "INSERT INTO operators(name, hash) VALUES(?1, ?2) ON CONFLICT(name) DO UPDATE SET"
            " hash = excluded.hash, failures = 0, locked_until = 0")
        .Bind(1, name)
        .Bind(2, hash)
        .Run();
    // A new password ends the sessions opened with the old one.
    m_db.Prepare("DELETE FROM sessions WHERE operator = ?1").Bind(1, name).Run();
}

// An unknown name gives nullopt. A lock is only reported through lockedUntil; the caller has to
// compare it with the current time.
std::optional<OperatorRecord> ConsoleStore::FindOperator(const std::string& name) {
    auto s = m_db.Prepare("SELECT hash, failures, locked_until FROM operators WHERE name = ?1");
    s.Bind(1, name);
    if (!s.Step()) return std::nullopt;
    return OperatorRecord{name, s.Text(0), static_cast<int>(s.Int(1)), s.Int(2)};
}

void ConsoleStore::RecordFailure(const std::string& name, int limit, std::int64_t now,
                                 std::int64_t lockSeconds) {
    // SQLite evaluates both assignments against the old row, hence failures + 1 in the CASE too.
    // With limit 5 and 4 stored failures, 5 >= 5 sets the lock. The count stays after the lock
    // runs out, so the next failure locks again at once. An unknown name changes no row.
    m_db.Prepare(
            "UPDATE operators SET failures = failures + 1, locked_until = CASE WHEN"
            " failures + 1 >= ?2 THEN ?3 ELSE locked_until END WHERE name = ?1")
        .Bind(1, name)
        .Bind(2, static_cast<std::int64_t>(limit))
        .Bind(3, now + lockSeconds)
        .Run();
}

void ConsoleStore::ClearFailures(const std::string& name) {
    m_db.Prepare("UPDATE operators SET failures = 0, locked_until = 0 WHERE name = ?1")
        .Bind(1, name)
        .Run();
}

void ConsoleStore::AddSession(const std::string& tokenHash, const SessionRecord& session) {
    SqliteTransaction t(m_db);
    // The cutoff is derived from the new expiry: 186400 gives 100000. That equals the present only
    // for sessions lasting 24 hours; a longer lifetime would make this delete sessions still in
    // use.
    m_db.Prepare("DELETE FROM sessions WHERE expires_at <= ?1")
        .Bind(1, session.expiresAt - 24 * 3600)
        .Run();
    m_db.Prepare(
            "INSERT INTO sessions(token_hash, operator, csrf, expires_at) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, tokenHash)
        .Bind(2, session.operatorName)
        .Bind(3, session.csrf)
        .Bind(4, session.expiresAt)
        .Run();
    t.Commit();
}

std::optional<SessionRecord> ConsoleStore::FindSession(const std::string& tokenHash,
                                                       std::int64_t now) {
    // The join hides sessions whose operator row is gone. A session expiring exactly at now is
    // already invalid, matching the <= in AddSession's purge.
    auto s = m_db.Prepare(
        "SELECT s.operator, s.csrf, s.expires_at FROM sessions s JOIN operators o ON"
        " o.name = s.operator WHERE s.token_hash = ?1 AND s.expires_at > ?2");
    s.Bind(1, tokenHash).Bind(2, now);
    if (!s.Step()) return std::nullopt;
    return SessionRecord{s.Text(0), s.Text(1), s.Int(2)};
}

void ConsoleStore::RemoveSession(const std::string& tokenHash) {
    m_db.Prepare("DELETE FROM sessions WHERE token_hash = ?1").Bind(1, tokenHash).Run();
}

void ConsoleStore::Audit(std::int64_t at, const std::string& operatorName,
                         const std::string& action, const std::string& detail) {
    m_db.Prepare("INSERT INTO audit(at, operator, action, detail) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, at)
        .Bind(2, operatorName)
        .Bind(3, action)
        .Bind(4, detail)
        .Run();
}

std::vector<AuditEntry> ConsoleStore::AuditLog(std::int64_t limit) {
    // Sorting by id rather than time keeps insertion order even if the clock moves back. SQLite
    // treats a negative limit as no limit, and zero returns nothing.
    auto s = m_db.Prepare(
        "SELECT id, at, operator, action, detail FROM audit ORDER BY id DESC LIMIT ?1");
    s.Bind(1, limit);
    std::vector<AuditEntry> out;
    while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4)});
    return out;
}

// The id in v is ignored; the database assigns one.
std::int64_t ConsoleStore::AddConfigVersion(const ConfigVersion& v) {
    m_db.Prepare("INSERT INTO config_versions(at, operator, note, config) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, v.at)
        .Bind(2, v.operatorName)
        .Bind(3, v.note)
        .Bind(4, v.config)
        .Run();
    // The row id belongs to the connection, so it must be read before any other insert on it.
    return m_db.LastInsertRowId();
}

std::vector<ConfigVersion> ConsoleStore::ConfigVersions() {
    auto s =
        m_db.Prepare("SELECT id, at, operator, note, config FROM config_versions ORDER BY id DESC");
    std::vector<ConfigVersion> out;
    while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4)});
    return out;
}

std::optional<ConfigVersion> ConsoleStore::FindConfigVersion(std::int64_t id) {
    auto s =
        m_db.Prepare("SELECT id, at, operator, note, config FROM config_versions WHERE id = ?1");
    s.Bind(1, id);
    if (!s.Step()) return std::nullopt;
    return ConfigVersion{s.Int(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4)};
}

}  // namespace console
