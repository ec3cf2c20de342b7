#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <limits>
#include <nlohmann/json.hpp>

#include "BackendFixture.h"

namespace backend_test {
namespace {

using nlohmann::json;

class DatabaseTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        Start();
        uid = SignInAnonymously();
        own = "app/users/" + uid;
    }
    // Every value a listener heard, as JSON text ("null" for none), or "error:<code>".
    struct Heard {
        std::vector<std::string> values;
        std::string last() const { return values.empty() ? "<nothing>" : values.back(); }
    };
    ListenerId Listen(const std::string& path, Heard* heard) {
        return Ref(path).AddValueListener([heard](const ValueChange& change) {
            heard->values.push_back(change.IsError() ? "error:" + std::to_string(change.error.code)
                                                     : change.snapshot.Value().dump());
        });
    }
    std::string uid;
    std::string own;
};

TEST_F(DatabaseTest, WriteUpdateRemoveAndReadBack) {
    // A user that was never saved: success with no value.
    auto none = Await(Ref(own).GetValueAsync());
    ASSERT_TRUE(none.IsCompletedSuccessfully());
    EXPECT_FALSE(none.Result().Exists());
    EXPECT_EQ(none.Result().GetRawJsonValue(), std::nullopt);

    const json saved = {
        {"gold", 120}, {"level", 3},         {"name", "ann"},          {"rate", 0.25},
        {"on", true},  {"items", {1, 4, 9}}, {"stats", {{"best", 10}}}};
    Write(own, saved);
    EXPECT_EQ(ReadValue(own), saved);
    auto snapshot = Await(Ref(own).GetValueAsync()).Result();
    EXPECT_EQ(json::parse(*snapshot.GetRawJsonValue()), saved);
    EXPECT_EQ(snapshot.Child("stats/best").Value(), 10);
    EXPECT_EQ(snapshot.Child("items/2").Value(), 9);

    // Update merges the given children, including deeper paths, and leaves the others.
    auto update = Await(Ref(own).UpdateChildrenAsync(
        {{"gold", 200}, {"stats/daily", 4}, {"attribution", {{"playTime", 30}}}}));
    ASSERT_TRUE(update.IsCompletedSuccessfully()) << update.Error().message;
    json merged = saved;
    merged["gold"] = 200;
    merged["stats"]["daily"] = 4;
    merged["attribution"] = {{"playTime", 30}};
    EXPECT_EQ(ReadValue(own), merged);

    // Set replaces the whole node, children included; a raw JSON text does the same.
    ASSERT_TRUE(Await(Ref(own).SetRawJsonValueAsync(R"({"gold":5})")).IsCompletedSuccessfully());
    EXPECT_EQ(ReadValue(own), json({{"gold", 5}}));
    Write(own + "/gold", nullptr);  // null removes; an emptied parent is gone too
    EXPECT_TRUE(ReadValue(own).is_null());

    Write(own, saved);
    ASSERT_TRUE(Await(Ref(own + "/stats").RemoveValueAsync()).IsCompletedSuccessfully());
    EXPECT_FALSE(ReadValue(own).contains("stats"));
    EXPECT_EQ(OpenAdmin()->GetValue(own + "/gold"), 120);
}

TEST_F(DatabaseTest, AnswersAndEventsComeInALaterFrame) {
    Heard heard;
    auto write = Ref(own).SetValueAsync({{"gold", 1}});
    Listen(own, &heard);
    auto read = Ref(own).GetValueAsync();
    EXPECT_FALSE(write.IsCompleted());
    EXPECT_FALSE(read.IsCompleted());
    EXPECT_TRUE(heard.values.empty());

    bool continued = false;
    read.ContinueWith(
        [&](const Task<DataSnapshot>& t) { continued = t.IsCompletedSuccessfully(); });
    Frames(1);
    EXPECT_TRUE(write.IsCompletedSuccessfully());
    EXPECT_TRUE(read.IsCompletedSuccessfully());
    EXPECT_TRUE(continued);
    EXPECT_EQ(read.Result().Value(), json({{"gold", 1}}));
    EXPECT_EQ(heard.values, std::vector<std::string>{R"({"gold":1})"});

    // A continuation added to a finished task runs in the next frame, not inside the call.
    bool late = false;
    read.ContinueWith([&](const Task<DataSnapshot>&) { late = true; });
    EXPECT_FALSE(late);
    Frames(1);
    EXPECT_TRUE(late);
}

TEST_F(DatabaseTest, ListenersHearChangesAtBelowAndAboveTheirPath) {
    Heard first, second, gold;
    const ListenerId a = Listen(own, &first);
    const ListenerId b = Listen(own, &second);
    Listen(own + "/gold", &gold);
    EXPECT_NE(a, b);
    Frames(1);
    EXPECT_EQ(first.values, std::vector<std::string>{"null"});
    EXPECT_EQ(second.values, std::vector<std::string>{"null"});

    Write(own, {{"gold", 1}, {"level", 1}});  // above "gold"
    EXPECT_EQ(first.last(), R"({"gold":1,"level":1})");
    EXPECT_EQ(gold.last(), "1");

    Ref(own).RemoveValueListener(b);
    db().RemoveValueListener(b);  // already removed: nothing happens
    Write(own + "/level", 2);     // below the node
    EXPECT_EQ(first.last(), R"({"gold":1,"level":2})");
    EXPECT_EQ(second.values.size(), 2u);
    EXPECT_EQ(gold.values, (std::vector<std::string>{"null", "1"}));  // unchanged: not told

    // Someone else (the operator) writing the inbox reaches the owner's listener.
    Heard inbox;
    Listen("app/inbox/users/" + uid, &inbox);
    Frames(1);
    ASSERT_TRUE(OpenAdmin()->SetValue("app/inbox/users/" + uid + "/gift1", {{"gold", 50}}));
    Frames(2);
    EXPECT_EQ(inbox.values, (std::vector<std::string>{"null", R"({"gift1":{"gold":50}})"}));
}

TEST_F(DatabaseTest, AccessOutsideTheUsersOwnBranchesIsDenied) {
    auto admin = OpenAdmin();
    ASSERT_TRUE(admin->SetValue("app/config", {{"configIndex", 2}}));
    ASSERT_TRUE(admin->SetValue("app/users/someone-else", {{"gold", 9}}));
    EXPECT_EQ(ReadValue("app/config"), json({{"configIndex", 2}}));
    Write("app/inbox/users/" + uid + "/seen", true);

    for (const std::string& path :
         std::vector<std::string>{"app/users/someone-else", "app/users/someone-else/gold",
                                  "app/users", "app", "", "app/inbox/users/someone-else",
                                  "app/other", "other/" + uid, "app/users/" + uid + "x"}) {
        auto read = Await(Ref(path).GetValueAsync());
        EXPECT_TRUE(read.IsFaulted()) << path;
        EXPECT_EQ(read.ErrorCode(), static_cast<int>(DatabaseError::PermissionDenied)) << path;
        EXPECT_EQ(read.Error().message, "Permission denied");
        auto write = Await(Ref(path).SetValueAsync(1));
        EXPECT_EQ(write.ErrorCode(), static_cast<int>(DatabaseError::PermissionDenied)) << path;
        Heard heard;
        Listen(path, &heard);
        Frames(1);
        EXPECT_EQ(heard.values, std::vector<std::string>{"error:2"}) << path;
    }
    // Configuration is read-only; a merge touching another user's branch is refused whole.
    EXPECT_TRUE(Await(Ref("app/config").SetValueAsync(1)).IsFaulted());
    EXPECT_TRUE(
        Await(Ref("app/users").UpdateChildrenAsync({{uid + "/gold", 1}, {"someone-else/gold", 1}}))
            .IsFaulted());
    EXPECT_EQ(admin->GetValue("app/users/someone-else"), json({{"gold", 9}}));
    EXPECT_TRUE(admin->GetValue(own).is_null());

    // Signed out, even the own branch is closed, and a listener there ends with an error.
    Heard heard;
    Listen(own, &heard);
    Frames(1);
    auth().SignOut();
    Frames(2);
    EXPECT_EQ(heard.values, (std::vector<std::string>{"null", "error:2"}));
    EXPECT_TRUE(Await(Ref(own).GetValueAsync()).IsFaulted());
}

TEST_F(DatabaseTest, InvalidPathsAndValuesAreRefused) {
    for (const std::string& bad : std::vector<std::string>{
             "a//b", "/app", "app/", "app/./x", "app/../x", "app/a.b", "app/a#b", "app/a$b",
             "app/a[0]", "app/a]b", std::string("app/a\x01")}) {
        auto ref = Ref(own).Child(bad);
        EXPECT_FALSE(ref.IsValid()) << bad;
        EXPECT_EQ(Await(ref.SetValueAsync(1)).ErrorCode(),
                  static_cast<int>(DatabaseError::InvalidPath))
            << bad;
        EXPECT_EQ(Await(db().GetReference(bad).GetValueAsync()).ErrorCode(),
                  static_cast<int>(DatabaseError::InvalidPath))
            << bad;
    }
    struct Case {
        const char* name;
        Task<void> task;
    };
    const std::vector<Case> cases = {
        {"key with a dot", Ref(own).SetValueAsync({{"a.b", 1}})},
        {"nested key with $", Ref(own).SetValueAsync({{"a", {{"$x", 1}}}})},
        {"not JSON", Ref(own).SetRawJsonValueAsync("{gold: 1")},
        {"update of a non-object", Ref(own).UpdateChildrenAsync(json::array({1}))},
        {"overlapping update keys", Ref(own).UpdateChildrenAsync({{"a", 1}, {"a/b", 2}})},
        {"infinite number", Ref(own).SetValueAsync(std::numeric_limits<double>::infinity())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Await(c.task).ErrorCode(), static_cast<int>(DatabaseError::InvalidData))
            << c.name;
    EXPECT_TRUE(ReadValue(own).is_null());
}

TEST_F(DatabaseTest, OfflineWritesAreQueuedSeenLocallyAndLandAfterRestartAndReconnect) {
    Write(own, {{"gold", 1}, {"level", 1}});
    Ref(own).KeepSynced(true);
    Ref("app/config").KeepSynced(true);
    ASSERT_TRUE(OpenAdmin()->SetValue("app/config", {{"configIndex", 1}}));
    Frames(2);

    backend->SetNetworkReachable(false);
    // Synced paths answer from the local copy; anything else can't be answered.
    EXPECT_EQ(ReadValue("app/config"), json({{"configIndex", 1}}));
    EXPECT_EQ(Await(Ref("app/inbox/users/" + uid).GetValueAsync()).ErrorCode(),
              static_cast<int>(DatabaseError::Disconnected));

    Heard heard;
    Listen(own, &heard);
    Frames(1);
    auto first = Ref(own + "/gold").SetValueAsync(2);
    Frames(1);
    auto second = Ref(own).UpdateChildrenAsync({{"gold", 3}, {"level", 2}});
    Frames(3);
    EXPECT_FALSE(first.IsCompleted());  // not taken by the hosted side yet
    EXPECT_EQ(heard.values,
              (std::vector<std::string>{R"({"gold":1,"level":1})", R"({"gold":2,"level":1})",
                                        R"({"gold":3,"level":2})"}));
    EXPECT_EQ(ReadValue(own), json({{"gold", 3}, {"level", 2}}));
    EXPECT_EQ(OpenAdmin()->GetValue(own), json({{"gold", 1}, {"level", 1}}));

    // The app restarts, still offline: the queue and the local copy survive.
    Start(false);
    EXPECT_EQ(db().PendingWriteCount(), 2u);
    EXPECT_EQ(ReadValue(own), json({{"gold", 3}, {"level", 2}}));
    auto third = Ref(own + "/stats/best").SetValueAsync(7);
    Frames(2);
    EXPECT_TRUE(first.IsCanceled());  // its backend is gone; the write itself is not
    EXPECT_FALSE(third.IsCompleted());

    // Back online, the writes land in order.
    backend->SetNetworkReachable(true);
    Frames(2);
    EXPECT_TRUE(third.IsCompletedSuccessfully());
    EXPECT_EQ(db().PendingWriteCount(), 0u);
    EXPECT_EQ(OpenAdmin()->GetValue(own),
              json({{"gold", 3}, {"level", 2}, {"stats", {{"best", 7}}}}));
}

}  // namespace
}  // namespace backend_test

namespace backend_test {
namespace {

// The process is killed right after the write call returns, before any frame could send it:
// the queued write must still be on the device and land once a new process is online.
TEST_F(BackendTest, OfflineWriteSurvivesTheProcessBeingKilled) {
    Start();
    const std::string own = "app/users/" + SignInAnonymously();
    backend.reset();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BackendOptions options;
        options.dataDir = dir.path();
        options.reachable = false;
        auto offline = Backend::Create(options);
        if (!offline) ::_exit(1);
        offline->GetDatabase().GetReference(own).SetValueAsync({{"gold", 77}});
        ::raise(SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);

    EXPECT_TRUE(OpenAdmin()->GetValue(own).is_null());
    Start();
    Frames(2);
    EXPECT_EQ(OpenAdmin()->GetValue(own), nlohmann::json({{"gold", 77}}));
}

}  // namespace
}  // namespace backend_test
