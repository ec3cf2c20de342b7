// The continue offer on its real template, answered with taps and the back key: which buttons
// it offers, the video countdown, spending a life, a rewarded video (through a stand-in video)
// with and without its reward, declining, the guard against a second answer, and a picture over
// the play field (screenshots/screens/continue_offer.png). The scene flow is the real manager
// with inert states, so only the screen's own transition shows.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OverlaysFixture.h"
#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "battle/BattleComponents.h"
#include "battle/BattleInfo.h"
#include "battle/Coin.h"
#include "battle/CoinSpawnManager.h"
#include "engine/RunSettings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/ScenePlayStateIntro.h"
#include "flow/ScenePlayStateManager.h"
#include "framework/ObjectPoolManager.h"
#include "framework/ResourcesLoader.h"
#include "screens/UIAskExtraLife.h"
#include "screens/UICoinLife.h"
#include "services/FirebaseManager.h"
#include "support/AnalyticsBackend.h"
#include "support/FakeRewardedVideo.h"
#include "support/ScreenPicture.h"

namespace screens_test {
namespace {

namespace fs = std::filesystem;
using test_support::ScreenPicture;

constexpr const char* kUid = "continue-test-uid";
// There are two buttons for using a life: this one stands beside the video button, and the centred
// one takes over when no video is loaded. They are not offered together.
constexpr const char* kUse = "Panel/Button_UseExtraLife";
constexpr const char* kUseCenter = "Panel/Button_UseExtraLife_Center";
constexpr const char* kWatch = "Panel/Button_WatchADS";
constexpr const char* kRetry = "Panel/Button_Retry";

// Each test starts with a failed battle, two lives and the offer still closed. What happened is
// read from the trace, the battle record and the declines counter; loops over several cases must
// put back whatever the previous answer changed.
class ContinueOfferTest : public overlays_test::OverlaysTest {
protected:
    void SetUp() override {
        OverlaysTest::SetUp();
        if (HasFatalFailure()) return;
        // Run settings are global; they are kept here and restored in TearDown because the offline
        // test changes them.
        savedRun = engine::RunSettings::Current();
        // Stacked as the intro loads them: the blur under the result popups.
        for (UIEntity* screen : ScenePlayStateIntro::ScreensToLoad(*manager, true))
            if (engine::GameObject* object = screen->gameObject())
                object->transform().SetAsLastSibling();
        // The analytics backend writes every event with its parameters to the trace.
        backend.Start("continue", [this] { Settle(); });
        if (HasFatalFailure()) return;

        // The real scene flow, its states made inert: the play flow is not under test here.
        flow = ScenePlayStateManager::Instance();
        // Taken by reference, so each state is replaced in place under its own key and the manager
        // still finds one for every value.
        for (auto& [value, state] : flow->_stateManager->stateDictionary)
            state = std::make_shared<FSMBase>();
        // Only after the states are inert, or entering the failure state would run the real one.
        flow->SetState(ScenePlayState::ScenePlayStateFail);
        UIHooks::currentScenePlayState = [this] { return flow->GetScenePlayState(); };

        video.Install();
        // A continue is recorded on this object, so it must be new for each outcome that is
        // checked.
        GameInfo::battleInfo = std::make_shared<BattleInfo>();
        GameInfo::account.uid = kUid;
        // Two lives, so that after spending one the count is 1: neither unchanged nor empty.
        GameInfo::account.SetExtraLife(2);
        // These two indexes come back in the play_start event as "cannon3" and "skin4"; they
        // differ so that a swap would show.
        GameInfo::account.playerInfo.characterIndex = 3;
        GameInfo::account.playerInfo.backgroundIndex = 4;
        // What the failure state shows: the play field under the blur, the bars still up.
        manager->CoinLife.Show();
        manager->Blur.Show();
        // Drops what the setup wrote, including the change to the failure state, so the counts
        // begin at the offer.
        trace.clear();
    }
    void TearDown() override {
        OverlaysTest::TearDown();
        GameInfo::battleInfo.reset();
        backend.Stop();
        engine::RunSettings::Set(savedRun);
    }

    UIAskExtraLife* offer() { return manager->AskExtraLife.GetComponent<UIAskExtraLife>(); }
    // Shown as the failure state shows it; the opening clip ends.
    void Open() {
        // Shows the offer with a completion that only counts, so a second run of it is noticed.
        // The half second below is part of every timing in the tests: after Open() the offer is
        // already 0.5 s old.
        manager->AskExtraLife.Show([this] { ++declines; });
        Seconds(0.5);
    }
    void Press(const char* path) { Tap(Part(manager->AskExtraLife, path)); }
    bool Offered(const char* path) { return On(manager->AskExtraLife, path); }
    std::string CountOn(const char* path) {
        engine::GameObject* text = Part(manager->AskExtraLife, std::string(path) + "/Text_Count");
        // An absent text gives a string no count can equal, so the comparison fails with a
        // readable message instead of a null access.
        return text ? text->GetComponent<engine::Text>()->text : "<missing>";
    }

    // Counts entries into the retry state in the trace, not the state the flow is in now, so
    // continuing twice would give 2.
    int Continues() const {
        return static_cast<int>(std::count_if(trace.begin(), trace.end(), [](const auto& line) {
            return line["kind"] == "state" && line["state"] == "ScenePlayStateRetry";
        }));
    }
    // The parameters of each event with this name, in the order sent; an empty result means it was
    // not sent.
    std::vector<nlohmann::ordered_json> Events(const std::string& name) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : trace)
            if (line["kind"] == "analytics" && line["name"] == name) out.push_back(line["params"]);
        return out;
    }
    bool OnEscStack() const {
        const auto& stack = manager->uiEntitiesForEsc;
        return std::any_of(stack.begin(), stack.end(), [this](const auto& entry) {
            return entry.Get() == manager->AskExtraLife.uiBase.Get();
        });
    }
    // A continue took place: recorded on the battle, the flow in retry, the offer and the blur
    // gone at once, no decline.
    void ExpectContinued(int startType) {
        // startType is 1 after a rewarded video and 2 after a spent life. Nothing here waits, so
        // all of it must already hold when the helper is called; after video.Close(true) that
        // means within the call.
        const BattleInfo& battle = BattleInfo::Current();
        EXPECT_EQ(Continues(), 1);
        EXPECT_EQ(flow->GetScenePlayState(), ScenePlayState::ScenePlayStateRetry);
        EXPECT_TRUE(battle.IsUseRetry);
        EXPECT_EQ(battle.gameStartType, startType);
        EXPECT_FALSE(manager->AskExtraLife.IsShow());
        EXPECT_FALSE(manager->Blur.IsShow());
        EXPECT_FALSE(OnEscStack());
        EXPECT_EQ(declines, 0);
        EXPECT_TRUE(Events("play_start").empty()) << "the retry state sends the continue's start";
    }
    // The player declined: the completion once, after the closing clips, the battle untouched.
    void ExpectDeclined() {
        EXPECT_EQ(declines, 1);
        EXPECT_EQ(Continues(), 0);
        EXPECT_FALSE(BattleInfo::Current().IsUseRetry);
        EXPECT_FALSE(manager->AskExtraLife.IsShow());
        // Unlike a continue, which removes the blur together with the offer, declining leaves it
        // up.
        EXPECT_TRUE(manager->Blur.IsShow()) << "the score board comes over the same blur";
        EXPECT_FALSE(OnEscStack());
    }

    // A coin thrown before the hit and halted by it, as the coin spawner holds it.
    Coin* HaltedCoin() {
        RegisterBattleComponents();
        ObjectPoolManager& pools = *ObjectPoolManager::Instance();
        // The prefab is loaded only if its pool is not there yet. Loading is asynchronous, so
        // frames are run until it is done, 20 at most, so a load that never finishes cannot hang
        // the test.
        if (!pools.CanPoolLoad("Coin_1")) {
            pools.CreatePrefabsLoadAsync("Prefabs/Coins", "Coin_1", 1);
            for (int i = 0; i < 20 && !ResourcesLoader::Instance()->isDone(); ++i) Settle();
        }
        Coin* coin = pools.Pop<Coin>("Coin_1");
        // A fatal assertion needs a void function, so this reports the failure and returns null;
        // the callers stop on that with ASSERT_NE.
        EXPECT_NE(coin, nullptr);
        if (!coin) return nullptr;
        CoinSpawnManager* spawner = CoinSpawnManager::Instance();
        // The list is emptied first, so this coin is the only one the spawner holds when the game
        // resumes.
        spawner->coins.clear();
        spawner->coins.emplace_back(coin);
        coin->SetState(CoinState::CoinStop);
        return coin;
    }

    ScenePlayStateManager* flow = nullptr;
    test_support::FakeRewardedVideo video;
    // Completions run since the last reset. Loops set it to 0 for each case, as ExpectDeclined()
    // wants exactly 1.
    int declines = 0;
    engine::RunSettings savedRun;
    test_support::AnalyticsBackend backend;
};

TEST_F(ContinueOfferTest, OffersTheButtonsThatCanBeUsed) {
    struct Case {
        bool videoLoaded;
        int lives;
        bool watch, use, useCenter;
    };
    // The video button depends on the loaded video alone. A life button needs at least one life:
    // beside the video if there is one, in the centre if not.
    const Case cases[] = {
        {true, 2, true, true, false},
        {false, 2, false, false, true},
        {true, 0, true, false, false},
        {false, 0, false, false, false},  // only the decline button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "video " << c.videoLoaded << ", lives " << c.lives);
        video.loaded = c.videoLoaded;
        GameInfo::account.SetExtraLife(c.lives);
        sounds.clear();
        Open();
        EXPECT_EQ(Offered(kWatch), c.watch);
        EXPECT_EQ(Offered(kUse), c.use);
        EXPECT_EQ(Offered(kUseCenter), c.useCenter);
        EXPECT_TRUE(Offered(kRetry));
        if (c.use) {
            EXPECT_EQ(CountOn(kUse), "x2");
        }
        if (c.useCenter) {
            EXPECT_EQ(CountOn(kUseCenter), "x2");
        }
        EXPECT_TRUE(OnEscStack());
        // The complete list is compared: opening plays one sound, whichever buttons are on offer.
        EXPECT_EQ(sounds, std::vector<std::string>{"move"});
        // Closed with its button, so the next case opens a fresh offer.
        Press(kRetry);
        Seconds(1.0);
        // Fatal, because going on with the offer still open would spoil every case after it.
        ASSERT_FALSE(manager->AskExtraLife.IsShow());
    }
}

TEST_F(ContinueOfferTest, TheVideoIsOfferedForSixSeconds) {
    Open();
    auto* gauge =
        Part(manager->AskExtraLife, std::string(kWatch) + "/Gauge")->GetComponent<engine::Image>();
    Seconds(2.5);  // 3 s since opening
    // Half of the six seconds has gone: 0.5 s in Open() and 2.5 s here make 3, and 1 - 3/6 is 0.5.
    // The tolerance of 0.02 is 0.12 s of the countdown.
    EXPECT_NEAR(gauge->fillAmount, 0.5f, 0.02f);
    EXPECT_TRUE(Offered(kWatch));
    // Brings the age to about 5.9 s, just inside the limit; the next wait takes it to about 6.5 s,
    // past the end.
    Seconds(2.9);
    EXPECT_TRUE(Offered(kWatch)) << "still offered just before 6 s";
    Seconds(0.6);  // the countdown ends and the pass clip plays
    EXPECT_FLOAT_EQ(gauge->fillAmount, 0.0f);
    EXPECT_FALSE(Offered(kWatch));
    EXPECT_TRUE(Offered(kUse)) << "the life stays on offer";
    EXPECT_TRUE(manager->AskExtraLife.IsShow());

    // The life can still be used after the video has gone.
    Press(kUse);
    Seconds(0.5);
    ExpectContinued(2);
    EXPECT_EQ(GameInfo::account.GetExtraLife(), 1);
}

TEST_F(ContinueOfferTest, UsingALifeContinuesAtOnce) {
    for (bool withVideo : {true, false}) {
        SCOPED_TRACE(withVideo ? "side button" : "centred button");
        video.loaded = withVideo;
        GameInfo::account.SetExtraLife(2);
        // The round before ended in a continue: its battle is marked as retried, the flow is in
        // retry and the blur is hidden. All three are put back, or ExpectContinued() could pass on
        // old results.
        GameInfo::battleInfo = std::make_shared<BattleInfo>();
        flow->SetState(ScenePlayState::ScenePlayStateFail);
        manager->Blur.Show();
        Coin* coin = HaltedCoin();
        ASSERT_NE(coin, nullptr);
        // After the state change above, so that only what the offer itself causes is counted.
        trace.clear();
        Open();
        Press(withVideo ? kUse : kUseCenter);
        Seconds(0.5);
        ExpectContinued(2);
        EXPECT_EQ(coin->GetCurrentState(), StateValue(CoinState::CoinMove)) << "resumed";
        EXPECT_EQ(GameInfo::account.GetExtraLife(), 1);
        EXPECT_EQ(manager->CoinLife.gameObject()
                      ->Find("ExtraLife/Text")
                      ->GetComponent<engine::Text>()
                      ->text,
                  "1");
        // One life spent is one event: cur_item is what is left, 2 - 1 = 1, and delta_item is the
        // amount used, sent as a positive 1 with the direction in trans_type.
        const auto items = Events("item_inout");
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]["user_id"], kUid);
        EXPECT_EQ(items[0]["item_type"], "extra_life");
        EXPECT_EQ(items[0]["item_sub_type"], "");
        EXPECT_EQ(items[0]["trans_type"], "use");
        EXPECT_EQ(items[0]["log_type"], "extra_life");
        EXPECT_EQ(items[0]["cur_item"], 1);
        EXPECT_EQ(items[0]["delta_item"], 1);
        EXPECT_EQ(items[0]["rand"], "n");
        EXPECT_EQ(video.shows, 0);
        // Longer than the second in which a declined offer runs its completion, so a late decline
        // would show up here.
        Seconds(2.0);
        EXPECT_EQ(declines, 0) << "nothing of the offer runs after it has closed";
    }
}

TEST_F(ContinueOfferTest, ARewardedVideoContinuesWithoutSpendingALife) {
    Coin* coin = HaltedCoin();
    ASSERT_NE(coin, nullptr);
    Open();
    Press(kWatch);
    Seconds(0.5);
    ASSERT_EQ(video.shows, 1);
    EXPECT_TRUE(manager->AskExtraLife.IsShow()) << "open behind the video";
    // Longer than the six-second countdown, so its end must neither close the offer nor count as
    // an answer while the video is running.
    Seconds(8.0);  // a long video: the offer waits for its close
    // Neither count can be negative, so a sum of 0 means that neither outcome has happened.
    EXPECT_EQ(Continues() + declines, 0);
    EXPECT_EQ(coin->GetCurrentState(), StateValue(CoinState::CoinStop));
    video.Close(true);
    // Called without running a frame: the continue must be complete by the time the video's close
    // returns.
    ExpectContinued(1);
    EXPECT_EQ(coin->GetCurrentState(), StateValue(CoinState::CoinMove)) << "resumed";
    EXPECT_TRUE(BattleInfo::Current().gamePlayingRetryToAds)
        << "the return from the ad must not open the pause screen";
    EXPECT_EQ(GameInfo::account.GetExtraLife(), 2);
    EXPECT_TRUE(Events("item_inout").empty());
}

TEST_F(ContinueOfferTest, DecliningGoesOnAfterTheClosingClips) {
    struct Case {
        const char* name;
        std::function<void()> decline;
        // Whether this way of declining writes the battle's start time and sends play_start. The
        // button and the unrewarded video do both; the back key does neither.
        bool stampsAndLogs;
    };
    const Case cases[] = {
        {"decline button", [this] { Press(kRetry); }, true},
        {"video closed before its reward",
         [this] {
             Press(kWatch);
             Seconds(0.5);
             video.Close(false);
         },
         true},
        {"back key", [this] { Back(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        declines = 0;
        GameInfo::battleInfo = std::make_shared<BattleInfo>();
        trace.clear();
        Open();
        // With the 0.5 s in Open() the offer is 1.1 s old, so the back key is accepted.
        Seconds(0.6);  // past the back key's guard second
        c.decline();
        Frames(2);
        EXPECT_EQ(declines, 0) << "the completion waits for the closing clips";
        Seconds(1.0);
        ExpectDeclined();
        // No way of declining costs a life.
        EXPECT_EQ(GameInfo::account.GetExtraLife(), 2);
        const auto starts = Events("play_start");
        if (!c.stampsAndLogs) {
            EXPECT_TRUE(starts.empty());
            // Still the default value, so the back key left the start time of the new battle
            // alone.
            EXPECT_EQ(BattleInfo::Current().gameStartDateTime, DateTime{});
            continue;
        }
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0]["userID"], kUid);
        EXPECT_EQ(starts[0]["start_type"], "retry");
        EXPECT_EQ(starts[0]["cannon"], "cannon3");
        EXPECT_EQ(starts[0]["skin"], "skin4");
        // The same moment serves as start date and as the key of the play, so the two strings must
        // agree.
        EXPECT_EQ(starts[0]["start_date"], starts[0]["play_key"]);
        EXPECT_EQ(starts[0]["start_date"], Kel_FirebaseAnalyticsManager::FormatDateTime(
                                               BattleInfo::Current().gameStartDateTime))
            << "the battle's start time is the one sent";
    }
}

TEST_F(ContinueOfferTest, TheBackKeyWaitsOneSecondAndNeverInterruptsAnAnswer) {
    Open();
    // The offer is only half a second old, inside the one-second guard, so this key must be
    // refused.
    Back();  // 0.5 s after opening
    Seconds(1.0);
    EXPECT_TRUE(manager->AskExtraLife.IsShow());
    EXPECT_TRUE(OnEscStack()) << "a refused key leaves the offer where the next one finds it";
    Press(kWatch);
    Seconds(0.5);
    ASSERT_EQ(video.shows, 1);
    // The guard second is long over by now, so what holds this key back is the answer still
    // pending with the video.
    Back();  // during the video
    Seconds(1.0);
    EXPECT_EQ(declines, 0);
    video.Close(true);
    ExpectContinued(1);
}

TEST_F(ContinueOfferTest, OfflineTheVideoButtonOnlyExplains) {
    engine::RunSettings offline = engine::RunSettings::Current();
    // Only this one value changes in a copy of the current settings.
    offline.offline = true;
    engine::RunSettings::Set(offline);
    Open();
    Seconds(0.6);
    Press(kWatch);
    Seconds(0.5);
    // The list is compared whole, so exactly one message was opened; no video is requested.
    EXPECT_EQ(PopupTexts(), std::vector<int>{138});
    EXPECT_EQ(video.shows, 0);
    EXPECT_TRUE(manager->Common.IsShow());
    // One press of back closes the message only; the offer still answers afterwards.
    Back();
    Seconds(1.0);
    EXPECT_FALSE(manager->Common.IsShow());
    EXPECT_TRUE(manager->AskExtraLife.IsShow());
    EXPECT_EQ(declines, 0);
    Press(kUse);
    Seconds(0.5);
    ExpectContinued(2);
}

TEST_F(ContinueOfferTest, ASecondTapWhileTheFirstIsHandledDoesNothing) {
    struct Case {
        const char* first;
        const char* second;
        bool continues;
    };
    const Case cases[] = {
        {kUse, kRetry, true},    {kUse, kWatch, true}, {kRetry, kUse, false},
        {kRetry, kWatch, false}, {kWatch, kUse, true}, {kWatch, kRetry, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        declines = 0;
        // Starts the counts anew and drops any callback left from the case before, which the
        // onClosed check below would otherwise take for a video opened in this case.
        video = test_support::FakeRewardedVideo{};
        GameInfo::account.SetExtraLife(2);
        GameInfo::battleInfo = std::make_shared<BattleInfo>();
        flow->SetState(ScenePlayState::ScenePlayStateFail);
        manager->Blur.Show();
        trace.clear();
        Open();
        Press(c.first);
        Press(c.second);  // two frames later, inside the first one's press clip
        Seconds(0.5);
        // A callback is there only if a video was started. Closing it with the reward settles the
        // cases that begin with the video, and would expose a second outcome if a later tap had
        // wrongly started one.
        if (video.onClosed) video.Close(true);
        Seconds(1.0);
        // One in total rules out both a lost answer and a double one; the line after tells which
        // of the two it was.
        EXPECT_EQ(Continues() + declines, 1) << "exactly one outcome";
        EXPECT_EQ(Continues(), c.continues ? 1 : 0);
        EXPECT_LE(video.shows, 1);
        // Compared as a string, since comparing the two pointers would not compare the text.
        const bool spentLife = std::string(c.first) == kUse;
        EXPECT_EQ(GameInfo::account.GetExtraLife(), spentLife ? 1 : 2);
        EXPECT_EQ(Events("item_inout").size(), spentLife ? 1u : 0u);
    }
}

TEST_F(ContinueOfferTest, ShownAgainItStartsAfresh) {
    Open();
    // The offer is about 6.5 s old, so the video button has been hidden by the countdown before
    // the decline closes the rest. The second showing has to undo both.
    Seconds(6.0);  // the video has gone
    Press(kRetry);
    Seconds(1.0);
    ASSERT_EQ(declines, 1);

    Open();
    for (const char* path : {kUse, kWatch, kRetry}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(Offered(path));
        EXPECT_FLOAT_EQ(Part(manager->AskExtraLife, path)->transform().localScale().x, 1.0f)
            << "the closing clips' scale 0 is undone";
    }
    // Open() has used 0.5 s of a new countdown: 1 - 0.5/6 is about 0.92, just above the limit. A
    // gauge left at 0 by the first showing would fail.
    EXPECT_GT(Part(manager->AskExtraLife, std::string(kWatch) + "/Gauge")
                  ->GetComponent<engine::Image>()
                  ->fillAmount,
              0.9f);
    EXPECT_TRUE(OnEscStack());
    Press(kUse);
    Seconds(0.5);
    EXPECT_EQ(declines, 1) << "the first showing's completion is not run again";
    EXPECT_EQ(Continues(), 1);
}

// --- A picture over the play field, as the player sees it after a hit ---

class ContinueOfferScreenshotTest : public ContinueOfferTest {
protected:
    void SetUp() override {
        ContinueOfferTest::SetUp();
        if (HasFatalFailure()) return;
        picture.Build(*engine, "screens", 0.0, {.camera = 0.0f, .field = 0.0f});
    }
    void TearDown() override {
        // The picture was built on the fixture's engine, so it is released before the base class
        // takes the fixture down.
        picture.Release();
        ContinueOfferTest::TearDown();
    }
    // Draws, writes <name>.png and reads the colour at the probe.
    SDL_Color Shoot(const std::string& name, engine::Vector2 probe) {
        // The picture is drawn again on every call, and a repeated name overwrites the file; two
        // probes of one view therefore leave one image.
        picture.Shoot(name);
        return picture.At(probe);
    }
    engine::Vector2 CentreOf(const char* path) {
        return ScreenPicture::Centre(ScreenPicture::RectOf(Part(manager->AskExtraLife, path)));
    }
    ScreenPicture picture;
};

TEST_F(ContinueOfferScreenshotTest, OverThePlayField) {
    GameInfo::SetGold(1250);
    // The bar was already shown in SetUp, before the gold was set, so it is refreshed to show the
    // 1250.
    manager->CoinLife.GetComponent<UICoinLife>()->Reset();
    Open();
    Seconds(2.5);  // the gauge half run down
    // The places are taken while all three buttons are visible; the video button's is needed again
    // after it has gone.
    const engine::Vector2 use = CentreOf(kUse), watch = CentreOf(kWatch), retry = CentreOf(kRetry);
    EXPECT_LT(watch.x, use.x);
    EXPECT_FLOAT_EQ(watch.y, use.y);
    EXPECT_LT(retry.y, use.y) << "decline below the two offers";
    // The probe is 150 to the left of the centre, on the button's face.
    const SDL_Color face = Shoot("continue_offer", {use.x - 150, use.y});
    EXPECT_GT(face.g, face.r) << "green use-a-life button";
    const SDL_Color orange = Shoot("continue_offer", {watch.x - 150, watch.y});
    // The channels are bytes but are subtracted as int, so the difference may be negative without
    // wrapping round.
    EXPECT_GT(orange.r - orange.b, 100) << "orange video button";

    // The offer is now about 7 s old: 0.5 in Open(), then 2.5 and 4.
    Seconds(4.0);  // the video has gone
    const SDL_Color gone = Shoot("continue_offer_passed", {watch.x - 150, watch.y});
    // Cream has red and blue close together, so a small difference here, against more than 100
    // before, shows that the orange button is gone.
    EXPECT_LT(gone.r - gone.b, 40) << "the cream panel where the video button was";

    // No video loaded: the life alone, centred above the decline button.
    Press(kRetry);
    Seconds(1.0);
    // Set while the offer is closed, so the next opening finds no video and uses the centred life
    // button.
    video.loaded = false;
    Open();
    const engine::Vector2 centre = CentreOf(kUseCenter);
    EXPECT_NEAR(centre.x, CentreOf(kRetry).x, 1.0f);
    const SDL_Color alone = Shoot("continue_offer_life_only", {centre.x - 150, centre.y});
    EXPECT_GT(alone.g, alone.r) << "green use-a-life button";
}

}  // namespace
}  // namespace screens_test
