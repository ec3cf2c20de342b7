// The games service behind Kel_GoogleManager: sign-in outcomes and what they show, unlocks of
// reached achievements, the account's unlocks routed to the service, and what follows a link
// with Google, including a Google account that already belongs to another user.
#include <stdlib.h>

#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "data/IAchievementSink.h"
#include "data/TableManager.h"
#include "support/BackendProcess.h"
#include "support/StoreKinds.h"

namespace online_test {
namespace {

using STATUS = Platform::Auth::STATUS;

// Runs the games manager with a small achievement table and recording hooks, then compares what it
// showed, unlocked and saved. The hooks write texts into shown in the order of the calls, while
// unlocks, scores and saves are read back from the trace. Login and Link pump frames until the
// follow-up work has left its marks. Two derived fixtures build on this: one prepares a Google
// account owned by a first user, the other switches data folders to act as two devices on one
// server process. Tests clear shown or the trace after preparing, so that the checks cover only
// the step in question.
constexpr const char* kAchievements = R"([
  {"index": 1, "group": 1, "condition": 1, "achievementKey": "played-once"},
  {"index": 2, "group": 3, "condition": 5, "achievementKey": "level-5"},
  {"index": 3, "group": 3, "condition": 50, "achievementKey": "level-50"},
  {"index": 4, "group": 17, "condition": 1, "achievementKey": "signed-in"}
])";

class GamesServiceTest : public OnlineTest {
protected:
    // The base set-up comes first. The table reader is a static shared by the whole process, so
    // each test loads it afresh and TearDown resets the tables.
    void SetUp() override {
        OnlineTest::SetUp();
        TableManager::tblGoogleAchievementReader = std::make_shared<TblGoogleAchievementReader>();
        // A table that fails to load would leave nothing to unlock. A failed ASSERT in SetUp makes
        // gtest skip the test body, so the cause is reported here and not as a puzzling mismatch
        // later.
        ASSERT_TRUE(TableManager::tblGoogleAchievementReader->TextFileRead(kAchievements));
        Kel_GoogleManager::Hooks hooks;
        // The kind of popup and its number both go into the text, so "common 136" and "games 136"
        // stay distinct. The lambdas write into this fixture's shown, so the hooks must be set
        // again for each test.
        hooks.ShowCommonPopup = [this](int n) { shown.push_back("common " + std::to_string(n)); };
        hooks.ShowGameCenterPopup = [this](int n) {
            shown.push_back("games " + std::to_string(n));
        };
        hooks.HideLoading = [this] { shown.push_back("hide loading"); };
        hooks.RefreshOptions = [this] { shown.push_back("refresh options"); };
        hooks.RunEventPopupFromBgAchievement = [this] { shown.push_back("event popups"); };
        hooks.ShowAccountChoice = [this] { shown.push_back("account choice"); };
        Kel_GoogleManager::SetHooks(hooks);
    }
    void TearDown() override {
        TableManager::Reset();
        OnlineTest::TearDown();
    }

    Kel_GoogleManager& Google() { return *Kel_GoogleManager::Instance(); }
    void UseGoogleAccount(const char* email) {
        ::setenv(sdk::identity::SignInClient::kEmailVariable, email, 1);
    }
    // The player signed in with Google before (a linked user): the games service's automatic
    // sign-in finds that account.
    void SignInToGoogle(const char* email) {
        UseGoogleAccount(email);
        bool done = false;
        // Uses the sign-in client directly and not Login, so the manager's popups do not appear in
        // shown before the test begins.
        Google().GetSignInClient()->SignIn([&done](const sdk::identity::SignInResult& r) {
            EXPECT_TRUE(r.ok()) << r.message;
            done = true;
        });
        ASSERT_TRUE(RunUntil([&] { return done; }));
    }
    // Login is given no callback, so its progress is seen by the "games" trace growing past its
    // earlier size; the trace may already hold lines from before. The three frames after that let
    // the unlocks and popups that follow arrive. A wait that runs out is not reported here and
    // shows up in the caller's checks.
    void Login(bool isFirstLogin, bool isShowUI) {
        const std::size_t before = TraceOf("games").size();
        Google().Login(isFirstLogin, isShowUI);
        RunUntil([&] { return TraceOf("games").size() > before; });
        Frames(3);
    }
    // Refused unlocks are left out, while order and repeats are kept, so a test can see that an
    // achievement was unlocked twice.
    std::vector<std::string> Unlocked() const {
        std::vector<std::string> out;
        for (const auto& line : TraceOf("games"))
            if (line["op"] == "unlock" && line["status"] == "success")
                out.push_back(line["achievement"].get<std::string>());
        return out;
    }
    // The callback hands the status on to the manager, whose follow-up (popups, profile save,
    // account choice) is what the tests look at. That work goes on after the answer, hence the six
    // extra frames.
    STATUS Link() {
        std::optional<STATUS> status;
        Auth().LinkWithGoogle([&status](STATUS s) {
            status = s;
            Kel_GoogleManager::Instance()->OnAccountLinkedCompleted(s);
        });
        EXPECT_TRUE(RunUntil([&] { return status.has_value(); }));
        Frames(6);
        return status.value_or(STATUS::FAULT);
    }
    // Changes only the gold of the profile in force. The other fields saved under uid are whatever
    // GameInfo::account holds at that moment, so the right profile must be in place first.
    void SaveProfileWithGold(const std::string& uid, std::int64_t gold) {
        GameInfo::account.playerInfo.gold = gold;
        LocalDataStorage::SavePlayerData(uid);
        Flush();
    }

    // Tests compare the whole list, so an extra popup or a changed order fails as well as a
    // missing one.
    std::vector<std::string> shown;
};

TEST_F(GamesServiceTest, AFailedSignInIsSilentOnlyWhenAutomatic) {
    StartSignedIn();
    // An automatic attempt without UI: it fails for lack of a Google account and leaves neither a
    // popup nor an event.
    Login(true, false);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(CountEvents("gamecenter_auto"), 0);

    Login(false, true);  // headless, no Google account: the player closed the picker
    EXPECT_EQ(shown, (std::vector<std::string>{"hide loading", "games 136"}));
    // The attempt with UI does send the event, with "N" for a failure and, in the next test, "Y"
    // for a success.
    EXPECT_EQ(LastEvent("gamecenter_auto")["params"]["event"], "N");
    EXPECT_FALSE(Google().IsLogIn());
}

TEST_F(GamesServiceTest, ASignInFromTheOptionsScreenUnlocksAndOpensWhatWasAsked) {
    StartSignedIn();
    // One play meets the condition of played-once. Level 7, set next, is past 5 but short of 50,
    // so level-5 is expected below and level-50 is not.
    GameInfo::account.playerInfo.gamePlayInfo.playCount = 1;
    GameInfo::account.set_level(7);
    // Set before the login as the screen the player asked for. The login opens the leaderboards
    // and clears the flag, so it is used up once.
    GameInfo::isShowLeaderboard = true;
    UseGoogleAccount("player@example.com");
    Login(false, true);
    EXPECT_EQ(shown, (std::vector<std::string>{"games 135", "refresh options", "event popups",
                                               "hide loading"}));
    EXPECT_EQ(LastEvent("gamecenter_auto")["params"]["event"], "Y");
    // signed-in is there twice for one login, before and after the other rows. The list fixes both
    // the order and the repeat, so a change to either in the manager shows up here.
    EXPECT_EQ(Unlocked(),
              (std::vector<std::string>{"signed-in", "played-once", "level-5", "signed-in"}));
    EXPECT_EQ(TraceOf("screen").front()["name"], sdk::games::GamesClient::kLeaderboardsScreen);
    EXPECT_FALSE(GameInfo::isShowLeaderboard);
    EXPECT_TRUE(Google().IsLogIn());
    // No login or restart lies between the two checks, so IsLogIn has to look at the network
    // setting at the time of the call.
    SetRunSettings(true);
    EXPECT_FALSE(Google().IsLogIn()) << "no network, no games service";
}

TEST_F(GamesServiceTest, AnAutomaticSignInOnlyUnlocks) {
    StartSignedIn();
    // Level 60 is past both 5 and 50, so both level rows are reached. The play count is not set,
    // and played-once stays out of the list.
    GameInfo::account.set_level(60);
    SignInToGoogle("player@example.com");
    Login(true, false);
    EXPECT_TRUE(shown.empty());
    // signed-in comes once and last here, against twice after the sign-in from the options screen.
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{"level-5", "level-50", "signed-in"}));
}

TEST_F(GamesServiceTest, TheAccountsUnlocksAndScoresReachTheGamesService) {
    StartSignedIn();
    SignInToGoogle("player@example.com");
    Login(true, false);
    // Drops the login's own unlocks, so the lists below hold only what the next calls cause.
    trace.clear();
    EXPECT_EQ(&IAchievementSink::Instance(), static_cast<IAchievementSink*>(&Google()));
    IAchievementSink::Instance().UnlockAchievement("level-50");
    IAchievementSink::Instance().UnlockAchievement("");
    Google().ReportLeaderboard(1234, Defines::leaderboard_GoogleScore());
    // A board the service does not know still leaves a trace line, with the status unknown_id, so
    // the refusal can be seen there.
    Google().ReportLeaderboard(1, "not-a-board");
    Frames(3);
    EXPECT_EQ(Unlocked(), std::vector<std::string>{"level-50"});
    std::vector<std::string> scores;
    for (const auto& line : TraceOf("games"))
        if (line["op"] == "score")
            scores.push_back(line["leaderboard"].get<std::string>() + " " +
                             line["status"].get<std::string>());
    EXPECT_EQ(scores, (std::vector<std::string>{"board-score success", "not-a-board unknown_id"}));

    Restart();  // the manager is gone: unlocks fall back to the trace
    trace.clear();
    IAchievementSink::Instance().UnlockAchievement("level-5");
    // The unlock is now traced under "achievement", where the manager's own unlocks went under
    // "games".
    ASSERT_EQ(TraceOf("achievement").size(), 1u);
}

TEST_F(GamesServiceTest, AFailedLinkShowsTheCommonPopup) {
    StartSignedIn();
    EXPECT_EQ(Link(), STATUS::GOOGLE_SIGN_CANCEL);
    // A failed link shows the common popup and then hides the loading screen; a failed login from
    // the options screen shows the games popup, after hiding it.
    EXPECT_EQ(shown, (std::vector<std::string>{"common 136", "hide loading"}));
}

TEST_F(GamesServiceTest, AFirstLinkKeepsTheUserAndSavesItsProfile) {
    const std::string uid = StartSignedIn();
    // A successful link saves the profile in force, so the user's own is loaded beforehand.
    ASSERT_TRUE(LoadProfile(uid));
    UseGoogleAccount("player@example.com");
    // Cleared after loading, so the single save counted below can only be the link's.
    trace.clear();
    EXPECT_EQ(Link(), STATUS::SUCCESS);
    EXPECT_EQ(GameInfo::account.uid, uid);
    EXPECT_EQ(GameInfo::account.email, "player@example.com");
    ASSERT_EQ(TraceOf("save").size(), 1u);
    EXPECT_EQ(TraceOf("save")[0]["uid"], uid);
    EXPECT_TRUE(Google().IsLogIn());
    // The same list as after a sign-in from the options screen: a link that keeps the user also
    // ends signed in to the games service.
    EXPECT_EQ(shown, (std::vector<std::string>{"games 135", "refresh options", "event popups",
                                               "hide loading"}));
}

class LinkToOwnedAccountTest : public GamesServiceTest {
protected:
    // A first user owns the Google account and a saved profile; a second, anonymous user of
    // this device then plays with a profile of its own.
    void SetUp() override {
        GamesServiceTest::SetUp();
        owner = StartSignedIn();
        ASSERT_TRUE(LoadProfile(owner));
        UseGoogleAccount("owner@example.com");
        ASSERT_EQ(Link(), STATUS::SUCCESS);
        // 80 is the figure the tests below measure against: a newcomer with 50 has a competing
        // profile, one with 80 has the same.
        SaveProfileWithGold(owner, 80);

        Auth().SignOut();
        RunUntil([&] { return Auth().CurrentUser() == nullptr; });
        Google().LogOut();
        Auth().SignInAnonymously();
        // Waits on the account and not on CurrentUser, because the account's uid is what the next
        // line reads. Until the new user is taken over it may still be the owner's or be empty, so
        // both are ruled out.
        RunUntil([&] { return GameInfo::account.uid != owner && !GameInfo::account.uid.empty(); });
        newcomer = GameInfo::account.uid;
        // The link made while preparing has left popups of its own, which would otherwise stand
        // before those the test expects.
        shown.clear();
        trace.clear();
    }
    std::string owner, newcomer;
};

TEST_F(LinkToOwnedAccountTest, TheOwnersProfileCompetesAndIsNeverOverwritten) {
    SaveProfileWithGold(newcomer, 50);
    // Cleared after the preparing save, so the check for no saves at the end speaks of the link
    // alone.
    trace.clear();
    EXPECT_EQ(Link(), STATUS::SUCCESS);
    EXPECT_EQ(Auth().CurrentUser()->UserId(), owner);
    EXPECT_EQ(GameInfo::account.uidWithFirebase, owner);
    EXPECT_EQ(GameInfo::account.emailWithFirebase, "owner@example.com");
    EXPECT_EQ(shown, std::vector<std::string>{"account choice"});
    ASSERT_TRUE(GameInfo::isDifferentAccount);
    EXPECT_EQ(GameInfo::account.playerInfo.gold, 80) << "the owner's profile is in force";
    EXPECT_EQ(GameInfo::account.PlayerInfoInLocal->gold, 50) << "the device's copy is kept";
    // Any write still on its way has to arrive before the hosted side is read, or a wrong
    // overwrite would be missed and 80 seen too early.
    Flush();
    EXPECT_EQ(OpenAdmin()->GetValue("app/users/" + owner + "/gold"), 80);
    EXPECT_TRUE(TraceOf("save").empty()) << "nothing is saved before the player chooses";
}

TEST_F(LinkToOwnedAccountTest, TheSameProfileIsSavedUnderTheOwner) {
    SaveProfileWithGold(newcomer, 80);  // the same gold and upgrade levels
    trace.clear();
    EXPECT_EQ(Link(), STATUS::SUCCESS);
    // With 80 on both sides there is nothing to choose. The link therefore goes straight on to one
    // save, under the owner's uid and not the newcomer's.
    EXPECT_FALSE(GameInfo::isDifferentAccount);
    ASSERT_EQ(TraceOf("save").size(), 1u);
    EXPECT_EQ(TraceOf("save")[0]["uid"], owner);
    EXPECT_EQ(GameInfo::account.uid, owner);
    EXPECT_TRUE(Google().IsLogIn());
}

// Two data folders play as two devices of one player against the real game-backend: device A
// plays and links its Google account; device B, with a profile of its own, links the same
// account, is offered A's profile beside its own, and hears A's next save.
class TwoDevicesTest : public GamesServiceTest,
                       public ::testing::WithParamInterface<test_support::StoreKind> {
protected:
    // Prepares the folders and the server but does not connect the app to them; a test calls
    // UseDevice for that. Device A takes over the base fixture's data folder, while device B and
    // the server get temporary ones.
    void SetUp() override {
        GamesServiceTest::SetUp();
        deviceA = dataDir;
        std::string database;
        DATABASE_FOR(GetParam(), database);
        std::vector<std::string> extra{"--config-seed", ConfigSeed()};
        // The option is passed only when DATABASE_FOR has filled in a database for this kind of
        // store.
        if (!database.empty()) extra.insert(extra.end(), {"--database", database});
        // mkdtemp replaces the six X characters in the buffer itself, so pattern has to be a
        // writable string and holds the real folder name afterwards. It is filled anew for the
        // server's folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "device-b-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        deviceB = pattern;
        pattern = (std::filesystem::temp_directory_path() / "server-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        serverDir = pattern;
        // Port 0 lets the system pick a free port, so clients take the address from server->Url().
        server = std::make_unique<test_support::BackendProcess>(serverDir, "127.0.0.1:0", extra);
        // The key copied below comes from the server's folder, so the server has to be up first.
        ASSERT_TRUE(server->Started());
        // The sign-in provider's key is the server's: tokens made on either device verify there.
        for (const std::string& device : {deviceA, deviceB}) {
            // An existing folder is no error for create_directories, but copy_file throws when its
            // target exists. The key is therefore copied before UseDevice starts the app on either
            // folder.
            std::filesystem::create_directories(device + "/backend");
            std::filesystem::copy_file(serverDir + "/identity.key",
                                       device + "/backend/identity.key");
        }
    }
    void TearDown() override {
        // The second backend works on device A's folder, so it is released before that folder is
        // torn down. The test leaves dataDir at B, so it is set back to A for the base class; the
        // server stops only after the app that uses it.
        other.reset();
        dataDir = deviceA;
        GamesServiceTest::TearDown();
        server.reset();
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(deviceB, ec);
        std::filesystem::remove_all(serverDir, ec);
    }

    // The app starts on that device's data folder, with the server as its backend.
    void UseDevice(const std::string& dir) {
        // The order matters: the engine and the local storage are closed while dataDir still names
        // the old folder, and the backend options are in place before MakeEngine builds the next
        // engine.
        engine.reset();
        LocalDataStorage::Close();
        dataDir = dir;
        SetRunSettings(false);
        sdk::backend::BackendOptions options;
        options.dataDir = dir;
        options.serverUrl = server->Url();
        FirebaseManager::SetBackendOptions(options);
        // Both devices run in one process, so the state in memory is reset, or B would begin with
        // A's profile.
        ResetGameState();
        MakeEngine();
    }

    std::string deviceA, deviceB, serverDir;
    std::unique_ptr<test_support::BackendProcess> server;
    // A backend held beside the app's own; it plays device A still running while the app is on
    // device B.
    std::unique_ptr<sdk::backend::Backend> other;
};

TEST_P(TwoDevicesTest, DeviceBIsOfferedDeviceAsProfileAndHearsItsNextSave) {
    UseDevice(deviceA);
    const std::string owner = StartSignedIn();
    ASSERT_TRUE(LoadProfile(owner));
    GameInfo::account.set_level(4);  // three levels cleared
    SaveProfileWithGold(owner, 120);
    UseGoogleAccount("ann@example.com");
    ASSERT_EQ(Link(), STATUS::SUCCESS);
    EXPECT_EQ(GameInfo::account.uid, owner);
    EXPECT_EQ(GameInfo::account.email, "ann@example.com");

    UseDevice(deviceB);
    const std::string own = StartSignedIn();
    ASSERT_FALSE(own.empty());
    EXPECT_NE(own, owner);
    ASSERT_TRUE(LoadProfile(own));
    SaveProfileWithGold(own, 30);
    shown.clear();
    ASSERT_EQ(Link(), STATUS::SUCCESS);
    EXPECT_EQ(Auth().CurrentUser()->UserId(), owner);
    EXPECT_EQ(shown, std::vector<std::string>{"account choice"});
    ASSERT_TRUE(GameInfo::isDifferentAccount);
    EXPECT_EQ(GameInfo::account.playerInfo.gold, 120) << "A's profile is offered";
    EXPECT_EQ(GameInfo::account.playerInfo.level, 4);
    ASSERT_TRUE(GameInfo::account.PlayerInfoInLocal);
    EXPECT_EQ(GameInfo::account.PlayerInfoInLocal->gold, 30) << "beside B's own";

    // B listens to the player's profile; A, still running elsewhere, saves after a level.
    const std::string path = "app/users/" + owner;
    std::vector<nlohmann::json> heard;
    Db().ReadOn(path, [&](const std::string& json) {
        // With exceptions turned off, text that does not parse becomes a discarded value and does
        // not throw inside the callback.
        heard.push_back(nlohmann::json::parse(json, nullptr, false));
    });
    // The current value has to be in first: back() below needs an element, and the level change
    // must come after the listener is attached.
    ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }));
    // Built by hand because UseDevice would close B's engine and its listener with it. A's folder
    // still holds the owner's session, so the owner is signed in without a new request.
    sdk::backend::BackendOptions a;
    a.dataDir = deviceA;
    a.serverUrl = server->Url();
    a.reachable = true;
    other = sdk::backend::Backend::Create(a);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->GetAuth().CurrentUser()->UserId(), owner);
    // Only level is changed. Gold stays at 120, which the last check reads from the same notice.
    other->GetDatabase().GetReference(path).UpdateChildrenAsync({{"level", 5}});
    const bool seen = RunUntil(
        [&] {
            // The change comes by way of a separate server process, so each pass waits up to 20
            // milliseconds for it; frames alone could run out before it arrives.
            Firebase().GetApp()->WaitForServerChange(std::chrono::milliseconds(20));
            return heard.back().value("level", 0) == 5;
        },
        600);
    EXPECT_TRUE(seen) << heard.back().dump();
    EXPECT_EQ(heard.back().value("gold", 0), 120);
}

// A TEST_P runs only when its suite is instantiated; GetParam in SetUp gets its store kind from
// here.
INSTANTIATE_FOR_BOTH_STORES(TwoDevicesTest);

}  // namespace
}  // namespace online_test
