#include "backend/core/PostgresStore.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "backend/core/Crypto.h"
#include "backend/core/TreePath.h"

namespace hosted {

namespace {

// Writers of every server queue on this lock, as SQLite's writers do on its file.
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(7219001)";
// Where the change counter's moves are sent; the payload is the counter.
constexpr const char* kChannel = "backend_changes";

constexpr const char* kSchema = R"sql(
SET client_min_messages TO WARNING;
SELECT pg_advisory_lock(7219000);
CREATE TABLE IF NOT EXISTS backend_tree(path TEXT COLLATE "C" PRIMARY KEY, v TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS backend_accounts(uid TEXT PRIMARY KEY, email TEXT NOT NULL,
    created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS backend_identities(provider TEXT NOT NULL, subject TEXT NOT NULL,
    uid TEXT NOT NULL, PRIMARY KEY(provider, subject));
CREATE INDEX IF NOT EXISTS backend_identities_uid ON backend_identities(uid, provider);
CREATE TABLE IF NOT EXISTS backend_passwords(email TEXT PRIMARY KEY, uid TEXT NOT NULL UNIQUE,
    hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS backend_revoked_sessions(sid TEXT PRIMARY KEY,
    expires_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS backend_messages(id BIGSERIAL PRIMARY KEY, token TEXT NOT NULL,
    body TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS backend_messages_token ON backend_messages(token, id);
CREATE TABLE IF NOT EXISTS backend_push_tokens(token TEXT PRIMARY KEY, uid TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS backend_push_tokens_uid ON backend_push_tokens(uid);
CREATE TABLE IF NOT EXISTS backend_analytics(id BIGSERIAL PRIMARY KEY,
    received_at BIGINT NOT NULL, uid TEXT NOT NULL, line TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS backend_changes(id INT PRIMARY KEY, version BIGINT NOT NULL);
INSERT INTO backend_changes VALUES (1, 0) ON CONFLICT DO NOTHING;
SELECT pg_advisory_unlock(7219000);
)sql";

class PgTransaction final : public Store::Transaction {
public:
    explicit PgTransaction(PostgresStore& store) : m_store(store) { m_store.BeginWriting(); }
    ~PgTransaction() override {
        if (!m_done) m_store.RollbackWriting();
    }
    void Commit() override {
        m_store.CommitWriting();
        m_done = true;
    }

private:
    PostgresStore& m_store;
    bool m_done = false;
};

std::string Below(const std::string& path) {
    return path + "/";
}
// Everything strictly below path sorts in [path + "/", path + "0"): '0' follows '/'.
std::string Past(const std::string& path) {
    return path + "0";
}

// LISTENs on a connection of its own; the notifications carry the counter.
class ListeningFeed final : public ChangeFeed {
public:
    explicit ListeningFeed(std::string url) : m_url(std::move(url)) { Connect(); }
    ~ListeningFeed() override { Drop(); }
    ListeningFeed(const ListeningFeed&) = delete;
    ListeningFeed& operator=(const ListeningFeed&) = delete;

    std::optional<std::int64_t> Next(std::int64_t known, std::chrono::milliseconds wait) override {
        using Clock = std::chrono::steady_clock;
        const auto until = Clock::now() + wait;
        std::optional<std::int64_t> latest;
        if (!m_conn) {
            if (!Connect()) {
                std::this_thread::sleep_for(std::min(wait, kRetry));
                return std::nullopt;
            }
            // What changed while nobody listened shows in the counter.
            if (m_counterAtConnect != known) return m_counterAtConnect;
        }
        for (;;) {
            while (PGnotify* n = PQnotifies(m_conn)) {
                const std::int64_t version = std::strtoll(n->extra, nullptr, 10);
                PQfreemem(n);
                if (version > known) latest = std::max(latest.value_or(version), version);
            }
            if (latest) return latest;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd ready{PQsocket(m_conn), POLLIN, 0};
            const int n = ::poll(&ready, 1, static_cast<int>(left.count()));
            if (n < 0 && errno != EINTR) {
                Drop();
                return std::nullopt;
            }
            if (n > 0 && PQconsumeInput(m_conn) == 0) {
                Drop();  // the server went away: connected again at the next call
                return std::nullopt;
            }
        }
    }

private:
    static constexpr std::chrono::milliseconds kRetry{200};

    bool Connect() {
        m_conn = PQconnectdb(m_url.c_str());
        bool ok = PQstatus(m_conn) == CONNECTION_OK;
        if (ok) {
            PGresult* listen = PQexec(m_conn, (std::string("LISTEN ") + kChannel).c_str());
            ok = PQresultStatus(listen) == PGRES_COMMAND_OK;
            PQclear(listen);
        }
        if (ok) {
            // Read after LISTEN, so no change falls between the two.
            PGresult* r = PQexec(m_conn, "SELECT version FROM backend_changes WHERE id = 1");
            ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
            if (ok) m_counterAtConnect = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
            PQclear(r);
        }
        if (!ok) Drop();
        return ok;
    }
    void Drop() {
        if (m_conn) PQfinish(m_conn);
        m_conn = nullptr;
    }

    std::string m_url;
    PGconn* m_conn = nullptr;
    std::int64_t m_counterAtConnect = 0;
};

PostgresStore::Rows RowsOf(PGresult* r) {
    PostgresStore::Rows rows;
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<std::string> row;
        for (int j = 0; j < PQnfields(r); ++j) row.emplace_back(PQgetvalue(r, i, j));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::unique_ptr<ChangeFeed> PostgresStore::Watch(const std::string& url) {
    return std::make_unique<ListeningFeed>(url);
}

std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& url, std::string* error) {
    PGconn* c = PQconnectdb(url.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        *error = "cannot connect to " + Describe(url) + ": " + PQerrorMessage(c);
        PQfinish(c);
        return nullptr;
    }
    std::unique_ptr<PostgresStore> store(new PostgresStore(c));
    PGresult* r = PQexec(c, kSchema);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) *error = "cannot prepare the tables in " + Describe(url) + ": " + PQerrorMessage(c);
    PQclear(r);
    if (!ok) return nullptr;
    return store;
}

std::string PostgresStore::Describe(const std::string& url) {
    // postgresql://user:password@host… → postgresql://user@host…
    const auto scheme = url.find("://");
    const auto at = url.find('@');
    if (scheme == std::string::npos || at == std::string::npos) return url;
    const auto colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) return url;
    return url.substr(0, colon) + url.substr(at);
}

PostgresStore::~PostgresStore() {
    PQfinish(m_conn);
}

PostgresStore::Rows PostgresStore::Query(const char* sql, const std::vector<std::string>& params) {
    // Statements sent before it go in the same round trip.
    if (m_sent > 0) {
        Send(sql, params);
        return Settle();
    }
    // A connection the server dropped (a restart) is opened again once.
    if (PQstatus(m_conn) != CONNECTION_OK) PQreset(m_conn);
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    PGresult* r = PQexecParams(m_conn, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = std::string("[Backend] PostgreSQL: ") + PQerrorMessage(m_conn);
        PQclear(r);
        throw StoreError(message);
    }
    Rows rows = RowsOf(r);
    PQclear(r);
    return rows;
}

void PostgresStore::BeginWriting() {
    m_writing = true;
    try {
        Send("BEGIN", {});
        Send(kWriteLock, {});
    } catch (const StoreError&) {
        RollbackWriting();
        throw;
    }
}

void PostgresStore::CommitWriting() {
    Query("COMMIT");
    m_writing = false;
}

void PostgresStore::RollbackWriting() {
    m_writing = false;
    try {
        if (m_sent > 0) Settle();
    } catch (const StoreError&) {
        // The failure that brought us here; the transaction ends below either way.
    }
    try {
        Query("ROLLBACK");
    } catch (const StoreError&) {
        // A lost connection has rolled the transaction back already.
    }
}

void PostgresStore::Send(const char* sql, const std::vector<std::string>& params) {
    if (m_sent == 0) {
        if (PQstatus(m_conn) != CONNECTION_OK) PQreset(m_conn);
        if (PQenterPipelineMode(m_conn) != 1)
            throw StoreError(std::string("[Backend] PostgreSQL: ") + PQerrorMessage(m_conn));
    }
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    if (PQsendQueryParams(m_conn, sql, static_cast<int>(values.size()), nullptr, values.data(),
                          nullptr, nullptr, 0) != 1) {
        const std::string message = std::string("[Backend] PostgreSQL: ") + PQerrorMessage(m_conn);
        try {
            if (m_sent > 0) Settle();
        } catch (const StoreError&) {
        }
        PQexitPipelineMode(m_conn);
        throw StoreError(message);
    }
    ++m_sent;
}

void PostgresStore::Defer(const char* sql, const std::vector<std::string>& params) {
    if (m_writing)
        Send(sql, params);
    else
        Query(sql, params);
}

PostgresStore::Rows PostgresStore::Settle() {
    std::string failure;
    Rows last;
    const int sent = m_sent;
    m_sent = 0;
    if (PQpipelineSync(m_conn) != 1) failure = PQerrorMessage(m_conn);
    for (int i = 0; i < sent; ++i) {
        while (PGresult* r = PQgetResult(m_conn)) {
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_FATAL_ERROR || status == PGRES_NONFATAL_ERROR) {
                if (failure.empty()) failure = PQresultErrorMessage(r);
            } else if (status == PGRES_PIPELINE_ABORTED) {
                if (failure.empty()) failure = "a statement before it failed";
            } else if (i == sent - 1 && status == PGRES_TUPLES_OK) {
                last = RowsOf(r);
            }
            PQclear(r);
        }
    }
    // Everything up to the sync point is read (also after a failure), so the connection is
    // ready for the next statement.
    for (int guard = 0; guard < 4 * sent + 4; ++guard) {
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            if (PQstatus(m_conn) != CONNECTION_OK) break;
            continue;
        }
        const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (synced) break;
    }
    if (PQexitPipelineMode(m_conn) != 1 && failure.empty()) failure = PQerrorMessage(m_conn);
    if (!failure.empty()) throw StoreError("[Backend] PostgreSQL: " + failure);
    return last;
}

std::unique_ptr<Store::Transaction> PostgresStore::Begin() {
    return std::make_unique<PgTransaction>(*this);
}

void PostgresStore::NoteChanges(std::int64_t count) {
    Defer(
        "WITH moved AS (UPDATE backend_changes SET version = version + $1 WHERE id = 1"
        " RETURNING version) SELECT pg_notify($2, version::text) FROM moved",
        {std::to_string(count), kChannel});
}

nlohmann::json PostgresStore::ReadTree(const std::string& path) {
    LeafMap leaves;
    const Rows rows = path.empty() ? Query("SELECT path, v FROM backend_tree")
                                   : Query(
                                         "SELECT path, v FROM backend_tree WHERE path = $1 OR "
                                         "(path >= $2 AND path < $3)",
                                         {path, Below(path), Past(path)});
    for (const auto& row : rows) leaves.emplace(row[0], row[1]);
    return Unflatten(path, leaves);
}

bool PostgresStore::TreeExists(const std::string& path) {
    if (path.empty()) return !Query("SELECT 1 FROM backend_tree LIMIT 1").empty();
    return !Query(
                "SELECT 1 FROM backend_tree WHERE path = $1 OR (path >= $2 AND path < $3) "
                "LIMIT 1",
                {path, Below(path), Past(path)})
                .empty();
}

void PostgresStore::SetLeaves(const std::string& path, const nlohmann::json& value) {
    // One statement: the leaves at path, below it and at its ancestors go, except those the new
    // value sets again, which are replaced in place (the two sets never meet, so the statement's
    // parts don't touch one row twice). Written so each part is an index look-up.
    LeafMap leaves;
    Flatten(path, value, &leaves);
    nlohmann::json set = nlohmann::json::object();
    for (const auto& [leaf, text] : leaves) set[leaf] = text;
    constexpr const char* kUpsert =
        " AND path <> ALL(ARRAY(SELECT key FROM json_each_text($1::json))))"
        " INSERT INTO backend_tree(path, v) SELECT key, value FROM json_each_text($1::json)"
        " ON CONFLICT (path) DO UPDATE SET v = excluded.v";
    if (path.empty()) {
        static const std::string kRoot =
            std::string("WITH gone AS (DELETE FROM backend_tree WHERE true") + kUpsert;
        Defer(kRoot.c_str(), {set.dump()});
        return;
    }
    nlohmann::json exact = Ancestors(path);
    exact.push_back(path);
    static const std::string kRegion =
        std::string(
            "WITH gone AS (DELETE FROM backend_tree WHERE (path = ANY(ARRAY(SELECT"
            " json_array_elements_text($2::json))) OR (path >= $3 AND path < $4))") +
        kUpsert;
    Defer(kRegion.c_str(), {set.dump(), exact.dump(), Below(path), Past(path)});
}

void PostgresStore::ApplyWrites(const TreeWrites& writes) {
    PgTransaction t(*this);
    SetTree(writes);
    NoteChanges(1);
    t.Commit();
}

void PostgresStore::SetTree(const TreeWrites& writes) {
    for (const auto& [path, value] : writes) SetLeaves(path, value);
}

std::optional<AccountRecord> PostgresStore::FindAccount(const std::string& uid) {
    const Rows account = Query("SELECT email FROM backend_accounts WHERE uid = $1", {uid});
    if (account.empty()) return std::nullopt;
    AccountRecord record{uid, account[0][0], {}};
    for (const auto& row : Query("SELECT provider FROM backend_identities WHERE uid = $1 UNION "
                                 "SELECT 'password' FROM backend_passwords WHERE uid = $1 "
                                 "ORDER BY 1",
                                 {uid}))
        record.providers.push_back(row[0]);
    return record;
}

std::string PostgresStore::CreateAccount(const std::string& email) {
    std::string uid = RandomId(21);
    Defer("INSERT INTO backend_accounts(uid, email, created_at) VALUES($1, $2, $3)",
          {uid, email, std::to_string(UnixNow())});
    return uid;
}

void PostgresStore::SetEmail(const std::string& uid, const std::string& email) {
    Defer("UPDATE backend_accounts SET email = $2 WHERE uid = $1", {uid, email});
}

std::optional<std::string> PostgresStore::UidForIdentity(const std::string& provider,
                                                         const std::string& subject) {
    const Rows rows =
        Query("SELECT uid FROM backend_identities WHERE provider = $1 AND subject = $2",
              {provider, subject});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

bool PostgresStore::HasProvider(const std::string& uid, const std::string& provider) {
    if (provider == "password")
        return !Query("SELECT 1 FROM backend_passwords WHERE uid = $1", {uid}).empty();
    return !Query("SELECT 1 FROM backend_identities WHERE uid = $1 AND provider = $2",
                  {uid, provider})
                .empty();
}

void PostgresStore::AddIdentity(const std::string& provider, const std::string& subject,
                                const std::string& uid) {
    Defer("INSERT INTO backend_identities(provider, subject, uid) VALUES($1, $2, $3)",
          {provider, subject, uid});
}

std::optional<Store::Password> PostgresStore::FindPassword(const std::string& email) {
    const Rows rows = Query("SELECT uid, hash FROM backend_passwords WHERE email = $1", {email});
    if (rows.empty()) return std::nullopt;
    return Password{rows[0][0], rows[0][1]};
}

void PostgresStore::AddPassword(const std::string& email, const std::string& uid,
                                const std::string& hash) {
    Defer("INSERT INTO backend_passwords(email, uid, hash) VALUES($1, $2, $3)", {email, uid, hash});
}

void PostgresStore::RevokeSession(const std::string& sid, std::int64_t expiresAt) {
    PgTransaction t(*this);
    Query("DELETE FROM backend_revoked_sessions WHERE expires_at <= $1",
          {std::to_string(UnixNow())});
    Query(
        "INSERT INTO backend_revoked_sessions(sid, expires_at) VALUES($1, $2)"
        " ON CONFLICT(sid) DO UPDATE SET expires_at = excluded.expires_at",
        {sid, std::to_string(expiresAt)});
    t.Commit();
}

bool PostgresStore::IsSessionRevoked(const std::string& sid) {
    return !Query("SELECT 1 FROM backend_revoked_sessions WHERE sid = $1", {sid}).empty();
}

void PostgresStore::RegisterPushToken(const std::string& uid, const std::string& token) {
    Query(
        "INSERT INTO backend_push_tokens(token, uid) VALUES($1, $2) "
        "ON CONFLICT(token) DO UPDATE SET uid = excluded.uid",
        {token, uid});
}

std::vector<std::string> PostgresStore::PushTokensOf(const std::string& uid) {
    std::vector<std::string> tokens;
    for (const auto& row :
         Query("SELECT token FROM backend_push_tokens WHERE uid = $1 ORDER BY token", {uid}))
        tokens.push_back(row[0]);
    return tokens;
}

void PostgresStore::AddMessage(const std::string& token, const std::string& body) {
    PgTransaction t(*this);
    Defer("INSERT INTO backend_messages(token, body) VALUES($1, $2)", {token, body});
    NoteChanges(1);
    t.Commit();
}

std::vector<std::string> PostgresStore::TakeMessages(const std::string& token) {
    PgTransaction t(*this);
    std::vector<std::string> bodies;
    for (const auto& row :
         Query("SELECT body FROM backend_messages WHERE token = $1 ORDER BY id", {token}))
        bodies.push_back(row[0]);
    if (!bodies.empty()) Query("DELETE FROM backend_messages WHERE token = $1", {token});
    t.Commit();
    return bodies;
}

void PostgresStore::AddAnalytics(const std::string& uid, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // One statement for the batch; rows are numbered in the order the lines came.
    Defer(
        "INSERT INTO backend_analytics(received_at, uid, line) SELECT $1::bigint, $2, line"
        " FROM json_array_elements_text($3::json) WITH ORDINALITY AS sent(line, n) ORDER BY n",
        {std::to_string(UnixNow()), uid, nlohmann::json(lines).dump()});
}

nlohmann::json PostgresStore::AnalyticsLines(std::int64_t limit) {
    nlohmann::json lines = nlohmann::json::array();
    for (const auto& row :
         Query("SELECT uid, received_at, line FROM (SELECT * FROM backend_analytics ORDER BY id "
               "DESC LIMIT $1) newest ORDER BY id",
               {std::to_string(limit)}))
        lines.push_back({{"uid", row[0]},
                         {"receivedAt", std::stoll(row[1])},
                         {"event", nlohmann::json::parse(row[2], nullptr, false)}});
    return lines;
}

std::int64_t PostgresStore::ChangeVersion() {
    const Rows rows = Query("SELECT version FROM backend_changes WHERE id = 1");
    return rows.empty() ? 0 : std::stoll(rows[0][0]);
}

}  // namespace hosted
