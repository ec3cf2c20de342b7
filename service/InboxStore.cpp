/*
 * Picks the inbox's storage, PostgreSQL when a database url is given and SQLite otherwise, and
 * makes random post ids.
 */
#include "InboxStore.h"

#include <cstdio>
#include <mutex>
#include <random>

#include "PostgresInboxStore.h"
#include "SqliteInboxStore.h"

namespace service {

bool IsPostgresUrl(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

std::unique_ptr<InboxStore> OpenInboxStore(const std::string& dataDir,
                                           const std::string& databaseUrl,
                                           void (*warn)(const std::string&)) {
    if (!databaseUrl.empty()) return std::make_unique<PostgresInboxStore>(databaseUrl);
    return std::make_unique<SqliteInboxStore>(dataDir, warn);
}

std::string NewPostId() {
    static std::mutex mutex;
    // One generator serves all threads, so each draw happens under the mutex.
    static std::mt19937_64 rng{std::random_device{}()};
    std::uint64_t n;
    {
        std::lock_guard lock(mutex);
        n = rng();
    }
    // Sixteen digits and the terminator; zero padding keeps the length fixed, so 255 becomes
    // 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(n));
    return buf;
}

}  // namespace service
