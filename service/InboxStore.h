#pragma once
// The inbox's storage: one SQLite database in the data folder (WAL, synchronous FULL, so every
// answered change survives a crash or a power cut). Every statement is prepared with bound
// parameters; no SQL text is ever built from input.
//
// Thread-safe: each calling thread leases a connection of its own from a small pool, and what
// must be atomic (a consume) runs in one IMMEDIATE transaction, so several threads and several
// processes (the server and the operator's commands) can use the same folder at once.
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Post.h"

namespace service {

namespace detail {
class Connection;
}

// A storage failure; `busy` when the database stayed locked longer than the busy time-out.
class StoreError : public std::runtime_error {
public:
    StoreError(const std::string& what, bool busy) : std::runtime_error(what), busy(busy) {}
    bool busy;
};

enum class ConsumeResult { Consumed, AlreadyConsumed, NotFound };

struct ListedPost {
    Post post;
    std::int64_t consumedBy = 0;  // how many users consumed it
};

class InboxStore {
public:
    static constexpr const char* kFileName = "inbox.db";

    // Opens (creating the folder and the database when missing) DIR/inbox.db. Throws StoreError.
    explicit InboxStore(const std::string& dataDir);
    ~InboxStore();
    InboxStore(const InboxStore&) = delete;
    InboxStore& operator=(const InboxStore&) = delete;

    // Stores a new post (its postId, createdAt are set here) and returns it as stored.
    Post Add(Post post);

    // All-users posts whose window holds `now` and that `uid` has not consumed, oldest first.
    std::vector<Post> AllUsersPosts(const std::string& uid, std::int64_t now);
    // The posts addressed to `uid` that it has not consumed, oldest first.
    std::vector<Post> UserPosts(const std::string& uid);

    // Grants the post to `uid` at most once, however many consume it at the same time.
    // An all-users post can be consumed only inside its window.
    ConsumeResult ConsumeAllUsersPost(const std::string& uid, const std::string& postId,
                                      std::int64_t now);
    ConsumeResult ConsumeUserPost(const std::string& uid, const std::string& postId,
                                  std::int64_t now);

    std::vector<ListedPost> List();

private:
    class Lease;
    Lease Acquire();
    ConsumeResult Consume(Audience audience, const std::string& uid, const std::string& postId,
                          std::int64_t now);

    std::string m_path;
    std::mutex m_mutex;
    // Writers of this process take turns here rather than in SQLite's busy handler, which
    // backs off by sleeping; other processes still meet them at the database lock.
    std::mutex m_writer;
    std::vector<std::unique_ptr<detail::Connection>> m_idle;
};

}  // namespace service
