/*
 * Runs a games client on top of a sign-in client and checks its statuses, stored records and
 * screens. The fixture turns each callback call into a plain return value by running frames until
 * the answer arrives. Both clients keep their data in the test's folder, so a restart is played by
 * dropping them, making a new engine and building them again on the same folder. Authenticate has
 * to succeed before unlocks, scores or screens do anything but report NotSignedIn.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "StandinFixture.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "sdk/games/GamesClient.h"
#include "sdk/games/GamesListScreen.h"
#include "sdk/identity/SignInClient.h"

namespace {

using sdk::games::GamesClient;
using sdk::games::GamesSettings;
using sdk::games::GamesStatus;
using sdk::games::ReportResult;
using sdk::identity::SignInClient;
using sdk::identity::SignInSettings;

class GamesTest : public standintest::StandinTest {
protected:
    // The clients go first, while the engine they were used with still exists; the base class then
    // destroys it.
    void TearDown() override {
        Drop();
        StandinTest::TearDown();
    }

    // Clients as the app makes them at start; `email` is the headless sign-in's account.
    void Make(const std::string& email, GamesSettings games = {}) {
        // The games client is built on `*signIn`, so an old pair has to be gone before `signIn` is
        // replaced below.
        Drop();
        SignInSettings s;
        s.dataDir = dataDir;
        s.picker = sdk::ScreenMode::Headless;
        s.accountEmail = email;
        signIn = std::make_unique<SignInClient>(s);
        games.dataDir = dataDir;
        client = std::make_unique<GamesClient>(*signIn, games);
    }
    // Reverse of the order in Make: the games client goes before the sign-in client it was given.
    void Drop() {
        client.reset();
        signIn.reset();
    }
    // The new clients share nothing with the old ones but the data folder, so whatever a test
    // still finds afterwards was stored there. An empty email leaves the headless sign-in without
    // an account to offer.
    void Restart(const std::string& email, GamesSettings games = {}) {
        Drop();
        MakeEngine();
        Make(email, std::move(games));
    }

    // StorageFailed stands in when no answer comes within the frame limit. No test here expects
    // that status, so a timeout can't pass for a real result.
    GamesStatus Authenticate(bool interactive) {
        std::optional<GamesStatus> status;
        client->Authenticate(interactive, [&](GamesStatus s) { status = s; });
        EXPECT_FALSE(status) << "answered inside the call";
        EXPECT_TRUE(RunUntil([&] { return status.has_value(); }));
        return status.value_or(GamesStatus::StorageFailed);
    }
    ReportResult Unlock(const std::string& id) {
        std::optional<ReportResult> r;
        client->UnlockAchievement(id, [&](const ReportResult& x) { r = x; });
        EXPECT_FALSE(r) << "answered inside the call";
        EXPECT_TRUE(RunUntil([&] { return r.has_value(); }));
        return r.value_or(ReportResult{GamesStatus::StorageFailed});
    }
    ReportResult Score(const std::string& board, std::int64_t score) {
        std::optional<ReportResult> r;
        client->ReportScore(board, score, [&](const ReportResult& x) { r = x; });
        EXPECT_TRUE(RunUntil([&] { return r.has_value(); }));
        return r.value_or(ReportResult{GamesStatus::StorageFailed});
    }
    // A separate flag marks the answer, because an empty list is a valid one and can't tell
    // whether the callback has run.
    std::vector<sdk::games::AchievementState> Achievements() {
        std::vector<sdk::games::AchievementState> list;
        bool done = false;
        client->LoadAchievements([&](GamesStatus s, std::vector<sdk::games::AchievementState> l) {
            EXPECT_EQ(s, GamesStatus::Success);
            list = std::move(l);
            done = true;
        });
        EXPECT_TRUE(RunUntil([&] { return done; }));
        return list;
    }
    // Two kinds of empty are kept apart: `done` says the callback ran, while a nullopt result
    // means the board has no score yet.
    std::optional<std::int64_t> Best(const std::string& board) {
        std::optional<std::int64_t> best;
        bool done = false;
        client->LoadBestScore(board, [&](GamesStatus s, std::optional<std::int64_t> b) {
            EXPECT_EQ(s, GamesStatus::Success);
            best = b;
            done = true;
        });
        EXPECT_TRUE(RunUntil([&] { return done; }));
        return best;
    }

    std::unique_ptr<SignInClient> signIn;
    std::unique_ptr<GamesClient> client;
};

TEST_F(GamesTest, SignedOutCallsFail) {
    Make("");
    EXPECT_EQ(Authenticate(false), GamesStatus::NotSignedIn);
    // Without an account the two modes differ: the silent attempt reports NotSignedIn, the
    // interactive one Canceled.
    EXPECT_EQ(Authenticate(true), GamesStatus::Canceled) << "a headless run without an account";
    EXPECT_FALSE(client->IsAuthenticated());
    EXPECT_EQ(Unlock("first_win").status, GamesStatus::NotSignedIn);
    EXPECT_EQ(Score("level", 5).status, GamesStatus::NotSignedIn);

    std::optional<GamesStatus> shown, ranks, load;
    client->ShowAchievements([&](GamesStatus s) { shown = s; });
    client->ShowLeaderboards([&](GamesStatus s) { ranks = s; });
    client->LoadBestScore("level", [&](GamesStatus s, std::optional<std::int64_t>) { load = s; });
    // The three calls are started together and each must answer, so a refusal still reaches its
    // callback.
    ASSERT_TRUE(RunUntil([&] { return shown && ranks && load; }));
    EXPECT_EQ(*shown, GamesStatus::NotSignedIn);
    EXPECT_EQ(*ranks, GamesStatus::NotSignedIn);
    EXPECT_EQ(*load, GamesStatus::NotSignedIn);
    // A refused screen leaves no line in the trace, not even a show.
    EXPECT_TRUE(TraceOf("screen").empty());

    SetOffline(true);
    // This time there is an account to sign in with, so being offline is what makes the attempt
    // fail.
    Make("ann@example.com");
    EXPECT_EQ(Authenticate(true), GamesStatus::NetworkUnavailable);
    SetOffline(false);
}

TEST_F(GamesTest, UnlocksAreIdempotentPerAccountAndSurviveARestart) {
    Make("ann@example.com");
    ASSERT_EQ(Authenticate(true), GamesStatus::Success);
    EXPECT_EQ(client->PlayerId(), signIn->CurrentAccountId());
    ReportResult first = Unlock("first_win");
    EXPECT_EQ(first.status, GamesStatus::Success);
    EXPECT_TRUE(first.changed);
    ReportResult again = Unlock("first_win");
    EXPECT_EQ(again.status, GamesStatus::Success);
    // Repeating an unlock is a success with `changed` false, so a caller may send it again without
    // checking first.
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(Unlock("").status, GamesStatus::InvalidArgument);

    // After a restart the remembered account signs in silently and finds its unlock.
    Restart("");
    ASSERT_EQ(Authenticate(false), GamesStatus::Success);
    auto list = Achievements();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, "first_win");
    EXPECT_TRUE(list[0].unlocked);
    EXPECT_GT(list[0].unlockedAt, 0);
    EXPECT_FALSE(Unlock("first_win").changed);

    // Another account starts with nothing.
    signIn->SignOut();
    // Both clients are signed out before the restart, so that the next sign-in is bob's and not
    // the remembered account's.
    client->SignOut();
    Restart("bob@example.com");
    ASSERT_EQ(Authenticate(true), GamesStatus::Success);
    EXPECT_TRUE(Achievements().empty());
    // `changed` is true again for the same id, which shows that the first account's unlock doesn't
    // count for this one.
    EXPECT_TRUE(Unlock("first_win").changed);
}

TEST_F(GamesTest, EachBoardKeepsTheBestScore) {
    Make("ann@example.com");
    ASSERT_EQ(Authenticate(true), GamesStatus::Success);
    EXPECT_EQ(Best("score"), std::nullopt);
    struct Step {
        std::int64_t score;
        bool changed;
        std::int64_t best;
    };
    // Each row gives the score sent, whether it changed the record, and the best afterwards. 50 is
    // lower than 100 and a second 100 only ties it, so neither counts as a change. The large score
    // is beyond the 32-bit maximum of 2147483647 and would be cut if narrowed. -1 would win if
    // scores were compared as unsigned.
    const Step steps[] = {
        {100, true, 100},
        {50, false, 100},
        {100, false, 100},
        {5'000'000'000'000LL, true, 5'000'000'000'000LL},  // 64-bit
        {-1, false, 5'000'000'000'000LL},
    };
    for (const Step& s : steps) {
        ReportResult r = Score("score", s.score);
        EXPECT_EQ(r.status, GamesStatus::Success);
        EXPECT_EQ(r.changed, s.changed) << s.score;
        EXPECT_EQ(r.best, s.best) << s.score;
    }
    // 7 becomes the best here although the other board already holds a far larger score.
    EXPECT_EQ(Score("level", 7).best, 7) << "boards are separate";

    Restart("");
    ASSERT_EQ(Authenticate(false), GamesStatus::Success);
    EXPECT_EQ(Best("score"), 5'000'000'000'000LL);
    EXPECT_EQ(Best("level"), 7);
}

TEST_F(GamesTest, ConfiguredIdsRefuseOthers) {
    GamesSettings settings;
    // Once ids are configured, others are refused with UnknownId. The tests that leave these lists
    // empty can use ids such as first_win freely.
    settings.achievements = {{"first_win", "First win"}};
    settings.leaderboards = {{"level", "Level"}};
    Make("ann@example.com", settings);
    ASSERT_EQ(Authenticate(true), GamesStatus::Success);
    EXPECT_EQ(Unlock("typo").status, GamesStatus::UnknownId);
    EXPECT_EQ(Score("typo", 1).status, GamesStatus::UnknownId);
    EXPECT_EQ(Unlock("first_win").status, GamesStatus::Success);
    auto list = Achievements();
    // The refused id adds no entry, and the one that remains takes its name from the settings, not
    // from its id.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "First win");
}

TEST_F(GamesTest, HeadlessScreensTraceAndCloseAtOnce) {
    Make("ann@example.com");
    ASSERT_EQ(Authenticate(true), GamesStatus::Success);
    std::optional<GamesStatus> closed;
    client->ShowAchievements([&](GamesStatus s) { closed = s; });
    // Nothing counts as showing even right after the call, yet the trace still gets a show and a
    // hide, and the callback reports Success.
    EXPECT_FALSE(client->IsShowingScreen());
    ASSERT_TRUE(RunUntil([&] { return closed.has_value(); }));
    EXPECT_EQ(*closed, GamesStatus::Success);
    auto lines = TraceOf("screen");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], GamesClient::kAchievementsScreen);
    EXPECT_EQ(lines[0]["op"], "show");
    EXPECT_EQ(lines[1]["op"], "hide");
    EXPECT_EQ(engine->GetScene().Find(GamesClient::kAchievementsScreen), nullptr);
}

TEST_F(GamesTest, ScreensListTheRecordsAndCloseByButtonOrBackKey) {
    GamesSettings settings;
    settings.screens = sdk::ScreenMode::Shown;
    settings.achievements = {{"first_win", "First win"}, {"ten_wins", "Ten wins"}};
    settings.leaderboards = {{"level", "Level"}, {"score", "Score"}};
    Make("ann@example.com", settings);
    ASSERT_EQ(Authenticate(true), GamesStatus::Success);
    // Only the second achievement and the second board get a record, so on both screens row 0
    // shows the empty state and row 1 the filled one.
    Unlock("ten_wins");
    Score("score", 1234);

    auto detailOf = [&](engine::GameObject* root, int row) {
        engine::GameObject* o =
            root->Find("Panel/List/Content/Row" + std::to_string(row) + "/Detail");
        // A missing row gives a readable text that fails the comparison instead of a null
        // dereference.
        return o ? o->GetComponent<engine::Text>()->text : std::string("<none>");
    };

    std::optional<GamesStatus> closed;
    client->ShowAchievements([&](GamesStatus s) { closed = s; });
    // The screen is in the scene as soon as the call returns; no frame has to run first.
    engine::GameObject* root = engine->GetScene().Find(GamesClient::kAchievementsScreen);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->activeInHierarchy());
    EXPECT_TRUE(client->IsShowingScreen());
    EXPECT_EQ(detailOf(root, 0), "Locked");
    EXPECT_EQ(detailOf(root, 1), "Unlocked");

    std::optional<GamesStatus> second;
    // The achievements screen is still open, so this call is answered with Busy and the open
    // screen stays for the back key below.
    client->ShowLeaderboards([&](GamesStatus s) { second = s; });
    ASSERT_TRUE(RunUntil([&] { return second.has_value(); }));
    EXPECT_EQ(*second, GamesStatus::Busy) << "one screen at a time";

    Back();
    ASSERT_TRUE(RunUntil([&] { return closed.has_value(); }));
    EXPECT_EQ(*closed, GamesStatus::Success);
    EXPECT_FALSE(client->IsShowingScreen());
    EXPECT_EQ(engine->GetScene().Find(GamesClient::kAchievementsScreen), nullptr);

    // Cleared before reuse, otherwise the wait after the tap would end at once on the answer from
    // the first screen.
    closed.reset();
    client->ShowLeaderboards([&](GamesStatus s) { closed = s; });
    root = engine->GetScene().Find(GamesClient::kLeaderboardsScreen);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(detailOf(root, 0), "-");
    EXPECT_EQ(detailOf(root, 1), "1234");
    auto* screen = root->GetComponent<sdk::games::GamesListScreen>();
    // Tap runs a frame to lay out the canvas before it reads the button's position, so the screen
    // needs no extra frame here.
    Tap(screen->closeButton());
    ASSERT_TRUE(RunUntil([&] { return closed.has_value(); }));
    EXPECT_EQ(*closed, GamesStatus::Success);
    EXPECT_EQ(engine->GetScene().Find(GamesClient::kLeaderboardsScreen), nullptr);
    // Two screens were opened and closed, each with a show and a hide, which makes 4. The call
    // answered with Busy adds none.
    EXPECT_EQ(TraceOf("screen").size(), 4u);
}

}  // namespace
