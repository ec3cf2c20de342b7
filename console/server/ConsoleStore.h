#pragma once
// The console's own records, in console.db beside the backend's store: operators with their
// password hashes and lock-out counters, open sessions, the audit log of every change, and the
// saved versions of the game configuration. Every statement binds its input. One thread at a
// time: the console serialises its requests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/core/Sqlite.h"

namespace console {

struct OperatorRecord {
    std::string name;
    std::string hash;  // crypto_pwhash_str
    int failures = 0;  // sign-in failures in a row
    std::int64_t lockedUntil = 0;
};

struct SessionRecord {
    std::string operatorName;
    std::string csrf;
    std::int64_t expiresAt = 0;
};

struct AuditEntry {
    std::int64_t id = 0;
    std::int64_t at = 0;
    std::string operatorName;
    std::string action;
    std::string detail;  // JSON text
};

struct ConfigVersion {
    std::int64_t id = 0;
    std::int64_t at = 0;
    std::string operatorName;
    std::string note;
    std::string config;  // JSON text of app/config as saved
};

class ConsoleStore {
public:
    static constexpr const char* kFileName = "console.db";

    // Opens (creating) DIR/console.db. Throws hosted::SqliteError.
    explicit ConsoleStore(const std::string& dir);

    void SetOperator(const std::string& name, const std::string& hash);
    std::optional<OperatorRecord> FindOperator(const std::string& name);
    // Counts a failed sign-in; from `limit` failures in a row the operator is locked until
    // now + lockSeconds.
    void RecordFailure(const std::string& name, int limit, std::int64_t now,
                       std::int64_t lockSeconds);
    void ClearFailures(const std::string& name);

    // Sessions are kept by the hash of their token, so the file alone opens none.
    void AddSession(const std::string& tokenHash, const SessionRecord& session);
    std::optional<SessionRecord> FindSession(const std::string& tokenHash, std::int64_t now);
    void RemoveSession(const std::string& tokenHash);

    void Audit(std::int64_t at, const std::string& operatorName, const std::string& action,
               const std::string& detail);
    std::vector<AuditEntry> AuditLog(std::int64_t limit);

    std::int64_t AddConfigVersion(const ConfigVersion& version);
    std::vector<ConfigVersion> ConfigVersions();  // newest first
    std::optional<ConfigVersion> FindConfigVersion(std::int64_t id);

    hosted::Connection& Db() { return m_db; }

private:
    hosted::Connection m_db;
};

}  // namespace console
