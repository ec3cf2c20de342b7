#pragma once
// The hosted backend's one request handler: sign-in and tokens, the JSON tree under the access
// rules, push messages, analytics ingestion and the operators' admin calls. game-backend serves
// it over HTTP; a client given no server address runs the same handler in its own process, so
// the two modes answer alike.
//
// A request is an operation name, the caller's bearer token (empty when none) and a JSON body;
// the reply is a status in HTTP terms and a JSON body. A failure's body is
//     {"error": {"code": "<wire code>", "message": "<text>"}}
// and changes nothing. Operations, bodies and codes are listed in the README of backend/.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/core/Crypto.h"
#include "backend/core/ProviderToken.h"
#include "backend/core/Rules.h"
#include "backend/core/Store.h"

namespace hosted {

struct ServiceOptions {
    // Holds the keys (unless set below) and, with SQLite, server.db.
    std::string dataDir;
    // The store: empty or "sqlite" for server.db in dataDir, "postgresql://…" for PostgreSQL.
    std::string database;
    // The access rules; empty: nothing is open to clients.
    std::string rulesPath;
    // The sign-in provider's token key; empty: <dataDir>/identity.key.
    std::string identityKeyPath;
    // Written to "app/config" when that node is absent; empty: nothing is seeded.
    std::string configSeedPath;
    // The key that signs this server's tokens; empty: <dataDir>/server.key (made when missing).
    std::string serverKeyPath;
    // A file whose text is the operators' credential for admin calls; empty: <dataDir>/admin.key
    // (made when missing, mode 0600).
    std::string adminKeyPath;
    std::int64_t accessTokenSeconds = 3600;
    std::int64_t refreshTokenSeconds = 180LL * 24 * 3600;
    // Connections to the store: as many requests run at once (reads side by side, writes one at
    // a time in the order they take the write lock).
    int connections = 1;
};

struct Reply {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
    bool ok() const { return status == 200; }
};

class Service {
public:
    // None, with the reason in *error, when the rules or keys can't be loaded or the store can't
    // be opened. A damaged store is reported with its path, moved aside, and a fresh one made.
    static std::unique_ptr<Service> Open(const ServiceOptions& options, std::string* error);

    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Safe to call from several threads; up to `connections` requests run at once.
    Reply Handle(const std::string& op, const std::string& bearer, const nlohmann::json& body);
    // The same answer through `done`: at once from this thread, except for the writes that
    // join a grouped commit (IsGrouped), whose answer comes from the committing thread once
    // the commit is stored; the caller waits for it holding no thread.
    void HandleLater(const std::string& op, const std::string& bearer, const nlohmann::json& body,
                     std::function<void(const Reply&)> done);
    // db/write, analytics/ingest and auth/anonymous: writes that need nothing read first.
    static bool IsGrouped(const std::string& op);

    // An admin call from inside this process, which holds the store's files already.
    Reply HandleTrusted(const std::string& op, const nlohmann::json& body);

    // Changes whenever the tree or the waiting messages change, through this service or through
    // another one on the same store.
    std::int64_t ChangeVersion();
    // A feed of those changes on a connection of its own, for a thread that waits on it.
    std::unique_ptr<ChangeFeed> WatchChanges() const;

    // server.db's path, or the PostgreSQL address without its password.
    const std::string& StorePath() const { return m_storePath; }

private:
    Service() = default;
    using Hash = std::optional<std::string>;  // a password hash made before the store is taken
    // The claims of the body's provider id token, or nullopt with the refusal in `refusal`.
    std::optional<IdTokenClaims> ProviderClaims(const nlohmann::json& body, Reply* refusal) const;
    Reply Dispatch(Store& store, const std::string& op, const std::string& bearer,
                   const nlohmann::json& body, const Hash& hash);
    // Runs work on a free connection (in-process calls on their own one), writes under the
    // write lock; a store or JSON failure becomes its error answer.
    // Which connection a piece of work uses: one from the pool, or one of their own.
    enum class Use { Pool, InProcess, Committer };
    Reply Run(bool writes, const std::function<Reply(Store&)>& work, Use use = Use::Pool);
    static Reply Attempt(Store& store, const std::function<Reply(Store&)>& work);
    Reply Respond(const std::string& op, const std::string& bearer, const nlohmann::json& body,
                  bool inProcess);
    // A write that needs nothing read from the store first: it joins the writes queued meanwhile
    // in one transaction and one commit, and is answered once that commit is on disk.
    struct GroupedWrite {
        std::function<void(Store&)> apply;
        std::int64_t changes = 0;                          // how far it moves the change counter
        std::function<Reply(const Reply& stored)> finish;  // the answer, when not the stored one
        std::function<void(const Reply&)> done;
        std::optional<Reply> reply;
    };
    // The grouped write a request asks for, or the refusal to answer at once.
    std::optional<Reply> Prepare(const std::string& op, const std::string& bearer,
                                 const nlohmann::json& body, GroupedWrite& write);
    // Prepares and queues a grouped write (the answer goes to done), or the refusal.
    std::optional<Reply> Queue(const std::string& op, const std::string& bearer,
                               const nlohmann::json& body, std::function<void(const Reply&)> done);
    // A committed grouped write's answer.
    Reply Answer(const GroupedWrite& write) const;
    // The committing thread: commits what is queued, group after group, until the service goes.
    void CommitQueued();
    void CommitGroup(const std::vector<std::unique_ptr<GroupedWrite>>& group);
    // The (path, value) pairs a db/write body asks for, or the failure to answer.
    std::optional<Reply> PlanWrite(const std::string& uid, const nlohmann::json& body, bool admin,
                                   TreeWrites* writes) const;
    Reply SignInWithPassword(const nlohmann::json& body);
    // A new session (sessionId empty) or a renewal of the session sessionId.
    Reply Session(const AccountRecord& account, const std::string& sessionId = {});
    struct RefreshClaims {
        std::string uid;
        std::string sid;
        std::int64_t exp = 0;
    };
    // The claims of the body's refresh token when this server signed it, else the refusal.
    std::optional<RefreshClaims> VerifyRefresh(const nlohmann::json& body, Reply* refusal) const;
    // The user of a valid access token, and the session it belongs to in *sessionId (empty for
    // a token made before sessions were named).
    std::optional<std::string> UidOf(const std::string& bearer, Reply* failure,
                                     std::string* sessionId = nullptr);
    bool IsAdmin(const std::string& bearer) const;

    Reply AuthSignUp(Store& store, const nlohmann::json& body, const Hash& hash);
    Reply AuthSignIn(Store& store, const nlohmann::json& body);
    // The link keeps the caller's session (sessionId), so its sign-out still ends it all.
    Reply AuthLink(Store& store, const std::string& uid, const std::string& sessionId,
                   const nlohmann::json& body, const Hash& hash);
    Reply AuthRefresh(Store& store, const nlohmann::json& body);
    Reply AuthSignOut(Store& store, const nlohmann::json& body);
    Reply AuthAccount(Store& store, const std::string& uid);
    Reply DbGet(Store& store, const std::string& uid, const nlohmann::json& body, bool admin);
    Reply DbWrite(Store& store, const std::string& uid, const nlohmann::json& body, bool admin);
    Reply PushTake(Store& store, const nlohmann::json& body);
    Reply PushSend(Store& store, const nlohmann::json& body);

    // Every connection, and those no request holds now.
    std::vector<std::unique_ptr<Store>> m_stores;
    std::vector<Store*> m_free;
    // The connections of in-process calls and of the grouped commits, when the pool has
    // several; null: they use the pool.
    Store* m_inProcess = nullptr;
    std::mutex m_inProcessMutex;
    Store* m_committing = nullptr;
    std::mutex m_committingMutex;
    std::mutex m_poolMutex;
    std::condition_variable m_poolFreed;
    // Writers queue here first, so they don't meet in the store's own (polling) lock.
    std::mutex m_writeMutex;
    // Grouped writes waiting for the next commit, and the thread that commits them (started
    // with the first one).
    std::mutex m_groupMutex;
    std::condition_variable m_groupQueued;
    std::vector<std::unique_ptr<GroupedWrite>> m_group;
    bool m_stopping = false;
    std::thread m_committer;
    std::optional<Rules> m_rules;
    SecretKey m_serverKey{};
    SecretKey m_identityKey{};
    std::string m_adminKey;
    ServiceOptions m_options;
    std::string m_storePath;
};

// The wire codes of failures, shared with the clients.
namespace wire {
inline constexpr const char* kBadRequest = "bad-request";
inline constexpr const char* kUnknownOperation = "unknown-operation";
inline constexpr const char* kUnauthenticated = "unauthenticated";  // no or a bad token
inline constexpr const char* kTokenExpired = "token-expired";
inline constexpr const char* kPermissionDenied = "permission-denied";
inline constexpr const char* kInvalidPath = "invalid-path";
inline constexpr const char* kInvalidData = "invalid-data";
inline constexpr const char* kInvalidEmail = "invalid-email";
inline constexpr const char* kWeakPassword = "weak-password";
inline constexpr const char* kEmailInUse = "email-in-use";
inline constexpr const char* kWrongPassword = "wrong-password";
inline constexpr const char* kUserNotFound = "user-not-found";
inline constexpr const char* kInvalidCredential = "invalid-credential";
inline constexpr const char* kCredentialInUse = "credential-in-use";
inline constexpr const char* kProviderLinked = "provider-linked";
inline constexpr const char* kStorage = "storage";
}  // namespace wire

Reply ErrorReply(int status, const char* code, const std::string& message);

}  // namespace hosted
