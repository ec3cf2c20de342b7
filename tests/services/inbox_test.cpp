// The inbox against the real game-service (posts added with its operator command) and against
// a stub for the answers the service never gives; the database listener is a test double
// here and the backend stand-in's database in the last test.
#include "services/InBox.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameServiceProcess.h"
#include "ServicesFixture.h"
#include "StubServer.h"
#include "engine/Engine.h"
#include "sdk/backend/Auth.h"
#include "sdk/backend/Backend.h"
#include "sdk/backend/Database.h"
#include "services/BackendInboxChangeSource.h"
#include "services/InBoxManager.h"
#include "support/BackendProcess.h"

using namespace servicestest;
using Platform::InBox;

namespace {

// This uid shows up in the form bodies, in the posts filed with --user and at the end of the
// listener path, app/inbox/users/player-1.
constexpr const char* kUid = "player-1";
// PointAt appends these paths to a server's base URL and the stub tests register their answers
// under the same constants, so both sides must keep using them.
constexpr const char* kAllPath = "/api/v1/inbox/get-all-users-inbox";
constexpr const char* kUserPath = "/api/v1/inbox/get-user-inbox";
constexpr const char* kAllConsumePath = "/api/v1/inbox/consume-all-users-post";
constexpr const char* kUserConsumePath = "/api/v1/inbox/consume-user-post";

// Listeners that hear the current value on the next frame, then whatever the test fires.
class FakeChangeSource : public Platform::IInboxChangeSource {
public:
    // The key is the path plus a running number that is never reused, so two listeners on one path
    // stay apart: the first ends in :0, the next in :1.
    std::string Listen(const std::string& path, Callback onValue) override {
        const std::string key = path + ":" + std::to_string(count++);
        listeners[key] = {path, onValue};
        // Posting to the main thread queue keeps the callback out of the Listen call, so the
        // caller has its key before the first value comes. The lambda holds its own copy of
        // onValue, so that value arrives even if the listener is stopped before the next frame.
        engine::Engine::Current().GetMainThreadQueue().Post([onValue] { onValue("null"); });
        return key;
    }
    // The key is logged even when no listener has it, so a test sees each stop request in order.
    void StopListening(const std::string& key) override {
        stopped.push_back(key);
        listeners.erase(key);
    }
    void Fire() {
        // A callback may listen again or stop a listener, which changes the map, so the loop walks
        // a copy.
        const auto now = listeners;
        for (const auto& [key, entry] : now) entry.second("{\"changed\":true}");
    }

    std::map<std::string, std::pair<std::string, Callback>> listeners;  // key → path, callback
    std::vector<std::string> stopped;
    int count = 0;
};

// Fixture that ties the shared inbox to a fake change source and records each fetch answer as a
// number, so tests can check how many answers came and in which order.
class InBoxTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        source = std::make_shared<FakeChangeSource>();
        inbox().SetUserId(kUid).SetDatabase(source).SetBasePath(InBox::kDefaultBasePath);
        allEvents = inbox().OnRecivedAllUserInBox.Add([this](const auto& a) {
            // A missing list is recorded as -1 and an empty one as 0, which keeps a failed answer
            // apart from an inbox with no posts.
            allAnswers.push_back(a.allUserPosts ? static_cast<int>(a.allUserPosts->size()) : -1);
        });
        userEvents = inbox().OnRecivedUserInBox.Add([this](const auto& a) {
            userAnswers.push_back(a.userPosts ? static_cast<int>(a.userPosts->size()) : -1);
        });
    }
    // The handlers capture this fixture, and the inbox is shared, so they are removed before the
    // fixture is destroyed.
    void TearDown() override {
        inbox().OnRecivedAllUserInBox.Remove(allEvents);
        inbox().OnRecivedUserInBox.Remove(userEvents);
        ServicesTest::TearDown();
    }

    InBox& inbox() { return InBox::Instance(); }
    InBoxManager& manager() { return *InBoxManager::Instance(); }
    void PointAt(const std::string& base) {
        inbox()
            .SetAllUsersInBoxURL(base + kAllPath)
            .SetAllUsersInBoxConsumeURL(base + kAllConsumePath)
            .SetUserInBoxURL(base + kUserPath)
            .SetUserInBoxConsumeURL(base + kUserConsumePath);
    }
    bool ConsumeUser(const std::string& postId) { return Consume(false, postId); }
    bool ConsumeAll(const std::string& postId) { return Consume(true, postId); }
    // Starts one consume and runs frames until its callback has answered. The optional tells "not
    // answered yet" from "answered false"; if no answer comes, the expectation fails and the
    // result counts as false.
    bool Consume(bool all, const std::string& postId) {
        std::optional<bool> result;
        auto done = [&](bool consumed) { result = consumed; };
        if (all)
            inbox().ConsumeAllUserPostAsync(kUid, postId, done);
        else
            inbox().ConsumeUserPostAsync(kUid, postId, done);
        // The callback must come after the call has returned, even when the outcome is known at
        // once, as with no HTTP client set.
        EXPECT_FALSE(result) << "answered inside the call";
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    std::shared_ptr<FakeChangeSource> source;
    int allEvents = 0, userEvents = 0;
    std::vector<int> allAnswers, userAnswers;  // post counts; −1 for an answer without posts
};

// Two posts go to everyone, one to this player and one to another player, so the expected counts
// are 2 and 1; the post for someone-else must not be counted.
TEST_F(InBoxTest, RealServiceCountsEachKindAndTheLastAnswerWins) {
    GameService service;
    ASSERT_NE(service.Port(), 0);
    const std::string first = service.AddPost({"--all"}, "Spring gift");
    ASSERT_FALSE(first.empty());
    service.AddPost(
        {"--all"}, "Summer gift",
        R"([{"type":"cannon","val":"7","amount":1},{"type":3,"val":"fire_speed","amount":2}])");
    service.AddPost({"--user", kUid}, "Sorry for the outage");
    service.AddPost({"--user", "someone-else"}, "Not yours");
    PointAt(service.Url());

    manager().Initialize();
    // The two lists come from separate requests, so both flags are awaited before any count is
    // read.
    ASSERT_TRUE(
        RunUntil([&] { return manager().isAllUserPostInBox && manager().isUserPostInBox; }));
    EXPECT_EQ(manager().allUserRewardCount, 2);
    EXPECT_EQ(manager().userRewardCount, 1);
    EXPECT_TRUE(manager().CanPopupOpned());
    // Only the player's own branch is watched. The list for all users has no listener, which fits
    // the check below that it is fetched once.
    ASSERT_EQ(source->listeners.size(), 1u);
    EXPECT_EQ(source->listeners.begin()->second.first, "app/inbox/users/player-1");

    const auto& all = inbox().GetAllUsersPosts();
    ASSERT_TRUE(all && all->size() == 2);
    EXPECT_EQ((*all)[0].postId, first);
    EXPECT_EQ((*all)[0].title, "Spring gift");
    ASSERT_EQ((*all)[1].items.size(), 2u);
    EXPECT_EQ((*all)[1].items[0].type, Platform::PostItemType::cannon);
    EXPECT_EQ((*all)[1].items[0].val, "7");
    // This item was posted with the number 3 as its type and the one before it by name; both forms
    // must come out as the matching enum value.
    EXPECT_EQ((*all)[1].items[1].type, Platform::PostItemType::upgrade);
    EXPECT_EQ((*all)[1].items[1].amount, 2u);
    EXPECT_LT((*all)[0].startDate, (*all)[0].endDate);
    EXPECT_NE((*all)[0].createDate, DateTime{});

    // Two change signals in a row: the count is the last answer's length, not a sum.
    service.AddPost({"--user", kUid}, "Second gift");
    // Each signal causes a full fetch, and both now return two posts. With the first answer of 1
    // the record is 1, 2, 2, and the count must end at 2 and not at the sum, 5.
    source->Fire();
    source->Fire();
    ASSERT_TRUE(RunUntil([&] { return userAnswers.size() >= 3; }));
    // Running on after the third answer gives a surplus fetch time to show up, so the exact
    // comparison below would catch it.
    Settle();
    EXPECT_EQ(userAnswers, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(manager().userRewardCount, 2);
    EXPECT_EQ(manager().allUserRewardCount, 2) << "all-users posts are fetched once";
    EXPECT_EQ(allAnswers.size(), 1u);
}

TEST_F(InBoxTest, ConsumingOnTheRealServiceGrantsOnce) {
    GameService service;
    const std::string gift = service.AddPost({"--user", kUid}, "Gift");
    const std::string campaign = service.AddPost({"--all"}, "Campaign");
    ASSERT_FALSE(gift.empty());
    PointAt(service.Url());

    EXPECT_TRUE(ConsumeUser(gift));
    EXPECT_FALSE(ConsumeUser(gift)) << "a second consume of the same post";
    EXPECT_TRUE(ConsumeAll(campaign));
    EXPECT_FALSE(ConsumeAll(campaign));
    // An unknown post id gives the same false as a post that was already consumed.
    EXPECT_FALSE(ConsumeUser("no-such-post"));

    manager().Initialize();
    ASSERT_TRUE(
        RunUntil([&] { return manager().isAllUserPostInBox && manager().isUserPostInBox; }));
    // Both flags are true here while the counts are 0: the answers arrived, but consumed posts are
    // no longer listed, so there is nothing to pop up.
    EXPECT_EQ(manager().allUserRewardCount, 0);
    EXPECT_EQ(manager().userRewardCount, 0);
    EXPECT_FALSE(manager().CanPopupOpned());
}

TEST_F(InBoxTest, RequestsAreFormPostsOfUidAndPostId) {
    StubServer stub;
    stub.Set(kAllPath, 200, "[]");
    stub.Set(kUserPath, 200, "[]");
    stub.Set(kUserConsumePath, 200, R"({"result":"success"})");
    PointAt(stub.Url());
    manager().Initialize();
    ASSERT_TRUE(
        RunUntil([&] { return manager().isAllUserPostInBox && manager().isUserPostInBox; }));
    // The space and the ampersand would break an unescaped form body, since & separates fields;
    // they must be sent as %20 and %26.
    EXPECT_TRUE(ConsumeUser("p 1&2"));

    const auto seen = stub.Requests();
    // One request per list plus the consume. The listener's first value must not lead to a second
    // fetch of the player's inbox.
    ASSERT_EQ(seen.size(), 3u);
    // Bodies are looked up by path because the order in which the two fetches arrive does not
    // matter here.
    std::map<std::string, std::string> bodies;
    for (const auto& r : seen) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_FALSE(r.HasHeader("Accept")) << r.path;
        EXPECT_NE(r.head.find("application/x-www-form-urlencoded"), std::string::npos);
        bodies[r.path] = r.body;
    }
    EXPECT_EQ(bodies[kAllPath], "uid=player-1");
    EXPECT_EQ(bodies[kUserPath], "uid=player-1");
    EXPECT_EQ(bodies[kUserConsumePath], "uid=player-1&postId=p%201%262");
}

// An empty array is a valid answer: the flags are set as for a filled inbox, in contrast to the
// error answers in the next test.
TEST_F(InBoxTest, EmptyArraysArriveWithNothingToShow) {
    StubServer stub;
    stub.Set(kAllPath, 200, "[]");
    stub.Set(kUserPath, 200, "[]");
    PointAt(stub.Url());
    manager().Initialize();
    ASSERT_TRUE(
        RunUntil([&] { return manager().isAllUserPostInBox && manager().isUserPostInBox; }));
    EXPECT_EQ(manager().allUserRewardCount, 0);
    EXPECT_EQ(manager().userRewardCount, 0);
    EXPECT_FALSE(manager().CanPopupOpned());
}

TEST_F(InBoxTest, ErrorAnswersLeaveTheCountsAsTheyWere) {
    // The rows cover error statuses, a message containing the words "an error", an object in place
    // of the array, the item type gem, a createDate that is not a date and a negative amount.
    const StubServer::Reply answers[] = {
        {400, R"({"error":"uid is required"})", false},
        {500, "Internal Server Error", false},
        {200, R"([{"postId":"1","title":"Hi","message":"an error occurred, sorry","items":[]}])",
         false},
        {200, R"({"posts":[]})", false},
        {200, R"([{"postId":"1","items":[{"type":"gem","val":"","amount":1}]}])", false},
        {200, R"([{"postId":"1","createDate":"yesterday"}])", false},
        {200, R"([{"postId":"1","items":[{"type":0,"val":"","amount":-1}]}])", false},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.body);
        StubServer stub;
        stub.Set(kAllPath, answer);
        stub.Set(kUserPath, answer);
        PointAt(stub.Url());
        // Cleared each round so that the wait below ends on this round's answers and not on the
        // previous ones.
        allAnswers.clear();
        userAnswers.clear();
        // Different non-zero values show that a failed answer neither resets the counts nor mixes
        // them up. They also show that positive counts alone do not open the popup.
        manager().allUserRewardCount = 3;
        manager().userRewardCount = 2;
        manager().Initialize();
        ASSERT_TRUE(RunUntil([&] { return !allAnswers.empty() && !userAnswers.empty(); }));
        EXPECT_EQ(allAnswers, std::vector<int>{-1});
        EXPECT_EQ(userAnswers, std::vector<int>{-1});
        EXPECT_FALSE(manager().isAllUserPostInBox);
        EXPECT_FALSE(manager().isUserPostInBox);
        EXPECT_EQ(manager().allUserRewardCount, 3);
        EXPECT_EQ(manager().userRewardCount, 2);
        EXPECT_FALSE(manager().CanPopupOpned());
    }
}

TEST_F(InBoxTest, UnansweredFetchesRaiseNothing) {
    {
        // The stub is destroyed at the end of this block, so its URL stays set while no server
        // answers there any more.
        StubServer gone;
        PointAt(gone.Url());
    }
    manager().Initialize();
    Settle();
    EXPECT_TRUE(allAnswers.empty());
    EXPECT_TRUE(userAnswers.empty());
    EXPECT_FALSE(manager().isAllUserPostInBox);

    StubServer stub;
    stub.Set(kAllPath, StubServer::Reply{200, "", true});
    stub.Set(kUserPath, StubServer::Reply{200, "", true});
    PointAt(stub.Url());
    manager().Initialize();
    Settle();
    // Both requests did reach the stub, so the missing events come from the missing replies.
    // Unlike an error answer, which is recorded as -1, no reply raises no event at all.
    EXPECT_EQ(stub.RequestCount(), 2u);
    EXPECT_TRUE(allAnswers.empty());
    EXPECT_TRUE(userAnswers.empty());
}

TEST_F(InBoxTest, ConsumeIsTrueOnlyForResultSuccess) {
    // Only the exact lower-case word in the result field counts: "Success", null, a missing field,
    // plain text and an empty body all give false, and so does a request with no reply.
    const StubServer::Reply answers[] = {
        {409, R"({"result":"fail","error":"the post was already consumed"})", false},
        {200, R"({"result":"fail"})", false},
        {200, R"({"result":"Success"})", false},
        {200, R"({"result":null})", false},
        {200, R"({})", false},
        {200, "success", false},
        {200, "", false},
        {200, "", true},
    };
    StubServer stub;
    PointAt(stub.Url());
    stub.Set(kUserConsumePath, 200, R"({"result":"success"})");
    // A success first shows that the URL and the stub work, so the false results that follow come
    // from the answers.
    EXPECT_TRUE(ConsumeUser("p1"));
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.body);
        stub.Set(kUserConsumePath, answer);
        stub.Set(kAllConsumePath, answer);
        EXPECT_FALSE(ConsumeUser("p1"));
        EXPECT_FALSE(ConsumeAll("p1"));
    }
    // Without a client no request can be sent, yet the callback must still come, with false.
    Platform::HttpManager::SetHttpClient(nullptr);
    EXPECT_FALSE(ConsumeUser("p1"));
}

TEST_F(InBoxTest, WithoutAUserIdNothingIsFetched) {
    StubServer stub;
    PointAt(stub.Url());
    inbox().SetUserId("");
    for (auto call : {&InBox::AddAllUserInBoxHandler, &InBox::AddUserInBoxHandler}) {
        // Caught by hand because the message text is checked as well as the exception type.
        try {
            (inbox().*call)();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Must be called SetUid()");
        }
    }
    manager().Initialize();  // reported, not thrown
    Settle();
    EXPECT_TRUE(Logged("Must be called SetUid()"));
    EXPECT_EQ(stub.RequestCount(), 0u);
    EXPECT_TRUE(source->listeners.empty());
}

TEST_F(InBoxTest, OfflineThereIsNoInboxThisRun) {
    StubServer stub;
    stub.Set(kAllPath, 200, "[]");
    PointAt(stub.Url());
    // Set by hand so the test can tell that an offline Initialize leaves earlier state alone, and
    // that the popup stays closed even with a flag and a count in place.
    manager().isAllUserPostInBox = true;
    manager().allUserRewardCount = 4;
    SetOffline(true);
    manager().Initialize();
    Settle();
    EXPECT_EQ(stub.RequestCount(), 0u);
    EXPECT_TRUE(source->listeners.empty());
    EXPECT_TRUE(manager().isAllUserPostInBox);
    EXPECT_FALSE(manager().CanPopupOpned());
}

TEST_F(InBoxTest, WatchingAgainReplacesTheListenerEvenOnAnotherDatabase) {
    StubServer stub;
    stub.Set(kUserPath, 200, "[]");
    PointAt(stub.Url());
    inbox().AddUserInBoxHandler();
    const std::string firstKey = inbox().UserInBoxDatabaseKey().value_or("");
    inbox().AddUserInBoxHandler();
    // Exactly the first key is stopped and one listener remains, so a single change can't cause
    // two fetches.
    EXPECT_EQ(source->stopped, std::vector<std::string>{firstKey});
    EXPECT_EQ(source->listeners.size(), 1u);

    // A sign-in change brings another database: the old one loses its listener too.
    auto other = std::make_shared<FakeChangeSource>();
    // Read before the next handler call, which replaces the stored key with one from the other
    // database.
    const std::string secondKey = inbox().UserInBoxDatabaseKey().value_or("");
    inbox().SetDatabase(other).AddUserInBoxHandler();
    // The stop has to go to the database that issued the key. Each fake numbers its keys from 0,
    // so the same key may exist in both.
    EXPECT_EQ(source->stopped.back(), secondKey);
    EXPECT_TRUE(source->listeners.empty());
    EXPECT_EQ(other->listeners.size(), 1u);
    // Lets the posted first values, and any fetch they start, finish while the stub is still up.
    Settle();
}

TEST_F(InBoxTest, BackendDatabaseBranchIsTheChangeSignal) {
    TempDir dir;
    sdk::backend::BackendOptions options;
    options.dataDir = dir.path();
    options.reachable = true;
    options.rulesPath = std::string(GAME_SOURCE_DIR) + "/assets/backend/rules.json";
    std::string error;
    std::unique_ptr<sdk::backend::Backend> backend = sdk::backend::Backend::Create(options, &error);
    ASSERT_TRUE(backend) << error;
    auto signIn = backend->GetAuth().SignInAnonymouslyAsync();
    // Sign-in completes over later frames, so the result is read only after the wait.
    ASSERT_TRUE(RunUntil([&] { return signIn.IsCompleted(); }));
    ASSERT_TRUE(signIn.IsCompletedSuccessfully()) << signIn.Error().message;
    const std::string uid = signIn.Result()->UserId();

    GameService service;
    service.AddPost({"--user", uid}, "Welcome");
    PointAt(service.Url());
    inbox().SetUserId(uid).SetDatabase(
        std::make_shared<Platform::BackendInboxChangeSource>(backend->GetDatabase()));
    manager().Initialize();
    ASSERT_TRUE(RunUntil([&] { return manager().isUserPostInBox; }));
    EXPECT_EQ(manager().userRewardCount, 1);

    // The service files a new post and touches the player's branch in the game's own backend.
    ASSERT_FALSE(service
                     .AddPost({"--user", uid}, "Another",
                              R"([{"type":"coin","val":"","amount":100}])",
                              {"--backend-data-dir", dir.path()})
                     .empty());
    // Nothing fires the signal by hand here: the count goes from 1 to 2 only if the service's
    // write to the data directory reaches the listener.
    ASSERT_TRUE(RunUntil([&] { return manager().userRewardCount == 2; }));

    // The backend is local to this test while the inbox is shared, so the listener must be gone
    // before the test returns.
    inbox().SetDatabase(nullptr);
    inbox().AddUserInBoxHandler();  // drops the backend listener before the backend goes
    Settle();
}

// The real programs: a post for one player made with game-service's operator command reaches
// that player's running game through game-backend, which pushes the touched inbox branch.
TEST_F(InBoxTest, APostForOnePlayerSignalsItsRunningGameThroughTheBackend) {
    // Separate directories for server and device, so a change can reach the game only over the
    // backend's URL.
    TempDir serverDir, deviceDir;
    test_support::BackendProcess backendServer(serverDir.path());
    ASSERT_TRUE(backendServer.Started());
    sdk::backend::BackendOptions options;
    options.dataDir = deviceDir.path();
    options.reachable = true;
    options.serverUrl = backendServer.Url();
    std::string error;
    std::unique_ptr<sdk::backend::Backend> backend = sdk::backend::Backend::Create(options, &error);
    ASSERT_TRUE(backend) << error;
    // Used in place of RunUntil because the change is pushed by another process. Each round lets
    // pending backend and HTTP work finish, runs a frame to deliver the results, then waits up to
    // 20 ms for a push. The condition is tested several times per round, so it must have no side
    // effects.
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            sdk::backend::Backend::WaitAllIdle(std::chrono::seconds(5));
            engine::HttpClient::Instance().WaitIdle(std::chrono::seconds(5));
            engine->RunSimulatedFrame();
            if (!done()) backend->WaitForServerChange(std::chrono::milliseconds(20));
        }
        return done();
    };
    auto signIn = backend->GetAuth().SignInAnonymouslyAsync();
    ASSERT_TRUE(until([&] { return signIn.IsCompleted(); }));
    ASSERT_TRUE(signIn.IsCompletedSuccessfully()) << signIn.Error().message;
    const std::string uid = signIn.Result()->UserId();

    GameService service;
    PointAt(service.Url());
    inbox().SetUserId(uid).SetDatabase(
        std::make_shared<Platform::BackendInboxChangeSource>(backend->GetDatabase()));
    manager().Initialize();
    // Any answer ends the wait, even a failed one. The count of 0 is the baseline that ties the
    // later 1 to the new post.
    ASSERT_TRUE(until([&] { return manager().isUserPostInBox || !userAnswers.empty(); }));
    EXPECT_EQ(manager().userRewardCount, 0);

    const std::vector<std::string> tell{"--backend-url", backendServer.Url(),
                                        "--backend-admin-key-file",
                                        serverDir.path().string() + "/admin.key"};
    ASSERT_FALSE(
        service.AddPost({"--user", uid}, "Gift", R"([{"type":"coin","val":"","amount":5}])", tell)
            .empty());
    ASSERT_TRUE(until([&] { return manager().userRewardCount == 1; }));
    EXPECT_TRUE(manager().isUserPostInBox);

    // A wrong credential is refused by the backend; the post is kept and the failure reported.
    std::ofstream(serverDir.path().string() + "/wrong.key") << "not-the-admin-credential";
    // An empty id does not mean that nothing was filed: the command reports failure because the
    // signal was refused, after the post was stored.
    EXPECT_TRUE(service
                    .AddPost({"--user", uid}, "Another", R"([{"type":"coin","val":"","amount":5}])",
                             {"--backend-url", backendServer.Url(), "--backend-admin-key-file",
                              serverDir.path().string() + "/wrong.key"})
                    .empty());

    inbox().SetDatabase(nullptr);
    inbox().AddUserInBoxHandler();  // drops the backend listener before the backend goes
    Settle();
}

}  // namespace
