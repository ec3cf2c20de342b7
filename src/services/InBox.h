#pragma once
// The inbox of gifts on the game's service: posts for every player and posts for this player,
// fetched over HTTP (form POSTs through HttpManager's client) and consumed one at a time. The
// player's inbox branch of the database is only the signal that the user posts changed.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/Event.h"
#include "services/IHttp.h"
#include "services/IInboxChangeSource.h"
#include "services/InBoxPost.h"

namespace Platform {

class InBox {
public:
    using ResponseCallback = IHttp::ResponseCallback;
    using ConsumeCallback = std::function<void(bool consumed)>;

    static constexpr const char* kDefaultBasePath = "app/inbox";

    static InBox& Instance();

    InBox();
    ~InBox();
    InBox(const InBox&) = delete;
    InBox& operator=(const InBox&) = delete;

    InBox& SetBasePath(std::string path);
    InBox& SetUserId(std::string uid);
    // Shared so that a listener can still be removed from a source that was replaced.
    InBox& SetDatabase(std::shared_ptr<IInboxChangeSource> database);
    InBox& SetAllUsersInBoxURL(std::string url);
    InBox& SetAllUsersInBoxConsumeURL(std::string url);
    InBox& SetUserInBoxURL(std::string url);
    InBox& SetUserInBoxConsumeURL(std::string url);

    // The arrays of the last readable answers; none until one came.
    const std::optional<std::vector<AllUserPost>>& GetAllUsersPosts() const {
        return mAllUsersPosts;
    }
    const std::optional<std::vector<UserPost>>& GetUserPosts() const { return mUserPosts; }

    // POST "uid"; `done` gets the raw response on a later frame.
    void GetAllUsersInBoxAsync(const std::string& uid, ResponseCallback done);
    void GetUserInBoxAsync(const std::string& uid, ResponseCallback done);
    // POST "uid" and "postId"; true exactly when the answer is a JSON object whose "result" is
    // "success". Any failure (network, no HTTP client, not JSON, member missing) gives false.
    void ConsumeAllUserPostAsync(const std::string& uid, const std::string& postId,
                                 ConsumeCallback done);
    void ConsumeUserPostAsync(const std::string& uid, const std::string& postId,
                              ConsumeCallback done);

    // mBasePath + "/users/" + mUid.
    std::string GetUserInBoxPath() const;

    // Fetches the all-users posts once and raises OnRecivedAllUserInBox with them, or with
    // none for an answer that contains "error" anywhere (or can't be read). A request that got
    // no answer raises nothing. Throws std::logic_error "Must be called SetUid()" without a
    // user id.
    void AddAllUserInBoxHandler();
    // Replaces the listener on the user's inbox branch; each time it fires (once at first,
    // then on every change) the user posts are fetched and announced like the all-users posts.
    // Without a database the posts are fetched once. Throws std::logic_error
    // "Must be called SetUid()" without a user id.
    void AddUserInBoxHandler();
    // Fetches the user posts and announces them through OnRecivedUserInBox.
    void HandleUserInBoxHandler();

    Event<AllUserPostArgs> OnRecivedAllUserInBox;
    Event<UserPostArgs> OnRecivedUserInBox;

    const std::string& UserId() const { return mUid; }
    const std::string& BasePath() const { return mBasePath; }
    const std::string& AllUserInBoxURL() const { return mAllUserInBoxURL; }
    const std::string& AllUsersInBoxConsumeURL() const { return mAllUsersInBoxConsumeURL; }
    const std::string& UserInBoxURL() const { return mUserInBoxURL; }
    const std::string& UserInBoxConsumeURL() const { return mUserInBoxConsumeURL; }
    const std::optional<std::string>& UserInBoxDatabaseKey() const { return mUserInBoxDatabaseKey; }

private:
    void Post(const std::string& url, FormUrlEncodedContent form, ResponseCallback done);
    void Consume(const std::string& url, const std::string& uid, const std::string& postId,
                 ConsumeCallback done);
    void OnAllUsersAnswer(const HttpResponseMessage& response);
    void OnUserAnswer(const HttpResponseMessage& response);

    std::string mUid;
    std::string mBasePath = kDefaultBasePath;
    std::shared_ptr<IInboxChangeSource> mDatabase;
    std::string mAllUserInBoxURL;
    std::string mAllUsersInBoxConsumeURL;
    std::string mUserInBoxURL;
    std::string mUserInBoxConsumeURL;
    std::optional<std::vector<AllUserPost>> mAllUsersPosts;
    std::optional<std::vector<UserPost>> mUserPosts;
    std::optional<std::string> mUserInBoxDatabaseKey;
    // The source the key belongs to, which may no longer be mDatabase.
    std::weak_ptr<IInboxChangeSource> mListenedDatabase;
    // Answers that arrive after this inbox is gone are dropped.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Platform
