#pragma once
// What the hosted side keeps: the JSON tree, the user accounts with their sign-in methods, push
// messages waiting for their device and the analytics received. Two kinds: SQLite in the
// server's folder (ServerStore.h), the embedded default, and PostgreSQL (PostgresStore.h), for
// several servers over one database.
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace hosted {

// Any failure of a store; the request that met it is answered with a storage error.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AccountRecord {
    std::string uid;
    std::string email;                   // empty for anonymous accounts
    std::vector<std::string> providers;  // sign-in methods linked; none: anonymous
};

using TreeWrites = std::vector<std::pair<std::string, nlohmann::json>>;

class Store {
public:
    virtual ~Store() = default;

    // A write transaction, exclusive among every server on the store; rolled back when
    // destroyed without Commit (an exception on the way).
    class Transaction {
    public:
        virtual ~Transaction() = default;
        virtual void Commit() = 0;
    };
    virtual std::unique_ptr<Transaction> Begin() = 0;

    // The value at path (null when nothing is there).
    virtual nlohmann::json ReadTree(const std::string& path) = 0;
    virtual bool TreeExists(const std::string& path) = 0;
    // Replaces each (path, value) of the tree in one transaction of its own.
    virtual void ApplyWrites(const TreeWrites& writes) = 0;
    // The same inside the caller's Begin() transaction, without moving the change counter.
    virtual void SetTree(const TreeWrites& writes) = 0;
    // Inside a Begin() transaction: the change counter moves by `count` (once per write the
    // transaction holds), and the other servers hear of it once it commits.
    virtual void NoteChanges(std::int64_t count) = 0;

    // Accounts and sign-in methods. The writing calls run inside a Begin() transaction.
    virtual std::optional<AccountRecord> FindAccount(const std::string& uid) = 0;
    virtual std::string CreateAccount(const std::string& email) = 0;
    virtual void SetEmail(const std::string& uid, const std::string& email) = 0;
    // Sign-in provider identities (provider, subject) → account.
    virtual std::optional<std::string> UidForIdentity(const std::string& provider,
                                                      const std::string& subject) = 0;
    virtual bool HasProvider(const std::string& uid, const std::string& provider) = 0;
    virtual void AddIdentity(const std::string& provider, const std::string& subject,
                             const std::string& uid) = 0;
    // E-mail and password credentials; only the crypto_pwhash_str hash is kept.
    struct Password {
        std::string uid;
        std::string hash;
    };
    virtual std::optional<Password> FindPassword(const std::string& email) = 0;
    virtual void AddPassword(const std::string& email, const std::string& uid,
                             const std::string& hash) = 0;

    // Sign-in sessions ended by a sign-out: their refresh tokens are refused until they would
    // have expired anyway (expiresAt, Unix seconds), when the record is dropped.
    virtual void RevokeSession(const std::string& sid, std::int64_t expiresAt) = 0;
    virtual bool IsSessionRevoked(const std::string& sid) = 0;

    // A device's push registration token, kept for the user signed in on it (a token moves to
    // the user that registers it last).
    virtual void RegisterPushToken(const std::string& uid, const std::string& token) = 0;
    virtual std::vector<std::string> PushTokensOf(const std::string& uid) = 0;

    // Push messages addressed to a registration token.
    virtual void AddMessage(const std::string& token, const std::string& body) = 0;
    // The waiting messages of token, oldest first, removed as they are handed over.
    virtual std::vector<std::string> TakeMessages(const std::string& token) = 0;

    // Analytics lines as the devices sent them, with the user that sent them (may be empty);
    // inside a Begin() transaction, so rows are numbered in the order they commit.
    virtual void AddAnalytics(const std::string& uid, const std::vector<std::string>& lines) = 0;
    // The newest `limit` lines, oldest first, as {"uid", "receivedAt", "event"} objects.
    virtual nlohmann::json AnalyticsLines(std::int64_t limit) = 0;

    // Moves whenever the tree or the waiting messages change, through this store object or
    // another one (another server) on the same data.
    virtual std::int64_t ChangeVersion() = 0;

    // The operators' console's queries (bodies in ConsoleQueries.cpp).
    // The account with this (lower-case) e-mail, of any sign-in method.
    virtual std::optional<AccountRecord> FindAccountByEmail(const std::string& email) = 0;
    struct AnalyticsRow {
        std::int64_t id = 0;  // grows with every line stored
        std::int64_t receivedAt = 0;
        std::string uid;
        std::string line;
    };
    // At most `limit` lines stored after the one numbered `afterId`, in the order stored.
    virtual std::vector<AnalyticsRow> AnalyticsAfter(std::int64_t afterId, std::int64_t limit) = 0;
};

// Tells one listener of the changes every server on the store commits, on a connection of its
// own: PostgreSQL's LISTEN/NOTIFY, or SQLite's change counter looked at every few milliseconds.
class ChangeFeed {
public:
    virtual ~ChangeFeed() = default;
    // The change counter once it differs from `known`; nullopt when it did not move within
    // `wait` (or the store could not be reached meanwhile).
    virtual std::optional<std::int64_t> Next(std::int64_t known,
                                             std::chrono::milliseconds wait) = 0;
};

}  // namespace hosted
