// The inbox's storage, the same cases against both kinds: SQLite in a temporary folder and a
// database of its own on a throw-away PostgreSQL server.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <thread>
#include <vector>

#include "service/InboxStore.h"
#include "support/GameService.h"
#include "support/PostgresServer.h"
#include "support/TempDir.h"

using service::Audience;
using service::ConsumeResult;
using service::InboxStore;
using service::Post;
using service::PostItem;
using service::PostItemType;

namespace {

// Runs the store's rules through its public interface: what each player is shown, that a gift is
// granted once, what may be withdrawn, and what the history keeps. The fixture opens a store on
// fresh storage for each test and kind, and can open a second one over the same storage to stand
// for another process. Times are passed in as arguments, so the window checks do not depend on the
// clock. Two further tests cover one kind each: dropped PostgreSQL sessions and a damaged SQLite
// file.
enum class Kind { Sqlite, Postgres };

// Builds a post with non-ASCII text, a line break and two items, one with an empty val, so a round
// trip through storage shows any loss.
Post Make(Audience audience, std::string uid, std::int64_t start = 0,
          std::int64_t end = 4102444800) {
    Post p;
    p.audience = audience;
    p.uid = std::move(uid);
    p.title = "Tïtle ✓";
    p.message = "a message\nwith lines";
    p.version = "1.2";
    p.items = {{PostItemType::coin, "", 100}, {PostItemType::cannon, "7", 1}};
    // Only all-users posts get a time window; for a user post the start and end arguments are
    // ignored.
    if (audience == Audience::All) p.startAt = start, p.endAt = end;
    return p;
}

class StoreTest : public ::testing::TestWithParam<Kind> {
protected:
    // A skip or a failed assertion here returns before the store is opened, and the test body does
    // not run.
    void SetUp() override {
        if (GetParam() == Kind::Postgres) {
            auto& pg = testsupport::PostgresServer::Shared();
            if (!pg.Available()) GTEST_SKIP() << pg.Why();
            // A new database for each test, so the exact counts and list positions below hold
            // although the server is shared.
            url = pg.NewDatabase();
            ASSERT_FALSE(url.empty());
        }
        store = Open();
    }
    // Another instance over the same storage, as a second process would open it.
    std::unique_ptr<InboxStore> Open() { return service::OpenInboxStore(dir.path(), url); }

    // Declared before the store, so it is destroyed after it and the folder outlives the open
    // database.
    test_support::TempDir dir;
    std::string url;
    std::unique_ptr<InboxStore> store;
};

constexpr std::int64_t kNow = 1700000000;

TEST_P(StoreTest, PostsComeBackAsStoredToTheirAudienceInOrder) {
    Post open = store->Add(Make(Audience::All, ""));
    Post later = store->Add(Make(Audience::All, "", kNow + 10));
    Post over = store->Add(Make(Audience::All, "", 0, kNow));  // the end is exclusive
    Post mine = store->Add(Make(Audience::User, "u1"));
    Post mine2 = store->Add(Make(Audience::User, "u1"));
    store->Add(Make(Audience::User, "u2"));
    EXPECT_EQ(open.postId.size(), 16u);
    EXPECT_NE(open.postId, later.postId);
    EXPECT_GT(open.createdAt, 0);

    // At kNow only open is shown: later starts ten seconds on, and over ends at exactly kNow.
    auto all = store->AllUsersPosts("u1", kNow);
    ASSERT_EQ(all.size(), 1u);
    const Post& p = all[0];
    EXPECT_EQ(p.postId, open.postId);
    EXPECT_EQ(p.title, "Tïtle ✓");
    EXPECT_EQ(p.message, "a message\nwith lines");
    EXPECT_EQ(p.version, "1.2");
    EXPECT_EQ(p.createdAt, open.createdAt);
    EXPECT_EQ(p.startAt, 0);
    EXPECT_EQ(p.endAt, 4102444800);
    ASSERT_EQ(p.items.size(), 2u);
    EXPECT_EQ(p.items[1].type, PostItemType::cannon);
    EXPECT_EQ(p.items[1].val, "7");
    EXPECT_EQ(p.items[0].amount, 100u);
    // The start is inclusive: at kNow + 10 later has joined open, while over stays hidden.
    EXPECT_EQ(store->AllUsersPosts("u1", kNow + 10).size(), 2u);

    auto user = store->UserPosts("u1");
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[0].postId, mine.postId);
    EXPECT_EQ(user[1].postId, mine2.postId);
    EXPECT_EQ(user[0].audience, Audience::User);
    EXPECT_EQ(user[0].uid, "u1");
    EXPECT_TRUE(store->UserPosts("nobody").empty());

    // Read through a second instance, so the posts must be in the storage and not just in the
    // first one's memory. The list holds all six in the order added, whatever their audience or
    // window.
    auto listed = Open()->List();
    ASSERT_EQ(listed.size(), 6u);
    EXPECT_EQ(listed[0].post.postId, open.postId);
    EXPECT_EQ(listed[2].post.postId, over.postId);
    EXPECT_EQ(listed[3].post.uid, "u1");
}

TEST_P(StoreTest, AConsumeIsGrantedOncePerPlayerOnlyForTheirShownPosts) {
    std::string open = store->Add(Make(Audience::All, "")).postId;
    std::string later = store->Add(Make(Audience::All, "", kNow + 10)).postId;
    std::string mine = store->Add(Make(Audience::User, "u1")).postId;

    struct Case {
        const char* name;
        bool all;
        std::string uid, postId;
        ConsumeResult want;
    };
    // The order matters: each "again" case relies on the consume before it, and the refusals come
    // first to show that they use nothing up.
    std::vector<Case> cases = {
        {"unknown post", true, "u1", "0000000000000000", ConsumeResult::NotFound},
        {"not shown yet", true, "u1", later, ConsumeResult::NotFound},
        {"user post on the all-users path", true, "u1", mine, ConsumeResult::NotFound},
        {"all-users post on the user path", false, "u1", open, ConsumeResult::NotFound},
        {"someone else's post", false, "u2", mine, ConsumeResult::NotFound},
        {"first", true, "u1", open, ConsumeResult::Consumed},
        {"again", true, "u1", open, ConsumeResult::AlreadyConsumed},
        {"another player", true, "u2", open, ConsumeResult::Consumed},
        {"own post", false, "u1", mine, ConsumeResult::Consumed},
        {"own post again", false, "u1", mine, ConsumeResult::AlreadyConsumed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = c.all ? store->ConsumeAllUsersPost(c.uid, c.postId, kNow)
                         : store->ConsumeUserPost(c.uid, c.postId, kNow);
        EXPECT_EQ(got, c.want);
    }
    // Nothing is left for u1: open is consumed and later has not started. For u3, who consumed
    // nothing, open is still there.
    EXPECT_TRUE(store->AllUsersPosts("u1", kNow).empty());
    EXPECT_EQ(store->AllUsersPosts("u3", kNow).size(), 1u);
    EXPECT_TRUE(store->UserPosts("u1").empty());
    auto listed = store->List();
    // Counts players, not attempts: u1 and u2 make 2, and u1's refused repeat adds nothing.
    EXPECT_EQ(listed[0].consumedBy, 2);
    EXPECT_EQ(listed[1].consumedBy, 0);
    EXPECT_EQ(listed[2].consumedBy, 1);
}

// Only a gift no player can have seen yet may be withdrawn; what players consumed stays on their
// record, newest first.
TEST_P(StoreTest, OnlyUnstartedGiftsAreWithdrawnAndConsumedOnesStayOnRecord) {
    std::string open = store->Add(Make(Audience::All, "")).postId;
    std::string later = store->Add(Make(Audience::All, "", kNow + 10)).postId;
    std::string mine = store->Add(Make(Audience::User, "u1")).postId;
    ASSERT_EQ(store->ConsumeAllUsersPost("u1", open, kNow), ConsumeResult::Consumed);
    ASSERT_EQ(store->ConsumeUserPost("u1", mine, kNow + 5), ConsumeResult::Consumed);

    using service::WithdrawResult;
    EXPECT_EQ(store->Withdraw(open, kNow), WithdrawResult::AlreadyStarted);
    // At its exact start time a post counts as started; one second earlier, at kNow + 9, it can
    // still be withdrawn.
    EXPECT_EQ(store->Withdraw(later, kNow + 10), WithdrawResult::AlreadyStarted);
    // A user post can't be withdrawn this way and is reported like an unknown id.
    EXPECT_EQ(store->Withdraw(mine, kNow), WithdrawResult::NotFound);
    EXPECT_EQ(store->Withdraw("0000000000000000", kNow), WithdrawResult::NotFound);
    EXPECT_EQ(store->Withdraw(later, kNow + 9), WithdrawResult::Withdrawn);
    EXPECT_EQ(store->Withdraw(later, kNow), WithdrawResult::NotFound);
    // The time lies inside the post's former window, so only the withdrawal can explain NotFound.
    EXPECT_EQ(store->ConsumeAllUsersPost("u1", later, kNow + 20), ConsumeResult::NotFound);
    EXPECT_EQ(store->List().size(), 2u);

    auto history = store->ConsumedBy("u1");
    ASSERT_EQ(history.size(), 2u);
    // The order follows the time of the consume: mine at kNow + 5 comes before open at kNow,
    // although open was both added and consumed first.
    EXPECT_EQ(history[0].post.postId, mine);
    EXPECT_EQ(history[0].consumedAt, kNow + 5);
    EXPECT_EQ(history[1].post.postId, open);
    EXPECT_EQ(history[1].post.title, "Tïtle ✓");
    EXPECT_TRUE(store->ConsumedBy("u2").empty());
}

// Two instances over one storage, with threads of each consuming the same posts for the same
// players at once: every (player, post) is granted exactly once.
TEST_P(StoreTest, TwoInstancesGrantEachGiftOncePerPlayer) {
    std::vector<std::string> posts;
    for (int i = 0; i < 3; ++i) posts.push_back(store->Add(Make(Audience::All, "")).postId);
    std::string own = store->Add(Make(Audience::User, "p0")).postId;
    auto second = Open();
    InboxStore* instances[] = {store.get(), second.get()};

    constexpr int kThreads = 8, kPlayers = 4;
    // One row per player; columns 0 to 2 are the all-users posts and column 3 is p0's own post.
    std::atomic<int> granted[kPlayers][4] = {};
    std::atomic<int> errors{0};
    // Holds every thread until the eighth arrives, so they start together and really compete.
    std::latch go(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Even threads use the first instance and odd ones the second, four on each, so there
            // is rivalry both within an instance and between the two.
            InboxStore* s = instances[t % 2];
            go.arrive_and_wait();
            // Eight threads times three rounds make 24 attempts for each player and post, of which
            // one may be granted.
            for (int round = 0; round < 3; ++round)
                for (int p = 0; p < kPlayers; ++p) {
                    std::string uid = "p" + std::to_string(p);
                    // An exception leaving a std::thread would end the whole test program, so a
                    // store error is turned into a test failure here.
                    try {
                        for (int k = 0; k < 3; ++k)
                            if (s->ConsumeAllUsersPost(uid, posts[k], kNow) ==
                                ConsumeResult::Consumed)
                                ++granted[p][k];
                        if (s->ConsumeUserPost(uid, own, kNow) == ConsumeResult::Consumed)
                            ++granted[p][3];
                    } catch (const service::StoreError& e) {
                        ++errors;
                        ADD_FAILURE() << e.what();
                    }
                }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(errors, 0);
    // Everything is granted once, except that players 1 to 3 get 0 for column 3, the post that
    // belongs to p0. A failure prints both indexes together, so 13 is player 1, post 3.
    for (int p = 0; p < kPlayers; ++p)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(granted[p][k], k == 3 && p != 0 ? 0 : 1) << p << k;
    auto listed = second->List();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(listed[k].consumedBy, kPlayers);
    EXPECT_EQ(listed[3].consumedBy, 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) {
                             return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

// Ends the store's sessions from outside, then expects the same store object to work again. One
// call may fail on the way, but only with an error marked busy; the next has to succeed.
TEST(PostgresStore, AConnectionTheServerDroppedIsReplaced) {
    auto& pg = testsupport::PostgresServer::Shared();
    if (!pg.Available()) GTEST_SKIP() << pg.Why();
    std::string url = pg.NewDatabase();
    auto store = service::OpenInboxStore("", url);
    std::string id = store->Add(Make(Audience::User, "u1")).postId;
    // As a database restart or an administrator would: every session of ours ends.
    PGconn* admin = PQconnectdb(pg.Url().c_str());
    // The database name is what follows the last slash of the URL; the query uses it to end only
    // sessions on this test's database.
    std::string db = url.substr(url.rfind('/') + 1);
    const char* params[] = {db.c_str()};
    // The name is bound as $1 and not pasted into the SQL. The result is not read, but libpq
    // leaves it to the caller to free.
    PQclear(PQexecParams(
        admin, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1", 1,
        nullptr, params, nullptr, nullptr, 0));
    PQfinish(admin);
    try {
        store->UserPosts("u1");  // may meet the dead connection: a failure worth trying again
    } catch (const service::StoreError& e) {
        EXPECT_TRUE(e.busy) << e.what();
    }
    // A consume that is granted here also shows that the post, added before the sessions ended,
    // was kept.
    EXPECT_EQ(store->ConsumeUserPost("u1", id, kNow), ConsumeResult::Consumed);
    EXPECT_TRUE(store->UserPosts("u1").empty());
}

// A file that is not a database must not stop the store from opening: it is renamed, the warning
// names both paths, and an empty inbox takes its place.
TEST(SqliteStore, ADamagedDatabaseIsMovedAsideAndReported) {
    test_support::TempDir dir;
    std::string path = dir / "inbox.db";
    // The temporary stream is closed at the end of this statement, so all 8192 bytes are in the
    // file before the store opens it.
    std::ofstream(path) << std::string(8192, 'x');
    // Static, so the lambda can use it without capturing; that also keeps its text between runs in
    // one process, hence the clear.
    static std::string warned;
    warned.clear();
    auto store = service::OpenInboxStore(dir.path(), "", [](const std::string& w) { warned = w; });
    EXPECT_NE(warned.find(path), std::string::npos) << warned;
    std::vector<std::filesystem::path> aside;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("inbox.db.damaged-", 0) == 0)
            aside.push_back(e.path());
    // Exactly one file is set aside, so the new inbox was not itself taken for damaged.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(warned.find(aside[0].string()), std::string::npos) << warned;
    EXPECT_EQ(std::filesystem::file_size(aside[0]), 8192u) << "the damaged file is kept as it was";
    // A new, working inbox in its place.
    store->Add(Make(Audience::User, "u1"));
    EXPECT_EQ(store->UserPosts("u1").size(), 1u);
}

}  // namespace
