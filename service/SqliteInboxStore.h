#pragma once
// The inbox in one SQLite database in the data folder (WAL, synchronous FULL, so every answered
// change survives a crash or a power cut).
//
// Each calling thread leases a connection of its own from a small pool, and what must be atomic
// (a consume) runs in one IMMEDIATE transaction, so several threads and several processes (the
// server and the operator's commands) can use the same folder at once.
#include <memory>
#include <mutex>
#include <string>

#include "ConnectionPool.h"
#include "InboxStore.h"

namespace service {

namespace detail {
class Connection;
}

class SqliteInboxStore : public InboxStore {
public:
    static constexpr const char* kFileName = "inbox.db";

    // Opens (creating the folder and the database when missing) DIR/inbox.db. A file that is
    // not a readable database is renamed to inbox.db.damaged-<time> (the path given to `warn`)
    // and a new one is made. Throws StoreError.
    explicit SqliteInboxStore(const std::string& dataDir,
                              void (*warn)(const std::string&) = nullptr);
    ~SqliteInboxStore() override;
    SqliteInboxStore(const SqliteInboxStore&) = delete;
    SqliteInboxStore& operator=(const SqliteInboxStore&) = delete;

    Post Add(Post post) override;
    std::vector<Post> AllUsersPosts(const std::string& uid, std::int64_t now) override;
    std::vector<Post> UserPosts(const std::string& uid) override;
    ConsumeResult ConsumeAllUsersPost(const std::string& uid, const std::string& postId,
                                      std::int64_t now) override;
    ConsumeResult ConsumeUserPost(const std::string& uid, const std::string& postId,
                                  std::int64_t now) override;
    std::vector<ListedPost> List() override;
    WithdrawResult Withdraw(const std::string& postId, std::int64_t now) override;
    std::vector<ConsumedPost> ConsumedBy(const std::string& uid) override;

private:
    void CreateSchema();
    ConsumeResult Consume(Audience audience, const std::string& uid, const std::string& postId,
                          std::int64_t now);

    std::string m_path;
    ConnectionPool<detail::Connection> m_pool;
    // Writers of this process take turns here rather than in SQLite's busy handler, which
    // backs off by sleeping; other processes still meet them at the database lock.
    std::mutex m_writer;
};

}  // namespace service
