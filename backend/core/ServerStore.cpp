/*
 * Keeps accounts, sign-in identities, passwords, revoked sessions, push tokens, queued messages,
 * analytics and the data tree in one SQLite database. Methods run prepared statements on the one
 * connection m_db, which the tree store shares. Tree and message writes also move a counter row,
 * and a feed from Watch polls that row through a store of its own. SetTree and NoteChanges open no
 * transaction, so a caller combining them wraps them in Begin and Commit; ApplyWrites does this
 * for a single batch.
 */
#include "backend/core/ServerStore.h"

#include <thread>

#include "backend/core/Crypto.h"

namespace hosted {

namespace {
// Password sign-ins live in the passwords table, not in identities, so this provider name needs
// its own lookup. The SQL in FindAccount spells the same name out.
constexpr const char* kPasswordProvider = "password";
}

namespace {
// Fits SqliteTransaction to the Store interface. The transaction begins and ends with this
// object's lifetime, so the caller must keep it until Commit.
class WriteTransaction final : public Store::Transaction {
public:
    explicit WriteTransaction(Connection& db) : m_t(db) {}
    void Commit() override { m_t.Commit(); }

private:
    SqliteTransaction m_t;
};
}  // namespace

// Runs at every opening: IF NOT EXISTS and OR IGNORE leave existing tables and the current counter
// alone. The keys carry rules the methods rely on: a provider's subject leads to one account, and
// an account has at most one password. AUTOINCREMENT never reuses an id, so ordering by id is
// ordering by arrival, even after messages are deleted.
ServerStore::ServerStore(const std::string& dir) : m_db(dir + "/" + kFileName), m_tree(m_db) {
    m_db.Exec(
        "CREATE TABLE IF NOT EXISTS accounts(uid TEXT PRIMARY KEY, email TEXT NOT NULL,"
        " created_at INTEGER NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS identities(provider TEXT NOT NULL, subject TEXT NOT NULL,"
        " uid TEXT NOT NULL, PRIMARY KEY(provider, subject)) WITHOUT ROWID;"
        "CREATE INDEX IF NOT EXISTS identities_uid ON identities(uid, provider);"
        "CREATE TABLE IF NOT EXISTS passwords(email TEXT PRIMARY KEY, uid TEXT NOT NULL UNIQUE,"
        " hash TEXT NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS revoked_sessions(sid TEXT PRIMARY KEY,"
        " expires_at INTEGER NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " token TEXT NOT NULL, body TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS push_tokens(token TEXT PRIMARY KEY, uid TEXT NOT NULL)"
        " WITHOUT ROWID;"
        "CREATE INDEX IF NOT EXISTS push_tokens_uid ON push_tokens(uid);"
        "CREATE TABLE IF NOT EXISTS analytics(id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " received_at INTEGER NOT NULL, uid TEXT NOT NULL, line TEXT NOT NULL);"
        // Bumped with every tree or message change, so any connection of any process reads the
        // same counter (SQLite's data_version leaves out the reading connection's own commits).
        "CREATE TABLE IF NOT EXISTS changes(id INTEGER PRIMARY KEY, version INTEGER NOT NULL);"
        "INSERT OR IGNORE INTO changes VALUES(1, 0);");
}

// Must share a transaction with the change it announces; otherwise a feed could see the new
// version before the data, or miss the data altogether.
void ServerStore::NoteChanges(std::int64_t count) {
    m_db.Prepare("UPDATE changes SET version = version + ?1 WHERE id = 1").Bind(1, count).Run();
}

std::unique_ptr<Store::Transaction> ServerStore::Begin() {
    return std::make_unique<WriteTransaction>(m_db);
}

// However many paths it writes, the batch moves the counter by one. If a write throws, Commit is
// not reached.
void ServerStore::ApplyWrites(const TreeWrites& writes) {
    SqliteTransaction t(m_db);
    SetTree(writes);
    NoteChanges(1);
    t.Commit();
}

// Writes are applied in the order given, and the counter is left to the caller.
void ServerStore::SetTree(const TreeWrites& writes) {
    for (const auto& [path, value] : writes) m_tree.Set(path, value);
}

std::int64_t ServerStore::ChangeVersion() {
    auto s = m_db.Prepare("SELECT version FROM changes WHERE id = 1");
    return s.Step() ? s.Int(0) : 0;
}

std::optional<AccountRecord> ServerStore::FindAccount(const std::string& uid) {
    auto s = m_db.Prepare("SELECT email FROM accounts WHERE uid = ?1");
    s.Bind(1, uid);
    if (!s.Step()) return std::nullopt;
    AccountRecord record{uid, s.Text(0), {}};
    // UNION drops duplicates, so two identities from one provider list it once; ORDER BY 1 sorts
    // the names.
    auto p = m_db.Prepare(
        "SELECT provider FROM identities WHERE uid = ?1 "
        "UNION SELECT 'password' FROM passwords WHERE uid = ?1 ORDER BY 1");
    p.Bind(1, uid);
    while (p.Step()) record.providers.push_back(p.Text(0));
    return record;
}

std::string ServerStore::CreateAccount(const std::string& email) {
    std::string uid = RandomId(21);
    m_db.Prepare("INSERT INTO accounts(uid, email, created_at) VALUES(?1, ?2, ?3)")
        .Bind(1, uid)
        .Bind(2, email)
        .Bind(3, UnixNow())
        .Run();
    return uid;
}

// Changes the account row only; the e-mail that FindPassword looks up is stored separately and
// stays as it was. An unknown uid updates nothing.
void ServerStore::SetEmail(const std::string& uid, const std::string& email) {
    m_db.Prepare("UPDATE accounts SET email = ?2 WHERE uid = ?1").Bind(1, uid).Bind(2, email).Run();
}

std::optional<std::string> ServerStore::UidForIdentity(const std::string& provider,
                                                       const std::string& subject) {
    auto s = m_db.Prepare("SELECT uid FROM identities WHERE provider = ?1 AND subject = ?2");
    s.Bind(1, provider).Bind(2, subject);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

bool ServerStore::HasProvider(const std::string& uid, const std::string& provider) {
    if (provider == kPasswordProvider)
        return m_db.Prepare("SELECT 1 FROM passwords WHERE uid = ?1").Bind(1, uid).Step();
    return m_db.Prepare("SELECT 1 FROM identities WHERE uid = ?1 AND provider = ?2")
        .Bind(1, uid)
        .Bind(2, provider)
        .Step();
}

// A plain INSERT: a subject already linked breaks the primary key and fails instead of moving to
// another account.
void ServerStore::AddIdentity(const std::string& provider, const std::string& subject,
                              const std::string& uid) {
    m_db.Prepare("INSERT INTO identities(provider, subject, uid) VALUES(?1, ?2, ?3)")
        .Bind(1, provider)
        .Bind(2, subject)
        .Bind(3, uid)
        .Run();
}

std::optional<ServerStore::Password> ServerStore::FindPassword(const std::string& email) {
    auto s = m_db.Prepare("SELECT uid, hash FROM passwords WHERE email = ?1");
    s.Bind(1, email);
    if (!s.Step()) return std::nullopt;
    return Password{s.Text(0), s.Text(1)};
}

// Fails when the e-mail already has a password or the account already has one, as both columns are
// unique.
void ServerStore::AddPassword(const std::string& email, const std::string& uid,
                              const std::string& hash) {
    m_db.Prepare("INSERT INTO passwords(email, uid, hash) VALUES(?1, ?2, ?3)")
        .Bind(1, email)
        .Bind(2, uid)
        .Bind(3, hash)
        .Run();
}

// Each call first clears the entries whose expiry has passed, which keeps the table from growing
// without end. Revoking the same sid again replaces its expiry.
void ServerStore::RevokeSession(const std::string& sid, std::int64_t expiresAt) {
    SqliteTransaction t(m_db);
    m_db.Prepare("DELETE FROM revoked_sessions WHERE expires_at <= ?1").Bind(1, UnixNow()).Run();
    m_db.Prepare("INSERT OR REPLACE INTO revoked_sessions(sid, expires_at) VALUES(?1, ?2)")
        .Bind(1, sid)
        .Bind(2, expiresAt)
        .Run();
    t.Commit();
}

bool ServerStore::IsSessionRevoked(const std::string& sid) {
    return m_db.Prepare("SELECT 1 FROM revoked_sessions WHERE sid = ?1").Bind(1, sid).Step();
}

// One statement is reset and reused for each line, and one timestamp is shared by the whole batch.
// No transaction is opened here.
void ServerStore::AddAnalytics(const std::string& uid, const std::vector<std::string>& lines) {
    auto insert = m_db.Prepare("INSERT INTO analytics(received_at, uid, line) VALUES(?1, ?2, ?3)");
    const std::int64_t now = UnixNow();
    for (const std::string& line : lines)
        insert.Reset().Bind(1, now).Bind(2, uid).Bind(3, line).Run();
}

// The inner query picks the newest rows and the outer one puts them back in order of arrival: with
// ids 1 to 5 and limit 2 it finds 5 and 4, then returns 4, 5.
nlohmann::json ServerStore::AnalyticsLines(std::int64_t limit) {
    nlohmann::json lines = nlohmann::json::array();
    auto s = m_db.Prepare(
        "SELECT uid, received_at, line FROM (SELECT * FROM analytics ORDER BY id DESC LIMIT ?1)"
        " ORDER BY id");
    s.Bind(1, limit);
    while (s.Step())
        lines.push_back({{"uid", s.Text(0)},
                         {"receivedAt", s.Int(1)},
                         {"event", nlohmann::json::parse(s.Text(2), nullptr, false)}});
    return lines;
}

namespace {
// Waits for a change by comparing the stored counter with the version the caller already knows.
// The store is opened on the first call to Next, so creating a feed touches no database.
class PollingFeed final : public ChangeFeed {
public:
    explicit PollingFeed(const std::string& dir) : m_dir(dir) {}
    std::optional<std::int64_t> Next(std::int64_t known, std::chrono::milliseconds wait) override {
        const auto until = std::chrono::steady_clock::now() + wait;
        // Looks before it sleeps, so even a wait of zero reads the counter once. Any difference
        // counts, including a lower number.
        for (;;) {
            try {
                if (!m_store) m_store = std::make_unique<ServerStore>(m_dir);
                const std::int64_t now = m_store->ChangeVersion();
                if (now != known) return now;
            } catch (const StoreError&) {
                // A store that can't be opened or read counts as no change yet, and the wait goes
                // on.
                m_store.reset();  // opened again at the next look
            }
            // Gives up when another sleep would pass the deadline: with a wait of 50 ms it looks
            // at about 0, 20 and 40 ms, then returns none.
            if (std::chrono::steady_clock::now() + kInterval > until) return std::nullopt;
            std::this_thread::sleep_for(kInterval);
        }
    }

private:
    // A change made through another server shows within this time.
    static constexpr std::chrono::milliseconds kInterval{20};
    std::string m_dir;
    std::unique_ptr<ServerStore> m_store;
};
}  // namespace

std::unique_ptr<ChangeFeed> ServerStore::Watch(const std::string& dir) {
    return std::make_unique<PollingFeed>(dir);
}

bool ServerStore::IsIntact() {
    // The qualifier is needed: a bare IsIntact would find this member, which takes no argument.
    return hosted::IsIntact(m_db);
}

// A token belongs to one account at a time, so registering it for another uid moves it there.
void ServerStore::RegisterPushToken(const std::string& uid, const std::string& token) {
    m_db.Prepare(
            "INSERT INTO push_tokens(token, uid) VALUES(?1, ?2)"
            " ON CONFLICT(token) DO UPDATE SET uid = excluded.uid")
        .Bind(1, token)
        .Bind(2, uid)
        .Run();
}

std::vector<std::string> ServerStore::PushTokensOf(const std::string& uid) {
    std::vector<std::string> tokens;
    auto s = m_db.Prepare("SELECT token FROM push_tokens WHERE uid = ?1 ORDER BY token");
    s.Bind(1, uid);
    while (s.Step()) tokens.push_back(s.Text(0));
    return tokens;
}

// The message and the counter commit together, so whoever sees the new version can also find the
// message.
void ServerStore::AddMessage(const std::string& token, const std::string& body) {
    SqliteTransaction t(m_db);
    m_db.Prepare("INSERT INTO messages(token, body) VALUES(?1, ?2)")
        .Bind(1, token)
        .Bind(2, body)
        .Run();
    NoteChanges(1);
    t.Commit();
}

// Reading and deleting share one transaction, so a message another connection adds in between is
// not deleted unread. Taking messages leaves the change counter alone.
std::vector<std::string> ServerStore::TakeMessages(const std::string& token) {
    std::vector<std::string> bodies;
    SqliteTransaction t(m_db);
    auto s = m_db.Prepare("SELECT body FROM messages WHERE token = ?1 ORDER BY id");
    s.Bind(1, token);
    while (s.Step()) bodies.push_back(s.Text(0));
    if (!bodies.empty()) m_db.Prepare("DELETE FROM messages WHERE token = ?1").Bind(1, token).Run();
    t.Commit();
    return bodies;
}

}  // namespace hosted
