#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/core/Sqlite.h"
#include "backend/core/TreeStore.h"

namespace hosted {

// The SQLite store, kept in <dir>/server.db (WAL, synchronous=FULL: a commit is on disk when it
// returns). Servers and tools on the same folder each open their own connection.
class ServerStore final : public Store {
public:
    static constexpr const char* kFileName = "server.db";

    // Throws SqliteError when the database can't be opened.
    explicit ServerStore(const std::string& dir);

    // A feed of the changes to the store in dir, on a connection of its own: SQLite tells no
    // other connection of a commit, so the feed looks at the change counter every few ms.
    static std::unique_ptr<ChangeFeed> Watch(const std::string& dir);

    // SQLite's quick check: false when the file is damaged.
    bool IsIntact();

    std::unique_ptr<Transaction> Begin() override;
    nlohmann::json ReadTree(const std::string& path) override { return m_tree.Read(path); }
    bool TreeExists(const std::string& path) override { return m_tree.Exists(path); }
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

private:
    Connection m_db;
    TreeStore m_tree;
};

}  // namespace hosted
