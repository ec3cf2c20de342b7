#include "SqliteInboxStore.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>

#include "PacificTime.h"
#include "StoreRows.h"
#include "backend/core/Sqlite.h"

namespace service {

namespace {

constexpr int kSchemaVersion = 1;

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

// The store's errors as the inbox reports them: busy (worth a retry), damaged, or failed.
[[noreturn]] void Rethrow(const hosted::SqliteError& e) {
    const int code = e.Code();
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) throw DamagedDatabase(e.what());
    throw StoreError(e.what(), code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

// Runs one use of the store, its SQLite errors turned into the inbox's.
template <class F>
auto Guarded(F&& use) {
    try {
        return use();
    } catch (const hosted::SqliteError& e) {
        Rethrow(e);
    }
}

}  // namespace

namespace detail {

// A connection to the inbox: WAL (it persists in the file), synchronous FULL (each commit
// durable across a power cut) and the foreign keys that tie a consume to its post.
class Connection : public hosted::Connection {
public:
    explicit Connection(const std::string& path) : hosted::Connection(path, "inbox:") {
        hosted::Statement mode = Prepare("PRAGMA journal_mode");
        if (!mode.Step() || mode.Text(0) != "wal")
            throw StoreError("open " + path + ": the database can't use WAL", false);
        Exec("PRAGMA foreign_keys=ON");
    }
    bool Reusable() const { return true; }
};

}  // namespace detail

namespace {

using Transaction = hosted::SqliteTransaction;

}  // namespace

using detail::Connection;
using Query = hosted::Statement;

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
            throw StoreError(
                m_path + " is damaged (" + e.what() + ") and can't be moved aside: " + ec.message(),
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
    return Guarded([&] {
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
            throw StoreError(m_path + " was made by a newer game-service (schema " +
                                 std::to_string(version) + ")",
                             false);
        c->Exec(kSchema);
        c->Exec("PRAGMA user_version = 1");
        tx.Commit();
    });
}

SqliteInboxStore::~SqliteInboxStore() = default;

namespace {

Post ReadPost(const Query& q) {
    return ReadPostRow(q);
}

}  // namespace

Post SqliteInboxStore::Add(Post post) {
    return Guarded([&] {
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
            if (c->Changes() == 1) return post;
            if (attempt == 4) throw StoreError("could not draw a unique post id", false);
        }
    });
}

std::vector<Post> SqliteInboxStore::AllUsersPosts(const std::string& uid, std::int64_t now) {
    return Guarded([&] {
        auto c = m_pool.Acquire();
        Query q =
            c->Prepare(std::string("SELECT ") + kPostColumns +
                       " FROM posts p WHERE audience = 'all' AND start_at <= ?1 AND ?1 < end_at"
                       " AND NOT EXISTS (SELECT 1 FROM consumed c WHERE c.post = p.id AND"
                       " c.uid = ?2) ORDER BY id");
        q.Bind(1, now).Bind(2, uid);
        std::vector<Post> out;
        while (q.Step()) out.push_back(ReadPost(q));
        return out;
    });
}

std::vector<Post> SqliteInboxStore::UserPosts(const std::string& uid) {
    return Guarded([&] {
        auto c = m_pool.Acquire();
        Query q = c->Prepare(std::string("SELECT ") + kPostColumns +
                             " FROM posts p WHERE audience = 'user' AND uid = ?1"
                             " AND NOT EXISTS (SELECT 1 FROM consumed c WHERE c.post = p.id AND"
                             " c.uid = ?1) ORDER BY id");
        q.Bind(1, uid);
        std::vector<Post> out;
        while (q.Step()) out.push_back(ReadPost(q));
        return out;
    });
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
    return Guarded([&] {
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
            changes = c->Changes();
        }
        tx.Commit();
        return changes == 1 ? ConsumeResult::Consumed : ConsumeResult::AlreadyConsumed;
    });
}

std::vector<ListedPost> SqliteInboxStore::List() {
    return Guarded([&] {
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
    });
}

WithdrawResult SqliteInboxStore::Withdraw(const std::string& postId, std::int64_t now) {
    return Guarded([&] {
        auto c = m_pool.Acquire();
        std::lock_guard writing(m_writer);
        Transaction tx(*c);
        {
            Query find =
                c->Prepare("SELECT start_at FROM posts WHERE post_id = ?1 AND audience = 'all'");
            find.Bind(1, postId);
            if (!find.Step()) return WithdrawResult::NotFound;
            if (find.Int(0) <= now) return WithdrawResult::AlreadyStarted;
        }
        c->Prepare("DELETE FROM posts WHERE post_id = ?1").Bind(1, postId).Step();
        tx.Commit();
        return WithdrawResult::Withdrawn;
    });
}

std::vector<ConsumedPost> SqliteInboxStore::ConsumedBy(const std::string& uid) {
    return Guarded([&] {
        auto c = m_pool.Acquire();
        Query q = c->Prepare(std::string("SELECT ") + kPostColumns +
                             ", consumed_at FROM (SELECT p.*, c.consumed_at FROM consumed c"
                             " JOIN posts p ON p.id = c.post WHERE c.uid = ?1)"
                             " ORDER BY consumed_at DESC, id DESC");
        q.Bind(1, uid);
        std::vector<ConsumedPost> out;
        while (q.Step()) out.push_back({ReadPost(q), q.Int(10)});
        return out;
    });
}

}  // namespace service
