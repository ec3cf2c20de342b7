/*
 * Keeps inbox posts in a SQLite file and records which user has consumed which post, at most once
 * each. Every operation leases a connection from a small pool, runs cached prepared statements on
 * it and hands it back when the lease goes out of scope. Writers in this process queue on
 * m_writer, while SQLite's own locks cover other processes. Declaration order carries weight
 * throughout: a Query or Transaction is declared after its Lease, so it is finished before the
 * connection returns to the pool.
 */
#include "InboxStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <unordered_map>

#include "PacificTime.h"

namespace service {

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;
// Limits the connections kept, not those open: more threads than this still get one each, and the
// surplus is closed on return.
constexpr std::size_t kMaxIdleConnections = 16;

// Runs on every start, hence the IF NOT EXISTS clauses. The table CHECK ties the audience to its
// columns: a post for all has a time window and no uid, a post for one user has a uid and no
// window.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS posts(
  id INTEGER PRIMARY KEY,
  post_id TEXT NOT NULL UNIQUE,
  audience TEXT NOT NULL CHECK(audience IN ('all', 'user')),
  uid TEXT,
  title TEXT NOT NULL,
  message TEXT NOT NULL,
  version TEXT NOT NULL,
  items TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  start_at INTEGER,
  end_at INTEGER,
  CHECK((audience = 'all' AND uid IS NULL AND start_at IS NOT NULL AND end_at IS NOT NULL
         AND start_at < end_at) OR
        (audience = 'user' AND uid IS NOT NULL AND start_at IS NULL AND end_at IS NULL))
);
CREATE INDEX IF NOT EXISTS posts_by_user ON posts(uid, id) WHERE audience = 'user';
-- One row per post and user: the primary key is what makes a consume happen at most once.
CREATE TABLE IF NOT EXISTS consumed(
  post INTEGER NOT NULL REFERENCES posts(id),
  uid TEXT NOT NULL,
  consumed_at INTEGER NOT NULL,
  PRIMARY KEY(post, uid)
) WITHOUT ROWID;
)sql";

// ReadPost reads these by position, 0 to 9, and List appends its count as column 10, so a change
// of order or number has to be made in all three places.
const char* kPostColumns =
    "post_id, audience, uid, title, message, version, items, created_at, start_at, end_at";

// Extended result codes carry the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, masks
// to 5, SQLITE_BUSY. Only busy and locked set the second StoreError argument.
[[noreturn]] void Throw(sqlite3* db, int rc, const std::string& doing) {
    std::string what = doing + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    int primary = rc & 0xff;
    throw StoreError(what, primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

std::string NewPostId() {
    // The generator is shared by all threads and is not thread-safe by itself, so each draw is
    // made under the lock.
    static std::mutex mutex;
    static std::mt19937_64 rng{std::random_device{}()};
    std::uint64_t n;
    {
        std::lock_guard lock(mutex);
        n = rng();
    }
    char buf[17];
    // Zero padding keeps every id at 16 hex digits, and the 17th byte of buf holds the terminator.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(n));
    return buf;
}

}  // namespace

namespace detail {

// A prepared statement in use: bound, stepped, and reset when it goes out of scope so the
// connection can run it again.
class Query {
public:
    // Borrows the statement from the connection's cache, so it must not outlive the connection.
    // Two live queries for the same SQL on one connection would share a single statement and
    // disturb each other.
    Query(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    ~Query() {
        // An unreset SELECT would keep its read transaction open. Clearing the bindings stops one
        // caller's values from showing up in the next run.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as the audience string
        // in Add may die right after the call.
        Check(sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Query& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Query& BindNull(int index) {
        Check(sqlite3_bind_null(m_stmt, index));
        return *this;
    }
    // True with a row to read, false when done.
    bool Step() {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Throw(m_db, rc, "step");
    }
    std::string Text(int column) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // A NULL column reads as an empty string, which is what uid becomes for a post to all
        // users. The byte count is asked for after the text, so it refers to the UTF-8 form.
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                 : std::string();
    }
    // SQLite converts NULL to 0 here, so a post to one user comes back with startAt and endAt of
    // 0.
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Throw(m_db, rc, "bind");
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

class Connection {
public:
    // Opened without SQLite's per-connection mutex, so only one thread at a time may use it. The
    // pool keeps to that by handing each connection to a single Lease.
    explicit Connection(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &m_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string what =
                "open " + path + ": " + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
            // A failed open usually still yields a handle that must be closed, and its message has
            // to be copied out first.
            sqlite3_close(m_db);
            throw StoreError(what, false);
        }
        // A lock held by another connection is waited for up to 5000 ms before a statement fails
        // as busy.
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        sqlite3_extended_result_codes(m_db, 1);
        try {
            // WAL persists in the file; FULL makes each commit durable across a power cut.
            Query mode = Prepare("PRAGMA journal_mode=WAL");
            if (!mode.Step() || mode.Text(0) != "wal")
                throw StoreError("open " + path + ": the database can't use WAL", false);
        } catch (...) {
            // A destructor does not run for an object whose constructor threw. The query above is
            // already gone by now, so its statement can be finalized.
            Close();
            throw;
        }
        Exec("PRAGMA synchronous=FULL");
        Exec("PRAGMA foreign_keys=ON");
    }
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Db() const { return m_db; }

    // The statement for this constant SQL text, prepared once per connection.
    Query Prepare(const std::string& sql) {
        // The cache never evicts, so the SQL must be constant text with values passed as
        // parameters. Text built from values would add a statement for each call.
        auto it = m_cache.find(sql);
        if (it == m_cache.end()) {
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            if (rc != SQLITE_OK) Throw(m_db, rc, "prepare");
            it = m_cache.emplace(sql, stmt).first;
        }
        return Query(m_db, it->second);
    }

    // Constant statements without parameters (pragmas, schema, transaction control).
    void Exec(const char* sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            std::string what =
                std::string(sql).substr(0, 40) + ": " + (message ? message : sqlite3_errstr(rc));
            // The message is allocated by SQLite, so it is copied into the exception text before
            // being freed.
            sqlite3_free(message);
            int primary = rc & 0xff;
            throw StoreError(what, primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
        }
    }

private:
    void Close() {
        // Statements go first, because sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
        m_cache.clear();
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
    }
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
};

}  // namespace detail

namespace {

// BEGIN IMMEDIATE takes the write lock at once, so two writers never both read and then
// collide on the upgrade; rolled back unless committed.
class Transaction {
public:
    explicit Transaction(detail::Connection& connection) : m_conn(connection) {
        m_conn.Exec("BEGIN IMMEDIATE");
    }
    ~Transaction() {
        // Calls SQLite directly and ignores the result, since Exec can throw and this may run
        // while another exception unwinds.
        if (!m_done) sqlite3_exec(m_conn.Db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        m_conn.Exec("COMMIT");
        // Set only once COMMIT has succeeded. If it throws, the destructor still rolls back.
        m_done = true;
    }

private:
    detail::Connection& m_conn;
    bool m_done = false;
};

}  // namespace

using detail::Connection;
using detail::Query;

// A connection taken from the pool for the calling thread; given back when it goes.
class InboxStore::Lease {
public:
    Lease(InboxStore* store, std::unique_ptr<Connection> c)
        : m_store(store), m_conn(std::move(c)) {}
    ~Lease() {
        // A lease that was moved from holds no connection and returns nothing.
        if (!m_conn) return;
        std::lock_guard lock(m_store->m_mutex);
        // When the pool is full the connection stays in m_conn and is closed as the member is
        // destroyed, after the lock has been released.
        if (m_store->m_idle.size() < kMaxIdleConnections)
            m_store->m_idle.push_back(std::move(m_conn));
    }
    Lease(Lease&& other) noexcept = default;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection& operator*() { return *m_conn; }
    Connection* operator->() { return m_conn.get(); }

private:
    InboxStore* m_store;
    std::unique_ptr<Connection> m_conn;
};

InboxStore::Lease InboxStore::Acquire() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<Connection> c = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(this, std::move(c));
        }
    }
    // Opened after the lock is released, so a slow open does not hold up threads that take or
    // return idle connections.
    return Lease(this, std::make_unique<Connection>(m_path));
}

// Creates the folder and opens the first connection, then checks the version and creates the
// tables in one transaction, so tables and version number are committed together. That connection
// then waits in the pool for the first caller.
InboxStore::InboxStore(const std::string& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) throw StoreError("create data folder " + dataDir + ": " + ec.message(), false);
    m_path = (std::filesystem::path(dataDir) / kFileName).string();

    Lease c = Acquire();
    Transaction tx(*c);
    std::int64_t version = 0;
    {
        // The inner block ends the query, and with it the read, before the schema statements and
        // the commit run.
        Query q = c->Prepare("PRAGMA user_version");
        if (q.Step()) version = q.Int(0);
    }
    // Checked before the schema is applied. The throw rolls the transaction back, so no tables are
    // added to a newer file.
    if (version > kSchemaVersion)
        throw StoreError(
            m_path + " was made by a newer game-service (schema " + std::to_string(version) + ")",
            false);
    c->Exec(kSchema);
    c->Exec("PRAGMA user_version = 1");
    tx.Commit();
}

InboxStore::~InboxStore() = default;

namespace {

Post ReadPost(const Query& q) {
    Post p;
    p.postId = q.Text(0);
    p.audience = q.Text(1) == "user" ? Audience::User : Audience::All;
    p.uid = q.Text(2);
    p.title = q.Text(3);
    p.message = q.Text(4);
    p.version = q.Text(5);
    std::string error;
    auto items = ParseItems(q.Text(6), &error);
    // One post with unreadable items makes the whole listing throw instead of being left out of
    // it.
    if (!items) throw StoreError("post " + p.postId + " has unreadable items: " + error, false);
    p.items = std::move(*items);
    p.createdAt = q.Int(7);
    p.startAt = q.Int(8);
    p.endAt = q.Int(9);
    return p;
}

}  // namespace

// Fills in createdAt and postId, replacing whatever the caller set, and returns the stored post.
// There is no explicit transaction, as the single INSERT commits by itself.
Post InboxStore::Add(Post post) {
    std::string items = ItemsToJson(post.items).dump();
    post.createdAt = NowUnixSeconds();
    Lease c = Acquire();
    // Taken after the lease and released before it, so m_writer and the pool's m_mutex are never
    // held together here.
    std::lock_guard writing(m_writer);
    // A clash of random ids is next to impossible; a few fresh draws settle it.
    for (int attempt = 0;; ++attempt) {
        post.postId = NewPostId();
        Query q = c->Prepare(
            "INSERT INTO posts(post_id, audience, uid, title, message, version, items, "
            "created_at, start_at, end_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
            "ON CONFLICT(post_id) DO NOTHING");
        q.Bind(1, post.postId)
            .Bind(2, std::string(post.audience == Audience::All ? "all" : "user"));
        // The columns left NULL in each branch are the ones the table's CHECK demands. Binding a 0
        // in place of NULL would make the insert fail.
        if (post.audience == Audience::User) {
            q.Bind(3, post.uid).BindNull(9).BindNull(10);
        } else {
            q.BindNull(3).Bind(9, post.startAt).Bind(10, post.endAt);
        }
        q.Bind(4, post.title).Bind(5, post.message).Bind(6, post.version).Bind(7, items);
        q.Bind(8, post.createdAt);
        q.Step();
        // A clash with an existing id inserts nothing and reports 0 changes, which leads to
        // another draw. Attempts run from 0 to 4, so five draws are made before giving up.
        if (sqlite3_changes(c->Db()) == 1) return post;
        if (attempt == 4) throw StoreError("could not draw a unique post id", false);
    }
}

// The window includes its start and excludes its end: with start 100 and end 200 a post shows at
// 100 and 199 but not at 200. Posts this uid has consumed are left out, and the rest come in order
// of row id.
std::vector<Post> InboxStore::AllUsersPosts(const std::string& uid, std::int64_t now) {
    Lease c = Acquire();
    Query q = c->Prepare(std::string("SELECT ") + kPostColumns +
                         " FROM posts p WHERE audience = 'all' AND start_at <= ?1 AND ?1 < end_at"
                         " AND NOT EXISTS (SELECT 1 FROM consumed c WHERE c.post = p.id AND"
                         " c.uid = ?2) ORDER BY id");
    q.Bind(1, now).Bind(2, uid);
    std::vector<Post> out;
    while (q.Step()) out.push_back(ReadPost(q));
    return out;
}

// One bind serves both uses of ?1, the addressee and the consumer. These posts have no time
// window, so they stay listed until consumed.
std::vector<Post> InboxStore::UserPosts(const std::string& uid) {
    Lease c = Acquire();
    Query q = c->Prepare(std::string("SELECT ") + kPostColumns +
                         " FROM posts p WHERE audience = 'user' AND uid = ?1"
                         " AND NOT EXISTS (SELECT 1 FROM consumed c WHERE c.post = p.id AND"
                         " c.uid = ?1) ORDER BY id");
    q.Bind(1, uid);
    std::vector<Post> out;
    while (q.Step()) out.push_back(ReadPost(q));
    return out;
}

ConsumeResult InboxStore::ConsumeAllUsersPost(const std::string& uid, const std::string& postId,
                                              std::int64_t now) {
    return Consume(Audience::All, uid, postId, now);
}

ConsumeResult InboxStore::ConsumeUserPost(const std::string& uid, const std::string& postId,
                                          std::int64_t now) {
    return Consume(Audience::User, uid, postId, now);
}

// Finds the post under the same audience, window and addressee rules as the listings, then lets
// the primary key of consumed decide whether this call was the first. The write transaction spans
// both steps, so no other writer can get between them.
ConsumeResult InboxStore::Consume(Audience audience, const std::string& uid,
                                  const std::string& postId, std::int64_t now) {
    Lease c = Acquire();
    std::lock_guard writing(m_writer);
    Transaction tx(*c);
    std::int64_t id = 0;
    {
        Query find = audience == Audience::All
                         ? c->Prepare(
                               "SELECT id FROM posts WHERE post_id = ?1 AND audience = "
                               "'all' AND start_at <= ?2 AND ?2 < end_at")
                         : c->Prepare(
                               "SELECT id FROM posts WHERE post_id = ?1 AND audience = "
                               "'user' AND uid = ?2");
        find.Bind(1, postId);
        if (audience == Audience::All)
            find.Bind(2, now);
        else
            find.Bind(2, uid);
        // Another user's post, an unknown id and a closed window all end here, and the open
        // transaction is rolled back. A post to all that was consumed earlier also gives NotFound
        // once its window has closed.
        if (!find.Step()) return ConsumeResult::NotFound;
        id = find.Int(0);
    }
    int changes = 0;
    {
        Query insert = c->Prepare(
            "INSERT INTO consumed(post, uid, consumed_at) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(post, uid) DO NOTHING");
        insert.Bind(1, id).Bind(2, uid).Bind(3, now);
        insert.Step();
        // Read right after the insert, because the count belongs to the connection's latest data
        // change: 1 for a new row, 0 when the pair was already there.
        changes = sqlite3_changes(c->Db());
    }
    tx.Commit();
    // Reported only after the commit has gone through, so a caller that sees Consumed can rely on
    // the row being stored.
    return changes == 1 ? ConsumeResult::Consumed : ConsumeResult::AlreadyConsumed;
}

// Returns every post, including expired, not yet started and consumed ones, each with the number
// of users who consumed it.
std::vector<ListedPost> InboxStore::List() {
    Lease c = Acquire();
    Query q = c->Prepare(std::string("SELECT ") + kPostColumns +
                         ", (SELECT count(*) FROM consumed c WHERE c.post = p.id)"
                         " FROM posts p ORDER BY id");
    std::vector<ListedPost> out;
    while (q.Step()) {
        ListedPost l;
        l.post = ReadPost(q);
        l.consumedBy = q.Int(10);
        out.push_back(std::move(l));
    }
    return out;
}

}  // namespace service
