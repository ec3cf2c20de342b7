/*
 * Keeps posts and the record of who consumed them in PostgreSQL. A call leases a PgConnection from
 * the pool, sends its SQL through Run with the values bound as parameters, and copies the rows
 * into Post values before the result is freed. Outcomes such as AlreadyConsumed are read from the
 * number of rows a statement returns, while failures leave Check as a StoreError with a busy flag.
 * The constructor creates the tables that the other methods rely on.
 */
#include "PostgresInboxStore.h"

#include <libpq-fe.h>

#include <optional>
#include <unordered_map>

#include "PacificTime.h"
#include "StoreRows.h"

namespace service {

namespace {

// Any number of ours: instances starting together make the tables one after the other.
constexpr const char* kSchemaLockKey = "726574";

// Table names carry the service's name, so the database can be shared with other programs.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS inbox_posts(
  id BIGSERIAL PRIMARY KEY,
  post_id TEXT NOT NULL UNIQUE,
  audience TEXT NOT NULL CHECK(audience IN ('all', 'user')),
  uid TEXT,
  title TEXT NOT NULL,
  message TEXT NOT NULL,
  version TEXT NOT NULL,
  items TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  start_at BIGINT,
  end_at BIGINT,
  CHECK((audience = 'all' AND uid IS NULL AND start_at IS NOT NULL AND end_at IS NOT NULL
         AND start_at < end_at) OR
        (audience = 'user' AND uid IS NOT NULL AND start_at IS NULL AND end_at IS NULL))
);
CREATE INDEX IF NOT EXISTS inbox_posts_by_user ON inbox_posts(uid, id) WHERE audience = 'user';
-- One row per post and user: the primary key is what makes a consume happen at most once.
CREATE TABLE IF NOT EXISTS inbox_consumed(
  post BIGINT NOT NULL REFERENCES inbox_posts(id),
  uid TEXT NOT NULL,
  consumed_at BIGINT NOT NULL,
  PRIMARY KEY(post, uid)
);
)sql";

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A parameter: text, or SQL NULL.
using Param = std::optional<std::string>;

}  // namespace

namespace detail {

// One libpq connection with the names of the statements prepared on it. They are kept together
// because a prepared statement exists only in its own server session.
class PgConnection {
public:
    explicit PgConnection(const std::string& url) {
        // Before the URL, so its own settings win; a statement stuck longer than the time-out
        // ends as a "try again" instead of holding a server thread.
        const char* keys[] = {"connect_timeout", "options", "dbname", "client_encoding", nullptr};
        // For a repeated keyword the last value wins, so client_encoding, standing after the URL,
        // overrides whatever the URL says. The statement time-out is in milliseconds: 15000 is 15
        // seconds.
        const char* values[] = {"10", "-c statement_timeout=15000", url.c_str(), "UTF8", nullptr};
        // The final 1 makes libpq expand dbname as a connection string; with 0 the URL would be
        // taken as a plain database name.
        m_conn = PQconnectdbParams(keys, values, 1);
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            std::string what = "connect to PostgreSQL: " +
                               std::string(m_conn ? PQerrorMessage(m_conn) : "out of memory");
            while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) what.pop_back();
            // The destructor does not run when a constructor throws, so the handle is freed here,
            // after the message has been copied out of it.
            PQfinish(m_conn);
            // The database may be starting or restarting: worth trying again.
            throw StoreError(what, true);
        }
        // "already exists, skipping" and the like are no news to the operator.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
    }
    ~PgConnection() { PQfinish(m_conn); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    bool Broken() const { return PQstatus(m_conn) != CONNECTION_OK; }
    bool Reusable() const { return !Broken(); }

    // Runs a constant statement, prepared once per connection, with bound text parameters.
    Result Run(const std::string& sql, const std::vector<Param>& params) {
        auto it = m_prepared.find(sql);
        if (it == m_prepared.end()) {
            // Names run s0, s1, s2 and so on, and an entry is added only after a successful
            // prepare. The whole SQL text is the key, so a value spliced into it would leave one
            // more prepared statement for each new value.
            std::string name = "s" + std::to_string(m_prepared.size());
            // With no parameter types given, the server infers them from the statement, which lets
            // decimal text bind to BIGINT columns.
            Check(Result(PQprepare(m_conn, name.c_str(), sql.c_str(), 0, nullptr)), "prepare");
            it = m_prepared.emplace(sql, name).first;
        }
        std::vector<const char*> values;
        // The pointers lead into params, which has to stay alive until PQexecPrepared returns;
        // nullptr stands for SQL NULL.
        for (const Param& p : params) values.push_back(p ? p->c_str() : nullptr);
        return Check(
            Result(PQexecPrepared(m_conn, it->second.c_str(), static_cast<int>(values.size()),
                                  values.data(), nullptr, nullptr, 0)),
            "query");
    }

    // Constant statements without parameters (schema, transaction control).
    void Exec(const char* sql) { Check(Result(PQexec(m_conn, sql)), "exec"); }

private:
    Result Check(Result r, const char* doing) {
        ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
        std::string what = std::string(doing) + ": " +
                           (r ? PQresultErrorMessage(r.get()) : PQerrorMessage(m_conn));
        while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) what.pop_back();
        const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        // Connection lost (08), serialization or deadlock (40), out of resources (53), shutting
        // down (57): another try may well succeed.
        std::string cls = state ? std::string(state).substr(0, 2) : "";
        // The first two characters of the SQLSTATE are its class: 40P01 (deadlock) and 57014
        // (cancelled by the statement time-out) count as busy, 23505 (duplicate key) does not.
        // Broken covers a lost link that came without a SQLSTATE.
        bool busy = Broken() || cls == "08" || cls == "40" || cls == "53" || cls == "57";
        throw StoreError(what, busy);
    }

    PGconn* m_conn = nullptr;
    std::unordered_map<std::string, std::string> m_prepared;
};

}  // namespace detail

using detail::PgConnection;

// The pool's factory reads m_url through this, so m_url must stay declared before m_pool.
PostgresInboxStore::PostgresInboxStore(std::string url)
    : m_url(std::move(url)), m_pool([this] { return std::make_unique<PgConnection>(m_url); }) {
    auto c = m_pool.Acquire();
    c->Exec("BEGIN");
    try {
        // The lock belongs to the transaction, so COMMIT or ROLLBACK releases it; after a commit,
        // the next instance in line finds the tables present.
        c->Run(std::string("SELECT pg_advisory_xact_lock(") + kSchemaLockKey + ")", {});
        // Exec and not Run, because a prepared statement may hold only one command and kSchema
        // holds several.
        c->Exec(kSchema);
        c->Exec("COMMIT");
    } catch (...) {
        // A failed ROLLBACK is dropped so that the first error, which tells the cause, is the one
        // rethrown.
        try {
            c->Exec("ROLLBACK");
        } catch (const StoreError&) {
        }
        throw;
    }
}

// Defined here, where PgConnection is complete; the header only declares it, which is not enough
// to destroy pooled connections.
PostgresInboxStore::~PostgresInboxStore() = default;

namespace {

// Copies the bytes, so the string outlives the result. SQL NULL gives an empty string, as for the
// uid of an all-users post.
std::string Text(PGresult* r, int row, int column) {
    return std::string(PQgetvalue(r, row, column),
                       static_cast<std::size_t>(PQgetlength(r, row, column)));
}

// NULL becomes 0, which is also the default of startAt and endAt in a Post.
std::int64_t Int(PGresult* r, int row, int column) {
    return PQgetisnull(r, row, column) ? 0 : std::stoll(PQgetvalue(r, row, column));
}

// One row of a result, as ReadPostRow reads it.
struct Row {
    PGresult* r;
    int row;
    // The service:: prefix is needed because the member function of the same name hides the free
    // one.
    std::string Text(int column) const { return service::Text(r, row, column); }
    std::int64_t Int(int column) const { return service::Int(r, row, column); }
};

Post ReadPost(PGresult* r, int row) {
    return ReadPostRow(Row{r, row});
}

std::vector<Post> ReadPosts(PGresult* r) {
    std::vector<Post> out;
    for (int i = 0; i < PQntuples(r); ++i) out.push_back(ReadPost(r, i));
    return out;
}

}  // namespace

Post PostgresInboxStore::Add(Post post) {
    std::string items = ItemsToJson(post.items).dump();
    post.createdAt = NowUnixSeconds();
    // The table's CHECK wants a NULL uid for all-users posts and NULL times for user posts, so the
    // fields that don't apply are sent as NULL, not as "" or 0.
    bool all = post.audience == Audience::All;
    auto c = m_pool.Acquire();
    // A clash of random ids is next to impossible; a few fresh draws settle it.
    for (int attempt = 0;; ++attempt) {
        post.postId = NewPostId();
        Result r = c->Run(
            "INSERT INTO inbox_posts(post_id, audience, uid, title, message, version, items, "
            "created_at, start_at, end_at) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
            "ON CONFLICT(post_id) DO NOTHING RETURNING id",
            {post.postId, std::string(all ? "all" : "user"), all ? Param() : Param(post.uid),
             post.title, post.message, post.version, items, std::to_string(post.createdAt),
             all ? Param(std::to_string(post.startAt)) : Param(),
             all ? Param(std::to_string(post.endAt)) : Param()});
        // On a clash DO NOTHING returns no row instead of raising an error, so one row means the
        // post is stored. Attempts run from 0 to 4, which makes five draws.
        if (PQntuples(r.get()) == 1) return post;
        if (attempt == 4) throw StoreError("could not draw a unique post id", false);
    }
}

// The window includes its start and excludes its end: with start_at 100 and end_at 200, a post is
// listed at 100 and 199 but not at 200.
std::vector<Post> PostgresInboxStore::AllUsersPosts(const std::string& uid, std::int64_t now) {
    auto c = m_pool.Acquire();
    Result r = c->Run(std::string("SELECT ") + kPostColumns +
                          " FROM inbox_posts p WHERE audience = 'all' AND start_at <= $1 AND"
                          " $1 < end_at AND NOT EXISTS (SELECT 1 FROM inbox_consumed c WHERE"
                          " c.post = p.id AND c.uid = $2) ORDER BY id",
                      {std::to_string(now), uid});
    return ReadPosts(r.get());
}

std::vector<Post> PostgresInboxStore::UserPosts(const std::string& uid) {
    auto c = m_pool.Acquire();
    Result r = c->Run(std::string("SELECT ") + kPostColumns +
                          " FROM inbox_posts p WHERE audience = 'user' AND uid = $1"
                          " AND NOT EXISTS (SELECT 1 FROM inbox_consumed c WHERE c.post = p.id"
                          " AND c.uid = $1) ORDER BY id",
                      {uid});
    return ReadPosts(r.get());
}

ConsumeResult PostgresInboxStore::ConsumeAllUsersPost(const std::string& uid,
                                                      const std::string& postId, std::int64_t now) {
    return Consume(Audience::All, uid, postId, now);
}

// Here now only dates the grant; a user post has no window to compare it with.
ConsumeResult PostgresInboxStore::ConsumeUserPost(const std::string& uid, const std::string& postId,
                                                  std::int64_t now) {
    return Consume(Audience::User, uid, postId, now);
}

// Posts are never deleted, so finding the post and then inserting the grant needs no
// transaction around them; the insert alone decides who was first.
ConsumeResult PostgresInboxStore::Consume(Audience audience, const std::string& uid,
                                          const std::string& postId, std::int64_t now) {
    auto c = m_pool.Acquire();
    // Window and owner are tested here too, so a post that ended after it was listed, or one
    // addressed to another player, is NotFound.
    Result found =
        audience == Audience::All
            ? c->Run(
                  "SELECT id FROM inbox_posts WHERE post_id = $1 AND audience = 'all' AND "
                  "start_at <= $2 AND $2 < end_at",
                  {postId, std::to_string(now)})
            : c->Run(
                  "SELECT id FROM inbox_posts WHERE post_id = $1 AND audience = 'user' AND "
                  "uid = $2",
                  {postId, uid});
    if (PQntuples(found.get()) == 0) return ConsumeResult::NotFound;
    // Of two calls racing for the same post and player, the second waits on the primary key until
    // the first has committed, then gets no row and reports AlreadyConsumed.
    Result inserted = c->Run(
        "INSERT INTO inbox_consumed(post, uid, consumed_at) VALUES($1, $2, $3) "
        "ON CONFLICT(post, uid) DO NOTHING RETURNING post",
        {Text(found.get(), 0, 0), uid, std::to_string(now)});
    return PQntuples(inserted.get()) == 1 ? ConsumeResult::Consumed
                                          : ConsumeResult::AlreadyConsumed;
}

std::vector<ListedPost> PostgresInboxStore::List() {
    auto c = m_pool.Acquire();
    Result r = c->Run(std::string("SELECT ") + kPostColumns +
                          ", (SELECT count(*) FROM inbox_consumed c WHERE c.post = p.id)"
                          " FROM inbox_posts p ORDER BY id",
                      {});
    std::vector<ListedPost> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        ListedPost l;
        l.post = ReadPost(r.get(), i);
        // kPostColumns fills columns 0 to 9, so the count sits at 10. This index and the one in
        // ConsumedBy must change if a column is added there.
        l.consumedBy = Int(r.get(), i, 10);
        out.push_back(std::move(l));
    }
    return out;
}

WithdrawResult PostgresInboxStore::Withdraw(const std::string& postId, std::int64_t now) {
    auto c = m_pool.Acquire();
    // One statement decides and deletes, so a consume racing with it sees the post or nothing.
    Result deleted = c->Run(
        "DELETE FROM inbox_posts WHERE post_id = $1 AND audience = 'all' AND start_at > $2 "
        "RETURNING id",
        {postId, std::to_string(now)});
    if (PQntuples(deleted.get()) == 1) return WithdrawResult::Withdrawn;
    // This query only explains why nothing was deleted. A start_at equal to now is AlreadyStarted,
    // in step with the window's inclusive start, and the id of a user post is NotFound.
    Result found =
        c->Run("SELECT 1 FROM inbox_posts WHERE post_id = $1 AND audience = 'all'", {postId});
    return PQntuples(found.get()) == 1 ? WithdrawResult::AlreadyStarted : WithdrawResult::NotFound;
}

std::vector<ConsumedPost> PostgresInboxStore::ConsumedBy(const std::string& uid) {
    auto c = m_pool.Acquire();
    // The subquery gives each column name one meaning: in a bare join, uid would be ambiguous
    // between the two tables. The id settles the order of posts consumed in the same second.
    Result r = c->Run(std::string("SELECT ") + kPostColumns +
                          ", consumed_at FROM (SELECT p.*, c.consumed_at FROM inbox_consumed c"
                          " JOIN inbox_posts p ON p.id = c.post WHERE c.uid = $1) AS h"
                          " ORDER BY consumed_at DESC, id DESC",
                      {uid});
    std::vector<ConsumedPost> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back({ReadPost(r.get(), i), Int(r.get(), i, 10)});
    return out;
}

}  // namespace service
