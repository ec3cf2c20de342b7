#pragma once
// The hosted side's store, kept in <dir>/server.db: the JSON tree, the user
// accounts with their sign-in methods, and push messages waiting for their device. Clients, the
// admin API and other processes on the same data folder each open their own connection.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/core/Sqlite.h"
#include "backend/core/TreeStore.h"

namespace hosted {

struct AccountRecord {
    std::string uid;
    std::string email;                   // empty for anonymous accounts
    std::vector<std::string> providers;  // sign-in methods linked; none: anonymous
};

class ServerStore {
public:
    static constexpr const char* kFileName = "server.db";

    // Throws SqliteError when the database can't be opened.
    explicit ServerStore(const std::string& backendDir);

    Connection& Db() { return m_db; }
    TreeStore& Tree() { return m_tree; }

    // Replaces each (path, value) of the tree in one transaction.
    void ApplyWrites(const std::vector<std::pair<std::string, nlohmann::json>>& writes);

    // Accounts. The writing calls must run inside a Transaction of Db().
    std::optional<AccountRecord> FindAccount(const std::string& uid);
    std::string CreateAccount(const std::string& email);
    void SetEmail(const std::string& uid, const std::string& email);

    // Sign-in provider identities (provider, subject) → account.
    std::optional<std::string> UidForIdentity(const std::string& provider,
                                              const std::string& subject);
    bool HasProvider(const std::string& uid, const std::string& provider);
    void AddIdentity(const std::string& provider, const std::string& subject,
                     const std::string& uid);

    // E-mail and password credentials; only the crypto_pwhash_str hash is kept.
    struct Password {
        std::string uid;
        std::string hash;
    };
    std::optional<Password> FindPassword(const std::string& email);
    void AddPassword(const std::string& email, const std::string& uid, const std::string& hash);

    // Analytics lines as the devices sent them, with the user that sent them (may be empty).
    void AddAnalytics(const std::string& uid, const std::string& line);
    // The newest `limit` lines, oldest first, as {"uid":…,"receivedAt":…,"event":…} objects.
    std::vector<std::string> AnalyticsLines(std::int64_t limit);

    // SQLite's quick check: false when the file is damaged.
    bool IsIntact();

    // Push messages addressed to a registration token.
    void AddMessage(const std::string& token, const std::string& body);
    // The waiting messages of token, oldest first, removed as they are handed over.
    std::vector<std::string> TakeMessages(const std::string& token);

private:
    Connection m_db;
    TreeStore m_tree;
};

}  // namespace hosted
