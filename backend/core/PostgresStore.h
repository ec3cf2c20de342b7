#pragma once
// The PostgreSQL store, for several servers over one database. Every writing transaction takes
// one advisory lock, so writers queue as they do on SQLite; a committed change is on the
// server's disk before it returns (synchronous_commit as configured, on by default). The change
// counter is a row moved by every tree or message change; each move is also sent to listening
// servers with NOTIFY, delivered when it commits.
#include <memory>
#include <string>

#include "backend/core/Store.h"

struct pg_conn;

namespace hosted {

inline bool IsPostgresUrl(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

class PostgresStore final : public Store {
public:
    // Connects and makes the tables when missing; none, with the reason, when it can't.
    static std::unique_ptr<PostgresStore> Open(const std::string& url, std::string* error);
    // The address without a password, for messages.
    static std::string Describe(const std::string& url);
    // A feed of the changes every server commits (LISTEN on a connection of its own, opened again
    // when it is lost).
    static std::unique_ptr<ChangeFeed> Watch(const std::string& url);
    ~PostgresStore() override;

    std::unique_ptr<Transaction> Begin() override;
    nlohmann::json ReadTree(const std::string& path) override;
    bool TreeExists(const std::string& path) override;
    void ApplyWrites(const TreeWrites& writes) override;
    void SetTree(const TreeWrites& writes) override;
    void NoteChanges(std::int64_t count) override;
    std::optional<AccountRecord> FindAccount(const std::string& uid) override;
    std::string CreateAccount(const std::string& email) override;
    void SetEmail(const std::string& uid, const std::string& email) override;
    std::optional<std::string> UidForIdentity(const std::string& provider,
                                              const std::string& subject) override;
    bool HasProvider(const std::string& uid, const std::string& provider) override;
    void AddIdentity(const std::string& provider, const std::string& subject,
                     const std::string& uid) override;
    std::optional<Password> FindPassword(const std::string& email) override;
    void AddPassword(const std::string& email, const std::string& uid,
                     const std::string& hash) override;
    void RevokeSession(const std::string& sid, std::int64_t expiresAt) override;
    bool IsSessionRevoked(const std::string& sid) override;
    void RegisterPushToken(const std::string& uid, const std::string& token) override;
    std::vector<std::string> PushTokensOf(const std::string& uid) override;
    void AddMessage(const std::string& token, const std::string& body) override;
    std::vector<std::string> TakeMessages(const std::string& token) override;
    void AddAnalytics(const std::string& uid, const std::vector<std::string>& lines) override;
    nlohmann::json AnalyticsLines(std::int64_t limit) override;
    std::int64_t ChangeVersion() override;
    std::optional<AccountRecord> FindAccountByEmail(const std::string& email) override;
    std::vector<AnalyticsRow> AnalyticsAfter(std::int64_t afterId, std::int64_t limit) override;

    // One statement with text parameters ($1, $2, …); the rows, each a list of column texts
    // (a NULL column is empty). Throws StoreError.
    using Rows = std::vector<std::vector<std::string>>;
    Rows Query(const char* sql, const std::vector<std::string>& params = {});
    // A write transaction under the writers' lock. Its statements whose answers nobody waits
    // for are pipelined: they travel with the next statement that is waited for (the commit at
    // the latest), so a transaction of many writes costs one round trip.
    void BeginWriting();
    void CommitWriting();
    void RollbackWriting();

private:
    explicit PostgresStore(pg_conn* connection) : m_conn(connection) {}
    void SetLeaves(const std::string& path, const nlohmann::json& value);
    // Inside a write transaction: sent at once, its answer read with the next Query's; else
    // run at once like Query.
    void Defer(const char* sql, const std::vector<std::string>& params);
    void Send(const char* sql, const std::vector<std::string>& params);
    // Syncs the pipeline and reads every answer: the last statement's rows; throws the first
    // failure.
    Rows Settle();

    pg_conn* m_conn;
    bool m_writing = false;
    int m_sent = 0;  // statements sent whose answers are not read yet
};

}  // namespace hosted
