/*
 * Keeps the client's lasting state in one SQLite file, with its own tables for settings, synced
 * regions, unacknowledged writes and analytics lines, and a tree cache on the same connection.
 * Single statements commit by themselves, while storing a region groups its steps in an explicit
 * transaction. Both queues number their rows with a rising seq: callers load rows in that order
 * and later hand a seq back to delete what is done.
 */
#include "sdk/backend/DeviceStore.h"

namespace sdk::backend::detail {

// m_cache is built from m_db, so m_db has to stay declared before it in the class.
DeviceStore::DeviceStore(const std::string& backendDir)
    : m_db(backendDir + "/" + kFileName), m_cache(m_db) {
    // AUTOINCREMENT keeps SQLite from giving a deleted row's seq to a later one, so a seq still
    // held by a caller can't come to mean a newer write.
    m_db.Exec(
        "CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY, v TEXT NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS synced(path TEXT PRIMARY KEY) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS pending(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        " uid TEXT NOT NULL, kind INTEGER NOT NULL, path TEXT NOT NULL, value TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS outbox(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        " line TEXT NOT NULL);");
}

std::optional<std::string> DeviceStore::Get(const std::string& key) {
    auto s = m_db.Prepare("SELECT v FROM kv WHERE k = ?1");
    s.Bind(1, key);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

void DeviceStore::Put(const std::string& key, const std::string& value) {
    m_db.Prepare("INSERT INTO kv(k, v) VALUES(?1, ?2) ON CONFLICT(k) DO UPDATE SET v = excluded.v")
        .Bind(1, key)
        .Bind(2, value)
        .Run();
}

void DeviceStore::Erase(const std::string& key) {
    m_db.Prepare("DELETE FROM kv WHERE k = ?1").Bind(1, key).Run();
}

std::set<std::string> DeviceStore::LoadSyncedRegions() {
    std::set<std::string> regions;
    auto s = m_db.Prepare("SELECT path FROM synced");
    while (s.Step()) regions.insert(s.Text(0));
    return regions;
}

void DeviceStore::StoreRegion(const std::string& path, const LeafMap& leaves) {
    // A mark without its contents would make a half-written region count as whole after a crash,
    // so both are committed together.
    SqliteTransaction t(m_db);
    m_cache.ReplaceRegion(path, leaves);
    // A region fetched again already has its mark; OR IGNORE turns that insert into a no-op.
    m_db.Prepare("INSERT OR IGNORE INTO synced(path) VALUES(?1)").Bind(1, path).Run();
    t.Commit();
}

std::vector<PendingWrite> DeviceStore::LoadPending() {
    std::vector<PendingWrite> writes;
    auto s = m_db.Prepare("SELECT seq, uid, kind, path, value FROM pending ORDER BY seq");
    while (s.Step()) {
        PendingWrite w;
        w.seq = s.Int(0);
        w.uid = s.Text(1);
        w.update = s.Int(2) != 0;
        w.path = s.Text(3);
        // With exceptions off, bad text gives a discarded value, so one unreadable row is skipped
        // and the rest still load.
        w.value = nlohmann::json::parse(s.Text(4), nullptr, false);
        if (w.value.is_discarded()) continue;
        writes.push_back(std::move(w));
    }
    return writes;
}

std::int64_t DeviceStore::AddPending(const std::string& uid, bool update, const std::string& path,
                                     const nlohmann::json& value) {
    m_db.Prepare("INSERT INTO pending(uid, kind, path, value) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, uid)
        .Bind(2, std::int64_t{update ? 1 : 0})
        .Bind(3, path)
        .Bind(4, value.dump())
        .Run();
    // seq is the table's INTEGER PRIMARY KEY and so the same as its rowid. It must be read before
    // another insert on this connection.
    return m_db.LastInsertRowId();
}

namespace {

// Unsent analytics lines may be lost to a power cut, never to a crash: their commits skip the
// disk sync. The log is written in order, so the next synced commit takes them to disk too.
class UnsyncedCommit {
public:
    // SQLite doesn't let the sync level change inside a transaction, so this scope has to be
    // opened outside one.
    explicit UnsyncedCommit(Connection& db) : m_db(db) { m_db.Exec("PRAGMA synchronous=NORMAL"); }
    ~UnsyncedCommit() {
        try {
            m_db.Exec("PRAGMA synchronous=FULL");
        } catch (const SqliteError&) {
            // Left relaxed only if the connection itself failed; its next use reports that.
        }
    }
    UnsyncedCommit(const UnsyncedCommit&) = delete;
    UnsyncedCommit& operator=(const UnsyncedCommit&) = delete;

private:
    Connection& m_db;
};

}  // namespace

void DeviceStore::AddOutbox(const std::string& line) {
    // Lives until after the insert has committed; the destructor then restores full syncing for
    // the statements that follow.
    UnsyncedCommit relaxed(m_db);
    m_db.Prepare("INSERT INTO outbox(line) VALUES(?1)").Bind(1, line).Run();
}

std::vector<std::pair<std::int64_t, std::string>> DeviceStore::LoadOutbox(std::size_t limit) {
    std::vector<std::pair<std::int64_t, std::string>> lines;
    auto s = m_db.Prepare("SELECT seq, line FROM outbox ORDER BY seq LIMIT ?1");
    s.Bind(1, static_cast<std::int64_t>(limit));
    while (s.Step()) lines.emplace_back(s.Int(0), s.Text(1));
    return lines;
}

void DeviceStore::RemoveOutboxUpTo(std::int64_t seq) {
    UnsyncedCommit relaxed(m_db);
    // Clears a whole loaded batch at once: after loading 4, 5 and 7, passing 7 removes all three,
    // while a line added meanwhile has 8 or more and stays.
    m_db.Prepare("DELETE FROM outbox WHERE seq <= ?1").Bind(1, seq).Run();
}

void DeviceStore::RemovePending(std::int64_t seq) {
    m_db.Prepare("DELETE FROM pending WHERE seq = ?1").Bind(1, seq).Run();
}

}  // namespace sdk::backend::detail
