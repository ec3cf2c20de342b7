#pragma once
// The inbox's storage. Two kinds behind one interface: SQLite in the data folder (the default,
// one machine) and PostgreSQL (several service instances over one database). Both keep every
// answered change across a crash, build no SQL text from input (bound parameters only), and
// grant a consume at most once per player and post however many threads, processes and
// instances ask at once.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Post.h"

namespace service {

// A storage failure; `busy` when trying again later may succeed (a lock held too long, a lost
// database connection).
class StoreError : public std::runtime_error {
public:
    StoreError(const std::string& what, bool busy) : std::runtime_error(what), busy(busy) {}
    bool busy;
};

enum class ConsumeResult { Consumed, AlreadyConsumed, NotFound };

enum class WithdrawResult { Withdrawn, AlreadyStarted, NotFound };

struct ConsumedPost {
    Post post;
    std::int64_t consumedAt = 0;  // Unix seconds
};

struct ListedPost {
    Post post;
    std::int64_t consumedBy = 0;  // how many users consumed it
};

// Thread-safe: every method may be called from several threads at once.
class InboxStore {
public:
    virtual ~InboxStore() = default;

    // Stores a new post (its postId, createdAt are set here) and returns it as stored.
    virtual Post Add(Post post) = 0;

    // All-users posts whose window holds `now` and that `uid` has not consumed, oldest first.
    virtual std::vector<Post> AllUsersPosts(const std::string& uid, std::int64_t now) = 0;
    // The posts addressed to `uid` that it has not consumed, oldest first.
    virtual std::vector<Post> UserPosts(const std::string& uid) = 0;

    // Grants the post to `uid` at most once. An all-users post can be consumed only inside its
    // window.
    virtual ConsumeResult ConsumeAllUsersPost(const std::string& uid, const std::string& postId,
                                              std::int64_t now) = 0;
    virtual ConsumeResult ConsumeUserPost(const std::string& uid, const std::string& postId,
                                          std::int64_t now) = 0;

    // Every post, oldest first.
    virtual std::vector<ListedPost> List() = 0;

    // Removes an all-users post whose window begins after `now`: no player can have seen it yet.
    // Posts already shown stay, so what players were granted keeps its record.
    virtual WithdrawResult Withdraw(const std::string& postId, std::int64_t now) = 0;
    // The posts `uid` consumed, newest first.
    virtual std::vector<ConsumedPost> ConsumedBy(const std::string& uid) = 0;
};

// Where the inbox lives: `databaseUrl` ("postgresql://…" or "postgres://…") when given, else
// DIR/inbox.db. Opens (creating what is missing) or throws StoreError. `warn` receives notes
// for the operator (a damaged database moved aside).
std::unique_ptr<InboxStore> OpenInboxStore(const std::string& dataDir,
                                           const std::string& databaseUrl,
                                           void (*warn)(const std::string&) = nullptr);

// Whether the text names a PostgreSQL database.
bool IsPostgresUrl(const std::string& url);

// A new random post id: 16 hex digits.
std::string NewPostId();

}  // namespace service
