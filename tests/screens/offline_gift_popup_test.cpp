// The offline-earnings popup and the gift popup on the real screens, driven through the
// event-popup chain with taps; rewarded videos through a fake hook, gifts from the real
// game-service. Pictures of both are written next to the test binary (screenshots/screens/).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "StoredScreensTest.h"
#include "data/Account.h"
#include "data/LocalDataStorage.h"
#include "data/Settings.h"
#include "engine/assets/AssetStore.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/EncryptedPrefs.h"
#include "engine/ui/Text.h"
#include "flow/presentation/Effect.h"
#include "flow/presentation/FontManager.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "screens/UICoinCollect.h"
#include "screens/UICoinLife.h"
#include "screens/UIReward.h"
#include "screens/UIStaticText.h"
#include "services/GameServiceProcess.h"
#include "services/Http.h"
#include "services/HttpManager.h"
#include "services/InBox.h"
#include "services/InBoxManager.h"
#include "services/OfflineGetCoinManager.h"
#include "support/ScreenPicture.h"

namespace screens_test {
namespace {

using test_support::ScreenPicture;

// The one player every test here acts as. The same id goes into the account, the inbox requests
// and the "--user" argument of personal posts; if they differed, a personal gift would not show up
// in this player's inbox.
constexpr const char* kUid = "player-1";

// GoogleTest builds a new fixture for each test, so the counters below start at zero, while the
// account, the managers and the UI hooks are global. SetUp therefore gives the globals a known
// state, and loops inside a test reset whatever they compare.
class OfflineGiftPopupTest : public StoredScreensTest {
protected:
    void SetUp() override {
        StoredScreensTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function. Without this check the code
        // would go on to load screens on a half-built fixture.
        if (HasFatalFailure()) return;
        LoadAllScreens();
        ObjectPoolManager::Instance()->CreatePrefabsLoadAsync("Prefabs/Effects", "Particle_Coin",
                                                              2);
        // Loading the pool is asynchronous, so this gives it up to 20 settles. The tests that
        // count free coin bursts depend on the pool being filled before they start.
        for (int i = 0; i < 20 && !ObjectPoolManager::Instance()->CanPoolLoad("Particle_Coin"); ++i)
            Settle();
        ASSERT_TRUE(ObjectPoolManager::Instance()->CanPoolLoad("Particle_Coin"));

        GameInfo::account.uid = kUid;
        GameInfo::account.playerInfo.cannons = {1};
        // Three extra lives are the baseline for the gift tests: a gift of one life must end at 4.
        GameInfo::account.SetExtraLife(3);
        // With the minutes below, this makes offline earnings available. Tests ask GetOfflineGold
        // for the amount instead of repeating the calculation, so changing these inputs does not
        // break the expected sums, provided the result stays at 10 or more for the near-cap case.
        GameInfo::configInfo.balance.selectedConfig.offlineCoin = 2.5f;
        OfflineGetCoinManager::Instance()->totalMinutes = 600;
        UIHooks::playOneShot = [this](const std::string& name) { sounds.push_back(name); };
        // Offline earnings are reported as due at all times, so a test can open that popup at
        // will; the inbox hook below asks the real manager, so gifts open only when some were
        // fetched.
        UIHooks::canOfflineGetCoinPopupOpen = [] { return true; };
        UIHooks::canInBoxPopupOpen = [] { return InBoxManager::Instance()->CanPopupOpned(); };
        Platform::HttpManager::SetHttpClient(&Platform::Http::Instance());
        // Drops the lines recorded while the screens loaded, because tests compare exact numbers
        // of saves.
        trace.clear();
    }
    void TearDown() override {
        // The inbox singleton outlives the fixture, so the player id and database are taken out
        // before the base class tears down the rest.
        Platform::InBox::Instance().SetUserId("").SetDatabase(nullptr);
        StoredScreensTest::TearDown();
    }

    // The returned action captures this fixture and counts its runs. A count of 0 means the chain
    // stopped or is still waiting, 1 that it reached its end, and 2 would expose a completion that
    // ran twice.
    UIAction Finished() {
        return [this] { ++finished; };
    }
    int TraceCount(const std::string& kind) const {
        return static_cast<int>(std::count_if(
            trace.begin(), trace.end(), [&](const auto& line) { return line["kind"] == kind; }));
    }
    bool Sounded(const std::string& name) const {
        return std::find(sounds.begin(), sounds.end(), name) != sounds.end();
    }
    // Analytics events sent (dropped here for want of a backend, which the log says).
    int Sent(const std::string& event) const {
        // Matches the end of a log line, so any prefix the logger adds does not matter. For
        // "ads_end" the tail is 28 characters long.
        const std::string tail = "Dropped, no backend: " + event;
        return static_cast<int>(
            std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& l) {
                // The length test must come first: the sizes are unsigned, so for a shorter line
                // the subtraction would wrap round and compare would throw std::out_of_range.
                return l.second.size() >= tail.size() &&
                       l.second.compare(l.second.size() - tail.size(), tail.size(), tail) == 0;
            }));
    }
    // The profile as saved on the device.
    static std::optional<PlayerInfo> SavedProfile() {
        // Reads back from the encrypted store, not from GameInfo, so a change that was made in
        // memory but never saved is noticed. Nothing stored gives nullopt.
        if (!LocalDataStorage::HasPlayerData()) return std::nullopt;
        return PlayerInfo::FromJson(
            LocalDataStorage::EncryptedStore().GetString(LocalDataStorage::kPlayerDataKey));
    }
    static std::int64_t SavedGold() {
        std::optional<PlayerInfo> saved = SavedProfile();
        // Expected amounts here are never negative, so -1 makes a missing save fail the comparison
        // instead of passing for a balance of zero.
        return saved ? saved->gold : -1;
    }
    std::size_t FreeCoinBursts() {
        // Counts the bursts lying unused in the pool; one that is playing lowers the number by one
        // until it is returned.
        return ObjectPoolManager::Instance()->GetDeactiveObject("Particle_Coin").size();
    }

    // Runs frames until `done` holds, letting HTTP answers in flight arrive between frames.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        // The condition is asked before each frame, so one that already holds costs no frame at
        // all.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            // Frames are simulated and pass faster than a real request. Without waiting here, all
            // the frames could run out before the service had answered.
            engine::HttpClient::Instance().WaitIdle(std::chrono::seconds(5));
            engine::AssetStore::Instance().WaitIdle();
            engine->RunSimulatedFrame();
        }
        // Asked once more because the last frame may be the one that fulfilled the condition.
        return done();
    }

    // --- Offline earnings ---

    // The lobby's chain with only the offline earnings due; the popup's open clip ends.
    UICoinCollect* OpenCoinCollect() {
        manager->SearchingForEventPopupOpen(EventPopupType::OfflineGold, false, Finished());
        Seconds(0.5);
        // ASSERT needs a function returning void, so this one can only record the failure; a
        // caller that uses the pointer checks it for null itself.
        EXPECT_TRUE(manager->CoinCollect.IsShow());
        return manager->CoinCollect.GetComponent<UICoinCollect>();
    }
    // What the ad layer would do: reports `rewarded` when the test closes the video.
    void InstallVideo(bool loaded) {
        UIHooks::isRewardedVideoLoaded = [loaded] { return loaded; };
        // The callback is stored, not called, so the video stays open until the test decides how
        // it ends. That leaves room to press other buttons meanwhile.
        UIHooks::showRewardedVideo = [this](std::function<void(bool)> onClosed) {
            ++videosShown;
            closeVideo = std::move(onClosed);
        };
    }

    // --- Gifts ---

    // The inbox on the service for this player, fetched as the intro does.
    void FetchInbox(const servicestest::GameService& service) {
        // The address belongs to the service passed in. Tests that start a new service for each
        // case must come through here again, or requests would go to the previous one.
        const std::string base = service.Url();
        Platform::InBox::Instance()
            .SetUserId(kUid)
            .SetDatabase(nullptr)
            .SetAllUsersInBoxURL(base + "/api/v1/inbox/get-all-users-inbox")
            .SetAllUsersInBoxConsumeURL(base + "/api/v1/inbox/consume-all-users-post")
            .SetUserInBoxURL(base + "/api/v1/inbox/get-user-inbox")
            .SetUserInBoxConsumeURL(base + "/api/v1/inbox/consume-user-post");
        InBoxManager* inbox = InBoxManager::Instance();
        // Starts the fetch of both lists, the one for everyone and the one for this player. Each
        // has its own flag, and the wait below needs both before the counts can be relied on.
        inbox->Initialize();
        ASSERT_TRUE(
            RunUntil([inbox] { return inbox->isAllUserPostInBox && inbox->isUserPostInBox; }));
    }
    // The gift popup is open on a consumed post (or has closed by itself).
    bool RewardOpenedOrClosed() {
        // The popup counts as shown before its panel is switched on. Shown with the panel off is
        // therefore still waiting, and so is any state under the loading overlay; only an open
        // panel or a hidden popup, with the overlay gone, ends the wait.
        const bool opened = manager->Reward.IsShow() && On(manager->Reward, "Panel");
        return (opened || !manager->Reward.IsShow()) && !manager->Loading.IsShow();
    }
    // Then lets a cannon's model arrive and every clip end.
    void WaitForGift() {
        // On failure this leaves only the helper and the calling test carries on, so callers still
        // check IsShow themselves where the popup must be open.
        ASSERT_TRUE(RunUntil([this] { return RewardOpenedOrClosed(); }));
        for (int i = 0; i < 5; ++i) Settle();
        Seconds(1.0);
    }

    // Names in the order they were played, repeats included. Nothing empties the list between loop
    // rounds unless the test does.
    std::vector<std::string> sounds;
    int finished = 0;
    int videosShown = 0;
    // Kept after it has been called, which lets a test close the same video a second time.
    std::function<void(bool)> closeVideo;
};

// --- Offline earnings popup ---

TEST_F(OfflineGiftPopupTest, CollectPaysOnceSavesAndLetsTheChainGoOn) {
    struct Case {
        const char* button;
        bool videoLoaded;
        std::int64_t goldBefore;
        std::int64_t goldAfter;  // -1: before + the offline coins
    };
    // Ten below the cap, so offline earnings of 10 or more must end exactly at kMaxGold with the
    // excess dropped.
    const std::int64_t nearCap = Account::kMaxGold - 10;
    // The second row taps the double button's disabled form, which must act as a plain collect:
    // from 500 the player gets the offline coins once and no video is shown.
    for (const Case& c : {Case{"Panel/Button_Collect", true, 500, -1},
                          Case{"Panel/Button_DoubleDisable", false, 500, -1},
                          Case{"Panel/Button_Collect", false, nearCap, Account::kMaxGold}}) {
        SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.goldBefore));
        InstallVideo(c.videoLoaded);
        GameInfo::account.playerInfo.gold = c.goldBefore;
        finished = 0;
        sounds.clear();
        trace.clear();
        UICoinCollect* popup = OpenCoinCollect();
        ASSERT_NE(popup, nullptr);
        const std::int64_t offline = OfflineGetCoinManager::Instance()->GetOfflineGold();
        ASSERT_GT(offline, 0);
        EXPECT_EQ(TextOf(manager->CoinCollect, "Panel/Amount/Text_Gold"),
                  Kel_Utils::ExchangeNumberForCoins(static_cast<double>(offline)));
        // Exactly one of the two double buttons is visible, chosen by whether a video is loaded.
        EXPECT_EQ(On(manager->CoinCollect, "Panel/Button_Double"), c.videoLoaded);
        EXPECT_EQ(On(manager->CoinCollect, "Panel/Button_DoubleDisable"), !c.videoLoaded);
        ASSERT_EQ(manager->uiEntitiesForEsc.size(), 1u) << "on the back-key stack";
        // Taken after opening and before the tap, so the difference measured later comes from the
        // collect alone.
        const std::size_t freeBursts = FreeCoinBursts();

        Tap(Part(manager->CoinCollect, c.button));
        EXPECT_TRUE(manager->uiEntitiesForEsc.empty()) << "left the back-key stack";
        Seconds(1.0);
        // A negative goldAfter stands for an ordinary sum: with 500 before and, say, 150 offline
        // coins, 650 is expected. The near-cap row gives its result directly, as the sum would
        // exceed the limit.
        const std::int64_t expected = c.goldAfter < 0 ? c.goldBefore + offline : c.goldAfter;
        EXPECT_EQ(GameInfo::account.gold(), expected);
        EXPECT_EQ(SavedGold(), expected) << "the profile was saved with the coins";
        EXPECT_EQ(finished, 1) << "the completion ran and the chain went on to its end";
        EXPECT_FALSE(manager->CoinCollect.IsShow());
        EXPECT_TRUE(Sounded("off_coin"));
        EXPECT_EQ(FreeCoinBursts(), freeBursts - 1) << "the coin burst was taken from its pool";
        EXPECT_EQ(videosShown, 0);

        // Another tap on a closed popup pays nothing more.
        popup->OnButton_Collect(1);
        Seconds(1.0);
        EXPECT_EQ(GameInfo::account.gold(), expected);
        EXPECT_EQ(finished, 1);
        Seconds(3.0);  // the burst goes back to its pool
    }
    // The log is not cleared between rounds, so this is one event for each of the three cases; the
    // extra collect calls must have sent none.
    EXPECT_EQ(Sent("currency_inout"), 3);
}

TEST_F(OfflineGiftPopupTest, DoubleButtonPaysTwiceAfterTheRewardAndOnceWithout) {
    // The same steps run twice and differ only in what the video reports when it closes.
    for (bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "closed early");
        InstallVideo(true);
        GameInfo::account.playerInfo.gold = 1000;
        finished = 0;
        videosShown = 0;
        trace.clear();
        // Sent counts over the whole log, so events left from the first round would spoil the
        // exact counts of the second.
        log.lines.clear();
        OpenCoinCollect();
        const std::int64_t offline = OfflineGetCoinManager::Instance()->GetOfflineGold();

        Tap(Part(manager->CoinCollect, "Panel/Button_Double"));
        // Must stop the test on failure: if no video was shown, closeVideo would be empty in the
        // first round and calling it would throw.
        ASSERT_EQ(videosShown, 1);
        EXPECT_EQ(Sent("ads_imps"), 1);
        EXPECT_EQ(Sent("ads_start"), 1);
        // While the video plays, neither the back key nor the collect button does anything.
        Back();
        Tap(Part(manager->CoinCollect, "Panel/Button_Collect"));
        Seconds(1.0);
        EXPECT_TRUE(manager->CoinCollect.IsShow());
        EXPECT_EQ(GameInfo::account.gold(), 1000);
        EXPECT_EQ(finished, 0);

        closeVideo(rewarded);
        Seconds(1.0);
        // With 150 offline coins, for example, a rewarded video leads to 1300 and one closed early
        // to 1150. Closing early still pays the single amount.
        const std::int64_t expected = 1000 + (rewarded ? 2 : 1) * offline;
        EXPECT_EQ(GameInfo::account.gold(), expected);
        EXPECT_EQ(SavedGold(), expected);
        EXPECT_EQ(finished, 1) << "the chain goes on as after a plain collect";
        EXPECT_FALSE(manager->CoinCollect.IsShow());
        EXPECT_TRUE(manager->uiEntitiesForEsc.empty());
        EXPECT_EQ(Sent("ads_end"), rewarded ? 1 : 0);
        // The trace was cleared at the start of the round, so an unlock from the rewarded round
        // cannot be mistaken for one in the other.
        bool unlocked = false;
        for (const auto& line : trace)
            unlocked = unlocked ||
                       (line["kind"] == "achievement" && line["key"] == "local-achievement-15-1");
        EXPECT_EQ(unlocked, rewarded);

        // A late second close of the same video changes nothing.
        closeVideo(true);
        Seconds(1.0);
        EXPECT_EQ(GameInfo::account.gold(), expected);
        EXPECT_EQ(finished, 1);
    }
}

TEST_F(OfflineGiftPopupTest, BackKeyBeforeAButtonClosesWithoutPayingOrContinuing) {
    GameInfo::account.playerInfo.gold = 700;
    OpenCoinCollect();
    Back();
    Seconds(1.0);
    EXPECT_FALSE(manager->CoinCollect.IsShow());
    EXPECT_FALSE(manager->Close.IsShow()) << "the key closed the popup, not offered to quit";
    EXPECT_EQ(GameInfo::account.gold(), 700);
    // Closing with the back key still saves the profile once, with the gold unchanged; the next
    // line reads that save.
    EXPECT_EQ(TraceCount("save"), 1);
    EXPECT_EQ(SavedGold(), 700);
    EXPECT_EQ(finished, 0) << "no completion: the chain ends here";
    EXPECT_FALSE(Sounded("off_coin"));
    EXPECT_EQ(Sent("currency_inout"), 0);
}

// --- Gift popup ---

TEST_F(OfflineGiftPopupTest, EachKindOfGift) {
    // One row is one post: who it is addressed to, its items as raw JSON, what the popup must
    // show, and what the player must have gained afterwards.
    struct Case {
        const char* name;
        bool forAll;
        const char* items;
        bool staysOpen;          // false: the popup closes by itself
        const char* coinsShown;  // "" for no coin slot
        const char* livesShown;  // "" for no extra-life slot
        std::int64_t goldGained;
        int livesGained;
        // The complete list expected afterwards, not just the additions. Each row starts from {1},
        // so more than one entry means that a cannon was granted; the checks below rely on this.
        std::vector<int> cannons;
    };
    // The two rows with an unknown kind before coins have identical items. Both pay the 30 coins,
    // but the popup closes by itself for a personal post and stays open for one sent to everyone.
    // Cannons that are owned or have no row grant nothing and close the popup too.
    const std::vector<Case> cases = {
        {"coins",
         false,
         R"([{"type":"coin","val":"","amount":100}])",
         true,
         "+100",
         "",
         100,
         0,
         {1}},
        {"lives", true, R"([{"type":"extralife","val":"","amount":2}])", true, "", "+2", 0, 2, {1}},
        {"a new cannon", false, R"([{"type":"cannon","val":"3"}])", true, "", "", 0, 0, {1, 3}},
        {"an owned cannon", false, R"([{"type":"cannon","val":"1"}])", false, "", "", 0, 0, {1}},
        {"a cash cannon (everyone owns)",
         false,
         R"([{"type":"cannon","val":"11"}])",
         false,
         "",
         "",
         0,
         0,
         {1}},
        {"a cannon without a row",
         true,
         R"([{"type":"cannon","val":"99"}])",
         false,
         "",
         "",
         0,
         0,
         {1}},
        {"an unknown kind, then coins, for the player",
         false,
         R"([{"type":"upgrade","val":"1"},{"type":"coin","val":"","amount":30}])",
         false,
         "+30",
         "",
         30,
         0,
         {1}},
        {"an unknown kind, then coins, for everyone",
         true,
         R"([{"type":"upgrade","val":"1"},{"type":"coin","val":"","amount":30}])",
         true,
         "+30",
         "",
         30,
         0,
         {1}},
        {"coins and lives, each with its amount; two coin items show their sum",
         false,
         R"([{"type":"coin","val":"","amount":500},{"type":"extralife","val":"","amount":2},)"
         R"({"type":"coin","val":"","amount":20}])",
         true,
         "+520",
         "+2",
         520,
         2,
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gains go to the global account and would carry over into the next row, so gold, lives
        // and cannons all return to the baseline the sums below start from.
        GameInfo::account.playerInfo.gold = 50;
        GameInfo::account.SetExtraLife(3);
        GameInfo::account.playerInfo.cannons = {1};
        finished = 0;
        trace.clear();
        // A new service for each row holds only that row's post, so the count of one below cannot
        // include leftovers.
        servicestest::GameService service;
        ASSERT_GT(service.Port(), 0);
        // Stored as given: the operator command refuses a cannon without a row or an upgrade it
        // doesn't know, but an earlier version's posts may still carry them.
        ASSERT_FALSE(service
                         .AddStoredPost(c.forAll ? std::vector<std::string>{"--all"}
                                                 : std::vector<std::string>{"--user", kUid},
                                        "Gift", c.items)
                         .empty());
        FetchInbox(service);
        InBoxManager* inbox = InBoxManager::Instance();
        // The counters are added up because the post lands in either list, depending on the row.
        ASSERT_EQ(inbox->allUserRewardCount + inbox->userRewardCount, 1);

        manager->SearchingForEventPopupOpen(EventPopupType::Reward, false, Finished());
        EXPECT_TRUE(manager->Loading.IsShow()) << "the overlay covers the wait for the service";
        EXPECT_TRUE(Sounded("popup"));
        WaitForGift();

        // For rows where the popup closes by itself there is nothing to tap; they go straight to
        // the shared checks below, where the chain must have ended without the player.
        if (c.staysOpen) {
            ASSERT_TRUE(manager->Reward.IsShow());
            const std::string coins = c.coinsShown, lives = c.livesShown;
            ASSERT_EQ(On(manager->Reward, "Panel/Items/Coin"), !coins.empty());
            ASSERT_EQ(On(manager->Reward, "Panel/Items/ExtraLife"), !lives.empty());
            if (!coins.empty()) {
                EXPECT_EQ(TextOf(manager->Reward, "Panel/Items/Coin/Text_Amount"), coins);
            }
            if (!lives.empty()) {
                EXPECT_EQ(TextOf(manager->Reward, "Panel/Items/ExtraLife/Text_Amount"), lives);
            }
            // One slot stands in the middle of the row; two side by side, apart.
            const float coinX = Part(manager->Reward, "Panel/Items/Coin")->transform().position().x;
            const float lifeX =
                Part(manager->Reward, "Panel/Items/ExtraLife")->transform().position().x;
            const float rowX = Part(manager->Reward, "Panel/Items")->transform().position().x;
            if (!coins.empty() && !lives.empty()) {
                EXPECT_LT(coinX, rowX);
                EXPECT_GT(lifeX, rowX);
            } else {
                // A cannon row shows neither slot. The coin text is then empty, so the hidden
                // extra-life slot is the one compared, and it too must stand in the middle.
                EXPECT_FLOAT_EQ(coins.empty() ? lifeX : coinX, rowX);
            }
            auto* popup = manager->Reward.GetComponent<UIReward>();
            const bool cannon = c.cannons.size() > 1;
            ASSERT_EQ(static_cast<bool>(popup->_currentCannonObject), cannon);
            if (cannon) {
                EXPECT_EQ(popup->_currentCannonObject->parent(),
                          Part(manager->Reward, "Panel/CannonPos"));
                // Text 203 goes with cannon 3, just as 205 goes with cannon 5 in the picture test.
                // Another row with a new cannon would need its own text number here.
                EXPECT_EQ(TextOf(manager->Reward, "Panel/Text_Name"), English(203));
            }
            EXPECT_EQ(finished, 0) << "the chain waits for the player";
            Tap(Part(manager->Reward, "Panel/Button_Get"));
            Seconds(1.0);
            EXPECT_FALSE(popup->_currentCannonObject) << "the model goes with the popup";
        }
        EXPECT_FALSE(manager->Reward.IsShow());
        EXPECT_EQ(finished, 1) << "no gift left: the chain went on to its end";
        EXPECT_EQ(inbox->allUserRewardCount + inbox->userRewardCount, 0);
        EXPECT_FALSE(inbox->CanPopupOpned());
        EXPECT_EQ(GameInfo::account.gold(), 50 + c.goldGained);
        EXPECT_EQ(GameInfo::account.GetExtraLife(), 3 + c.livesGained);
        EXPECT_EQ(GameInfo::account.playerInfo.cannons, c.cannons);
        // Decides whether a save is expected. An owned cannon gives 0 coins, 0 lives and a list of
        // one, so the profile must not have been written at all.
        const bool granted = c.goldGained || c.livesGained || c.cannons.size() > 1;
        EXPECT_EQ(TraceCount("save") > 0, granted);
        if (granted) {
            // Memory was checked above; this checks that the stored profile holds the whole gift,
            // not only the part that changed first.
            std::optional<PlayerInfo> saved = SavedProfile();
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->gold, 50 + c.goldGained);
            EXPECT_EQ(saved->extraLife, 3 + c.livesGained);
            EXPECT_EQ(saved->cannons, c.cannons);
        }
    }
}

// Three posts and one completion: the action passed in at the start may run only after the last
// gift has been taken, not after each one.
TEST_F(OfflineGiftPopupTest, ChainShowsOneGiftAfterAnotherUntilTheInboxIsEmpty) {
    servicestest::GameService service;
    ASSERT_GT(service.Port(), 0);
    service.AddPost({"--all"}, "Campaign", R"([{"type":"coin","val":"","amount":10}])");
    service.AddPost({"--all"}, "Campaign 2", R"([{"type":"coin","val":"","amount":20}])");
    service.AddPost({"--user", kUid}, "Sorry", R"([{"type":"extralife","val":"","amount":1}])");
    FetchInbox(service);
    InBoxManager* inbox = InBoxManager::Instance();
    ASSERT_EQ(inbox->allUserRewardCount, 2);
    ASSERT_EQ(inbox->userRewardCount, 1);
    GameInfo::account.playerInfo.gold = 0;

    manager->SearchingForEventPopupOpen(EventPopupType::Reward, false, Finished());
    std::vector<std::string> shown;
    for (int gift = 0; gift < 3; ++gift) {
        WaitForGift();
        ASSERT_TRUE(manager->Reward.IsShow()) << "gift " << gift;
        // Each post here holds one kind of item, so the slot that is on tells which amount to
        // read.
        const bool coins = On(manager->Reward, "Panel/Items/Coin");
        shown.push_back(TextOf(manager->Reward, coins ? "Panel/Items/Coin/Text_Amount"
                                                      : "Panel/Items/ExtraLife/Text_Amount"));
        // Compared before any further time passes, so a gift has to leave the count by the time
        // the tap returns and not only when the next one opens.
        const int waiting = inbox->allUserRewardCount + inbox->userRewardCount;
        Tap(Part(manager->Reward, "Panel/Button_Get"));
        EXPECT_EQ(inbox->allUserRewardCount + inbox->userRewardCount, waiting - 1);
        Seconds(1.0);
    }
    // With the inbox empty this returns through the closed-popup condition, after giving a wrongly
    // opened fourth gift time to appear.
    WaitForGift();
    EXPECT_FALSE(manager->Reward.IsShow());
    EXPECT_EQ(finished, 1);
    // Everyone's gifts first, the last one first; then the player's own.
    EXPECT_EQ(shown, (std::vector<std::string>{"+20", "+10", "+1"}));
    // 20 and 10 coins from a start of 0; the lives go from 3 to 4.
    EXPECT_EQ(GameInfo::account.gold(), 30);
    EXPECT_EQ(GameInfo::account.GetExtraLife(), 4);
    // Both flags fall once the lists are used up. The wait after the new fetch relies on that,
    // since flags still set would end it before any answer came.
    EXPECT_FALSE(inbox->isAllUserPostInBox);
    EXPECT_FALSE(inbox->isUserPostInBox);

    // Each post was consumed on the service: a new fetch finds none.
    inbox->Initialize();
    ASSERT_TRUE(RunUntil([inbox] { return inbox->isAllUserPostInBox && inbox->isUserPostInBox; }));
    EXPECT_EQ(inbox->allUserRewardCount + inbox->userRewardCount, 0);
}

TEST_F(OfflineGiftPopupTest, GiftThatCannotBeTakenLeavesNoOverlayAndGrantsNothing) {
    servicestest::GameService service;
    ASSERT_GT(service.Port(), 0);
    const std::string postId =
        service.AddPost({"--user", kUid}, "Gift", R"([{"type":"coin","val":"","amount":100}])");
    FetchInbox(service);
    GameInfo::account.playerInfo.gold = 5;
    // Consumed elsewhere (another device) after this one fetched it: the service says no.
    std::optional<bool> consumed;
    // Goes straight to InBox and past InBoxManager, whose counters still promise a gift that the
    // service no longer has.
    Platform::InBox::Instance().ConsumeUserPostAsync(kUid, postId, [&](bool ok) { consumed = ok; });
    ASSERT_TRUE(RunUntil([&] { return consumed.has_value(); }));
    ASSERT_TRUE(*consumed);

    manager->SearchingForEventPopupOpen(EventPopupType::Reward, false, Finished());
    ASSERT_TRUE(RunUntil([this] { return !manager->Loading.IsShow(); }));
    Seconds(0.5);
    EXPECT_FALSE(manager->Reward.IsShow());
    EXPECT_EQ(GameInfo::account.gold(), 5);
    EXPECT_EQ(TraceCount("save"), 0);
    EXPECT_EQ(finished, 0) << "the chain stops rather than asking again and again";

    // A count without any fetched list gives up at once the same way.
    InBoxManager::Instance()->allUserRewardCount = 3;
    manager->Reward.Show(Finished());
    EXPECT_FALSE(manager->Loading.IsShow());
    EXPECT_FALSE(manager->Reward.IsShow());
}

// --- Pictures ---

class OfflineGiftScreenshotTest : public OfflineGiftPopupTest {
protected:
    void SetUp() override {
        OfflineGiftPopupTest::SetUp();
        if (HasFatalFailure()) return;
        // The lobby's play field behind the interface.
        picture.Build(*engine, "screens");
        // Build can fail fatally as well, and the screens should not be shown over a picture that
        // was never set up.
        if (HasFatalFailure()) return;
        // Set before the coin display is shown and refreshed, so the pictures show this balance.
        GameInfo::SetGold(1250);
        manager->Title.Show();
        manager->Menu.Show();
        manager->CoinLife.Show();
        auto* coinLife = manager->CoinLife.GetComponent<UICoinLife>();
        coinLife->RefreshForCoinWithLinkedAccount();
        coinLife->RefreshForExtraLife();
    }
    void TearDown() override {
        // The picture was built on the engine, so it is released before the base class tears that
        // down.
        picture.Release();
        OfflineGiftPopupTest::TearDown();
    }
    // The colour drawn at (dx, dy) from the centre of a part (pixels, y up).
    SDL_Color AtCentreOf(UIEntity& entity, const std::string& path, int dx = 0, int dy = 0) {
        const engine::Vector2 centre =
            ScreenPicture::Centre(ScreenPicture::RectOf(Part(entity, path)));
        // The centre is cut to whole pixels before the offset is added: a centre at 100.7 with dx
        // 54 reads column 154.
        return picture.At(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy);
    }

    ScreenPicture picture;
};

TEST_F(OfflineGiftScreenshotTest, OfflineEarningsWithAndWithoutAVideo) {
    InstallVideo(true);
    OpenCoinCollect();
    picture.Shoot("coin_collect");
    // Below the label, on the button's face.
    const SDL_Color doubled = AtCentreOf(manager->CoinCollect, "Panel/Button_Double", 54, -45);
    EXPECT_GT(doubled.r, doubled.b) << "the orange double button";

    // Hides the popup without collecting, so the same earnings can be opened again with no video
    // loaded.
    manager->CoinCollect.gameObject()->SetActive(false);
    InstallVideo(false);
    OpenCoinCollect();
    picture.Shoot("coin_collect_no_video");
    const SDL_Color disabled =
        AtCentreOf(manager->CoinCollect, "Panel/Button_DoubleDisable", 54, -45);
    // Grey has nearly equal channels, so red and blue may differ by less than 40 either way; 150
    // against 130 passes. The orange button is told by red exceeding blue.
    EXPECT_LT(std::abs(disabled.r - disabled.b), 40) << "the grey stand-in";
}

TEST_F(OfflineGiftScreenshotTest, GiftsOfCoinsAndOfACannon) {
    servicestest::GameService service;
    ASSERT_GT(service.Port(), 0);
    // Added first but shown second, because the newest post opens first. That is why the coins
    // picture comes before the cannon picture.
    service.AddPost({"--user", kUid}, "Cannon", R"([{"type":"cannon","val":"5"}])");
    service.AddPost({"--user", kUid}, "Coins and lives",
                    R"([{"type":"coin","val":"","amount":100000},)"
                    R"({"type":"extralife","val":"","amount":2}])");
    FetchInbox(service);
    manager->SearchingForEventPopupOpen(EventPopupType::Reward, false, Finished());
    WaitForGift();
    picture.Shoot("reward_coins");
    EXPECT_EQ(TextOf(manager->Reward, "Panel/Items/Coin/Text_Amount"), "+100000");
    EXPECT_EQ(TextOf(manager->Reward, "Panel/Items/ExtraLife/Text_Amount"), "+2");
    // A six-digit amount is wide enough to test whether the text still fits its slot on a single
    // line.
    ScreenPicture::ExpectOneLineInBox(Part(manager->Reward, "Panel/Items/Coin/Text_Amount"));
    // The coin icon drawn left of the middle, the heart right of it.
    const SDL_Color coin = AtCentreOf(manager->Reward, "Panel/Items/Coin/Icon");
    const SDL_Color heart = AtCentreOf(manager->Reward, "Panel/Items/ExtraLife/Icon");
    // Yellow has far more green than blue, and the red heart more red than green. Comparing
    // channels tolerates small differences in shading that an exact colour would not.
    EXPECT_GT(coin.g, coin.b) << "the yellow coin";
    EXPECT_GT(heart.r, heart.g) << "the red heart";
    Tap(Part(manager->Reward, "Panel/Button_Get"));
    Seconds(1.0);
    // Taking the first gift makes the chain ask for the next one, which needs another request to
    // the service and a cannon model to load.
    WaitForGift();
    ASSERT_TRUE(manager->Reward.IsShow());
    picture.Shoot("reward_cannon");
    EXPECT_EQ(TextOf(manager->Reward, "Panel/Text_Name"), English(205));
}

TEST_F(OfflineGiftScreenshotTest, TheHeaderStaysOnOneLineInEveryScript) {
    servicestest::GameService service;
    ASSERT_GT(service.Port(), 0);
    service.AddPost({"--user", kUid}, "Coins", R"([{"type":"coin","val":"","amount":100}])");
    FetchInbox(service);
    manager->SearchingForEventPopupOpen(EventPopupType::Reward, false, Finished());
    WaitForGift();
    ASSERT_TRUE(manager->Reward.IsShow());
    // Japanese puts its closing mark on a line of its own under a wrapped header.
    auto* header = Part(manager->Reward, "Panel/Header")->GetComponent<UIStaticText>();
    ASSERT_NE(header, nullptr);
    FontManager* fonts = FontManager::Instance();
    header->RegisterComponent();  // the screens woke before the font manager existed
    // The language is a global setting, so it is kept here and put back for the tests that follow.
    const int before = OptionInfo::Language;
    for (int language : {10, 22, 23, 40, 36, 1, 30, 15, 39}) {
        OptionInfo::Language = language;
        // Setting the language alone does not change the header; this call passes the matching
        // font on to registered components, and it must come before the picture and the
        // measurement.
        fonts->ChangeFonts();
        picture.Shoot("reward_header_" + std::to_string(language));
        SCOPED_TRACE(language);
        ScreenPicture::ExpectOneLineInBox(Part(manager->Reward, "Panel/Header"));
    }
    OptionInfo::Language = before;
    // Runs while the header is still registered, so the header also gets its earlier font back.
    fonts->ChangeFonts();
    // The font manager outlives this screen, so the header registered by hand above is taken out
    // again before the screen goes away.
    fonts->RemoveFontComponent(header);
}

}  // namespace
}  // namespace screens_test
