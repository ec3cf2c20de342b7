#pragma once
// The inbox in a PostgreSQL database, for several service instances over one database. Each
// answered change is committed (and so durable) before the answer; a consume is granted at most
// once per player and post by the consumed table's primary key, whichever instance asks.
//
// Each calling thread leases a connection of its own from a small pool; a connection that broke
// is dropped and the next call makes a new one.
#include <memory>
#include <string>

#include "ConnectionPool.h"
#include "InboxStore.h"

namespace service {

namespace detail {
class PgConnection;
}

class PostgresInboxStore : public InboxStore {
public:
    // `url` as libpq takes it ("postgresql://user@host:port/db?..."). Connects and creates the
    // tables when missing. Throws StoreError.
    explicit PostgresInboxStore(std::string url);
    ~PostgresInboxStore() override;
    PostgresInboxStore(const PostgresInboxStore&) = delete;
    PostgresInboxStore& operator=(const PostgresInboxStore&) = delete;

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
    ConsumeResult Consume(Audience audience, const std::string& uid, const std::string& postId,
                          std::int64_t now);

    std::string m_url;
    ConnectionPool<detail::PgConnection> m_pool;
};

}  // namespace service
