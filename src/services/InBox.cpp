/*
 * Fetches and consumes inbox posts through form POSTs and announces the fetched ones through two
 * events. AddAllUserInBoxHandler asks once, while AddUserInBoxHandler listens on the user's
 * database path and asks again whenever the listener fires. The answers go to OnAllUsersAnswer or
 * OnUserAnswer, which store readable posts and raise the event. The user id must be set before
 * either handler is added, and the URLs before the requests that use them. Requests go out through
 * Post, which also deals with a missing HTTP client.
 */
#include "services/InBox.h"

#include <exception>
#include <stdexcept>

#include "framework/MnDebug.h"
#include "services/FlatJson.h"
#include "services/HttpManager.h"
#include "services/ServiceHelpers.h"

namespace Platform {

namespace {

constexpr const char* kNoUid = "Must be called SetUid()";

// The service answers its refusals with an "error" member; the game takes any answer that
// mentions the word for an error answer, wherever it appears.
bool IsErrorAnswer(const std::string& text) {
    return text.find("error") != std::string::npos;
}

}  // namespace

InBox& InBox::Instance() {
    static InBox instance;
    return instance;
}

InBox::InBox() = default;

// The shared flag turns false first, so a guarded callback that comes later drops out instead of
// using this object. The key goes back to the source that issued it, if that source still exists.
InBox::~InBox() {
    *mAlive = false;
    if (mUserInBoxDatabaseKey)
        if (auto source = mListenedDatabase.lock()) source->StopListening(*mUserInBoxDatabaseKey);
}

InBox& InBox::SetBasePath(std::string path) {
    mBasePath = std::move(path);
    return *this;
}
// Only stores the id: a listener already running stays on the previous user's path until
// AddUserInBoxHandler is called again.
InBox& InBox::SetUserId(std::string uid) {
    mUid = std::move(uid);
    return *this;
}
InBox& InBox::SetDatabase(std::shared_ptr<IInboxChangeSource> database) {
    mDatabase = std::move(database);
    return *this;
}
InBox& InBox::SetAllUsersInBoxURL(std::string url) {
    mAllUserInBoxURL = std::move(url);
    return *this;
}
InBox& InBox::SetAllUsersInBoxConsumeURL(std::string url) {
    mAllUsersInBoxConsumeURL = std::move(url);
    return *this;
}
InBox& InBox::SetUserInBoxURL(std::string url) {
    mUserInBoxURL = std::move(url);
    return *this;
}
InBox& InBox::SetUserInBoxConsumeURL(std::string url) {
    mUserInBoxConsumeURL = std::move(url);
    return *this;
}

// With the default base path and the user id "u1" this gives "app/inbox/users/u1".
std::string InBox::GetUserInBoxPath() const {
    return mBasePath + "/users/" + mUid;
}

void InBox::Post(const std::string& url, FormUrlEncodedContent form, ResponseCallback done) {
    IHttp* http = nullptr;
    try {
        // Asked for on each post, so a client set later is used from the next request on.
        http = &HttpManager::GetHttp();
    } catch (const std::logic_error& e) {
        MnDebug::LogError(std::string("[InBox] ") + e.what());
    }
    if (!http) {
        // Answered like a request that reached no server.
        detail::RunNextFrame([url, done = std::move(done)] {
            HttpResponseMessage none;
            none.Failure = engine::HttpFailure::Network;
            none.Reason = "no HTTP client";
            none.RequestUri = url;
            if (done) done(none);
        });
        return;
    }
    // The answer handlers capture a raw this, so a late response must not reach them once the
    // inbox is gone. The weak pointer lets the callback check that without keeping the flag alive.
    std::weak_ptr<bool> alive = mAlive;
    http->PostAsync(url, std::move(form),
                    [alive, done = std::move(done)](const HttpResponseMessage& response) {
                        if (alive.expired() || !*alive.lock()) return;
                        if (done) done(response);
                    });
}

void InBox::GetAllUsersInBoxAsync(const std::string& uid, ResponseCallback done) {
    Post(mAllUserInBoxURL, {{"uid", uid}}, std::move(done));
}

void InBox::GetUserInBoxAsync(const std::string& uid, ResponseCallback done) {
    Post(mUserInBoxURL, {{"uid", uid}}, std::move(done));
}

void InBox::Consume(const std::string& url, const std::string& uid, const std::string& postId,
                    ConsumeCallback done) {
    Post(
        url, {{"uid", uid}, {"postId", postId}},
        [postId, done = std::move(done)](const HttpResponseMessage& response) {
            bool consumed = false;
            if (!response.Received()) {
                MnDebug::LogWarning("[InBox] Consume of " + postId + " failed: " + response.Reason);
            } else {
                // An exception from the parser is caught here so that done still runs, with false.
                try {
                    const StringMap members = ParseFlatJson(response.Content);
                    const auto it = members.find("result");
                    // The value is tested before it is compared, so a "result" member without a
                    // value counts as not consumed.
                    consumed = it != members.end() && it->second && *it->second == "success";
                } catch (const std::exception& e) {
                    MnDebug::LogWarning("[InBox] Consume of " + postId + ": " + e.what() + ": " +
                                        detail::Excerpt(response.Content));
                }
            }
            if (done) done(consumed);
        });
}

void InBox::ConsumeAllUserPostAsync(const std::string& uid, const std::string& postId,
                                    ConsumeCallback done) {
    Consume(mAllUsersInBoxConsumeURL, uid, postId, std::move(done));
}

void InBox::ConsumeUserPostAsync(const std::string& uid, const std::string& postId,
                                 ConsumeCallback done) {
    Consume(mUserInBoxConsumeURL, uid, postId, std::move(done));
}

void InBox::AddAllUserInBoxHandler() {
    if (mUid.empty()) throw std::logic_error(kNoUid);
    GetAllUsersInBoxAsync(mUid, [this](const HttpResponseMessage& r) { OnAllUsersAnswer(r); });
}

void InBox::AddUserInBoxHandler() {
    if (mUid.empty()) throw std::logic_error(kNoUid);
    // The old listener is removed from the source that issued its key, since SetDatabase may have
    // put another one in mDatabase meanwhile. Left in place, it would cause an extra fetch for
    // each change.
    if (mUserInBoxDatabaseKey) {
        if (auto source = mListenedDatabase.lock()) source->StopListening(*mUserInBoxDatabaseKey);
        mUserInBoxDatabaseKey.reset();
        mListenedDatabase.reset();
    }
    if (!mDatabase) {
        MnDebug::LogWarning("[InBox] No database to watch; the user posts are fetched once");
        HandleUserInBoxHandler();
        return;
    }
    std::weak_ptr<bool> alive = mAlive;
    // Listen does not call back from inside itself, so the key and mListenedDatabase are both set
    // before the first signal arrives.
    mUserInBoxDatabaseKey =
        mDatabase->Listen(GetUserInBoxPath(), [alive, this](const std::string&) {
            if (alive.expired() || !*alive.lock()) return;
            HandleUserInBoxHandler();
        });
    mListenedDatabase = mDatabase;
}

// A missing user id is logged, not thrown, because this also runs from the database listener,
// where an exception would land in the source's code and not with whoever set up the inbox.
void InBox::HandleUserInBoxHandler() {
    if (mUid.empty()) {
        MnDebug::LogError(std::string("[InBox] ") + kNoUid);
        return;
    }
    GetUserInBoxAsync(mUid, [this](const HttpResponseMessage& r) { OnUserAnswer(r); });
}

// No answer leaves everything as it was and raises nothing. An error answer raises the event
// without posts. Other text is parsed, stored if readable, and raised either way, so subscribers
// must accept missing posts.
void InBox::OnAllUsersAnswer(const HttpResponseMessage& response) {
    if (!response.Received()) {
        MnDebug::LogWarning("[InBox] All-users posts not fetched: " + response.Reason);
        return;
    }
    if (IsErrorAnswer(response.Content)) {
        MnDebug::LogWarning("[InBox] All-users posts: " + detail::Excerpt(response.Content));
        // The stored list is left alone, so GetAllUsersPosts still returns the last readable
        // answer.
        OnRecivedAllUserInBox.Raise({});
        return;
    }
    PostsParse parse;
    // The JSON text null is readable but holds no posts: parsed is true and posts is nullopt,
    // which clears the stored list. The text [] stores an empty list instead.
    std::optional<std::vector<AllUserPost>> posts = ParseAllUserPosts(response.Content, &parse);
    if (!parse.parsed)
        MnDebug::LogWarning("[InBox] All-users posts can't be read: " + parse.error);
    else
        mAllUsersPosts = posts;
    OnRecivedAllUserInBox.Raise({std::move(posts)});
}

// Takes the same steps as OnAllUsersAnswer. It can run again after each database signal, and a
// readable answer replaces the whole stored list instead of adding to it.
void InBox::OnUserAnswer(const HttpResponseMessage& response) {
    if (!response.Received()) {
        MnDebug::LogWarning("[InBox] User posts not fetched: " + response.Reason);
        return;
    }
    if (IsErrorAnswer(response.Content)) {
        MnDebug::LogWarning("[InBox] User posts: " + detail::Excerpt(response.Content));
        OnRecivedUserInBox.Raise({});
        return;
    }
    PostsParse parse;
    std::optional<std::vector<UserPost>> posts = ParseUserPosts(response.Content, &parse);
    if (!parse.parsed)
        MnDebug::LogWarning("[InBox] User posts can't be read: " + parse.error);
    else
        mUserPosts = posts;
    OnRecivedUserInBox.Raise({std::move(posts)});
}

}  // namespace Platform
