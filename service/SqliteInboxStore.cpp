#include "SqliteInboxStore.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <unordered_map>

#include "PacificTime.h"
#include "StoreRows.h"

namespace service {

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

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

// The file is there but is not (or no longer) a sound database.
class DamagedDatabase : public StoreError {
public:
    explicit DamagedDatabase(const std::string& what) : StoreError(what, false) {}
};

[[noreturn]] void ThrowCode(int rc, const std::string& what) {
    int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) throw DamagedDatabase(what);
    throw StoreError(what, primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

[[noreturn]] void Throw(sqlite3* db, int rc, const std::string& doing) {
    ThrowCode(rc, doing + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

}  // namespace

namespace detail {

// A prepared statement in use: bound, stepped, and reset when it goes out of scope so the
// connection can run it again.
class Query {
public:
    Query(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    ~Query() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(int index, const std::string& text) {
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
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                 : std::string();
    }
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
    explicit Connection(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &m_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string what =
                "open " + path + ": " + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
            sqlite3_close(m_db);
            throw StoreError(what, false);
        }
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        sqlite3_extended_result_codes(m_db, 1);
        try {
            // WAL persists in the file; FULL makes each commit durable across a power cut.
            Query mode = Prepare("PRAGMA journal_mode=WAL");
            if (!mode.Step() || mode.Text(0) != "wal")
                throw StoreError("open " + path + ": the database can't use WAL", false);
        } catch (...) {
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
    bool Reusable() const { return true; }

    // The statement for this constant SQL text, prepared once per connection.
    Query Prepare(const std::string& sql) {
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
            sqlite3_free(message);
            ThrowCode(rc, what);
        }
    }

private:
    void Close() {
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
        if (!m_done) sqlite3_exec(m_conn.Db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        m_conn.Exec("COMMIT");
        m_done = true;
    }

private:
    detail::Connection& m_conn;
    bool m_done = false;
};

}  // namespace

using detail::Connection;
using detail::Query;

SqliteInboxStore::SqliteInboxStore(const std::string& dataDir, void (*warn)(const std::string&))
    : m_pool([this] { return std::make_unique<Connection>(m_path); }) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) throw StoreError("create data folder " + dataDir + ": " + ec.message(), false);
    m_path = (std::filesystem::path(dataDir) / kFileName).string();
    try {
        CreateSchema();
        return;
    } catch (const DamagedDatabase& e) {
        m_pool.Clear();
        // Kept for whoever wants to recover it; the service goes on with an empty inbox.
        char stamp[32];
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        std::string aside = m_path + ".damaged-" + stamp;
        std::filesystem::rename(m_path, aside, ec);
        if (ec)
            throw StoreError(m_path + " is damaged (" + e.what() + ") and can't be moved aside: " +
                                 ec.message(),
                             false);
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code ignored;
            if (std::filesystem::exists(m_path + suffix, ignored))
                std::filesystem::rename(m_path + suffix, aside + suffix, ignored);
        }
        if (warn)
            warn(m_path + " is damaged (" + e.what() + "); moved aside to " + aside +
                 " and started a new inbox");
    }
    CreateSchema();
}

void SqliteInboxStore::CreateSchema() {
    auto c = m_pool.Acquire();
    {
        Query check = c->Prepare("PRAGMA quick_check");
        if (check.Step() && check.Text(0) != "ok")
            throw DamagedDatabase("integrity check: " + check.Text(0));
    }
    Transaction tx(*c);
    std::int64_t version = 0;
    {
        Query q = c->Prepare("PRAGMA user_version");
        if (q.Step()) version = q.Int(0);
    }
    if (version > kSchemaVersion)
        throw StoreError(
            m_path + " was made by a newer game-service (schema " + std::to_string(version) + ")",
            false);
    c->Exec(kSchema);
    c->Exec("PRAGMA user_version = 1");
    tx.Commit();
}

SqliteInboxStore::~SqliteInboxStore() = default;

namespace {

Post ReadPost(const Query& q) {
    return ReadPostRow(q);
}

}  // namespace

Post SqliteInboxStore::Add(Post post) {
    std::string items = ItemsToJson(post.items).dump();
    post.createdAt = NowUnixSeconds();
    auto c = m_pool.Acquire();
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
        if (post.audience == Audience::User) {
            q.Bind(3, post.uid).BindNull(9).BindNull(10);
        } else {
            q.BindNull(3).Bind(9, post.startAt).Bind(10, post.endAt);
        }
        q.Bind(4, post.title).Bind(5, post.message).Bind(6, post.version).Bind(7, items);
        q.Bind(8, post.createdAt);
        q.Step();
        if (sqlite3_changes(c->Db()) == 1) return post;
        if (attempt == 4) throw StoreError("could not draw a unique post id", false);
    }
}

std::vector<Post> SqliteInboxStore::AllUsersPosts(const std::string& uid, std::int64_t now) {
    auto c = m_pool.Acquire();
    Query q = c->Prepare(std::string("SELECT ") + kPostColumns +
                         " FROM posts p WHERE audience = 'all' AND start_at <= ?1 AND ?1 < end_at"
                         " AND NOT EXISTS (SELECT 1 FROM consumed c WHERE c.post = p.id AND"
                         " c.uid = ?2) ORDER BY id");
    q.Bind(1, now).Bind(2, uid);
    std::vector<Post> out;
    while (q.Step()) out.push_back(ReadPost(q));
    return out;
}

std::vector<Post> SqliteInboxStore::UserPosts(const std::string& uid) {
    auto c = m_pool.Acquire();
    Query q = c->Prepare(std::string("SELECT ") + kPostColumns +
                         " FROM posts p WHERE audience = 'user' AND uid = ?1"
                         " AND NOT EXISTS (SELECT 1 FROM consumed c WHERE c.post = p.id AND"
                         " c.uid = ?1) ORDER BY id");
    q.Bind(1, uid);
    std::vector<Post> out;
    while (q.Step()) out.push_back(ReadPost(q));
    return out;
}

ConsumeResult SqliteInboxStore::ConsumeAllUsersPost(const std::string& uid,
                                                    const std::string& postId, std::int64_t now) {
    return Consume(Audience::All, uid, postId, now);
}

ConsumeResult SqliteInboxStore::ConsumeUserPost(const std::string& uid, const std::string& postId,
                                          std::int64_t now) {
    return Consume(Audience::User, uid, postId, now);
}

ConsumeResult SqliteInboxStore::Consume(Audience audience, const std::string& uid,
                                  const std::string& postId, std::int64_t now) {
    auto c = m_pool.Acquire();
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
        changes = sqlite3_changes(c->Db());
    }
    tx.Commit();
    return changes == 1 ? ConsumeResult::Consumed : ConsumeResult::AlreadyConsumed;
}

std::vector<ListedPost> SqliteInboxStore::List() {
    auto c = m_pool.Acquire();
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

WithdrawResult SqliteInboxStore::Withdraw(const std::string& postId, std::int64_t now) {
    auto c = m_pool.Acquire();
    std::lock_guard writing(m_writer);
    Transaction tx(*c);
    {
        Query find = c->Prepare("SELECT start_at FROM posts WHERE post_id = ?1 AND audience = 'all'");
        find.Bind(1, postId);
        if (!find.Step()) return WithdrawResult::NotFound;
        if (find.Int(0) <= now) return WithdrawResult::AlreadyStarted;
    }
    c->Prepare("DELETE FROM posts WHERE post_id = ?1").Bind(1, postId).Step();
    tx.Commit();
    return WithdrawResult::Withdrawn;
}

std::vector<ConsumedPost> SqliteInboxStore::ConsumedBy(const std::string& uid) {
    auto c = m_pool.Acquire();
    Query q = c->Prepare(std::string("SELECT ") + kPostColumns +
                         ", consumed_at FROM (SELECT p.*, c.consumed_at FROM consumed c"
                         " JOIN posts p ON p.id = c.post WHERE c.uid = ?1)"
                         " ORDER BY consumed_at DESC, id DESC");
    q.Bind(1, uid);
    std::vector<ConsumedPost> out;
    while (q.Step()) out.push_back({ReadPost(q), q.Int(10)});
    return out;
}

}  // namespace service
