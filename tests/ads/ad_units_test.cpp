// The game's ad layer over the real stand-in: the four placements and their configuration,
// load failures retried on their interval, the cool times, the one listener, the rewarded
// video watched to the end or closed early (with its analytics), the banner and interstitial
// operations that put nothing on screen, and the hooks the other layers call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "engine/Time.h"

namespace ads_test {
namespace {

using XLib::AdmobAdUnit;
using State = XLib::AdmobAdUnit::State;
using Type = XLib::AdmobAdUnit::Type;

// Adds a start-up that waits for loading to the shared fixture, for the tests that begin with a
// video ready to show.
class AdUnitsTest : public AdsTest {
protected:
    // Started, with every first load answered.
    Kel_AdmobManager* StartLoaded() {
        // Configuration is read while the ads start, so a test that needs its own values calls
        // SetAdConfig before this.
        Kel_AdmobManager* ads = StartAds();
        // Waits on the rewarded video alone. RunUntil gives up after 120 frames, two seconds at 60
        // frames a second, against a load time of half a second.
        EXPECT_TRUE(RunUntil([this] {
            return Unit(Kel_AdmobManager::kRewardedVideo)->state == State::ReadyToShow;
        }));
        return ads;
    }
};

TEST_F(AdUnitsTest, InitializeMakesTheFourPlacementsFromTheConfigurationOfThePlayersGroup) {
    struct Case {
        int level;
        float interstitialCoolTime;
    };
    // group0 holds up to its maxLevel (10), group1 above it.
    for (const Case c : {Case{10, 90}, Case{11, 60}}) {
        SCOPED_TRACE(c.level);
        // Fresh managers for each level, because the placements are built once by Initialize. The
        // level has to be set before StartAds, which picks the group from it.
        MakeEngine();
        trace.clear();
        GameInfo::account.set_level(c.level);
        StartAds();

        struct Expect {
            const char* name;
            Type type;
            const char* id;
            float coolTime;
            float retry;
            bool countsDown;
        };
        // The banners retry after 60 s although SetAdConfig gives them 7, so their interval does
        // not come from the configuration. The interstitial's and the video's 3 s do match it.
        const Expect expected[] = {
            {"bannerBottom", Type::Banner, "unit/banner-bottom", 0, 60, false},
            {"bannerMiddle", Type::Banner, "unit/banner-middle", 0, 60, true},
            {"interstitial", Type::Interstitial, "unit/interstitial", c.interstitialCoolTime, 3,
             true},
            {"rewardedVideo", Type::RewardedVideo, "unit/rewarded", 0, 3, false},
        };
        EXPECT_EQ(XLib::XAdmobManager::Instance()->admobUnitDictionary.size(), 4u);
        for (const Expect& e : expected) {
            SCOPED_TRACE(e.name);
            AdmobAdUnit* unit = Unit(e.name);
            EXPECT_EQ(unit->type, e.type);
            EXPECT_EQ(unit->identifier, e.id);
            EXPECT_EQ(unit->coolTimeOriginal, e.coolTime);
            EXPECT_EQ(unit->coolTimeCurrent, e.coolTime);
            EXPECT_EQ(unit->retryingTimeIntervalWhenFailedOriginal, e.retry);
            EXPECT_EQ(unit->enabledUpdatingCoolTime, e.countsDown);
            EXPECT_EQ(unit->eventListener, nullptr);
            // Still Idle straight after the start, although the four requests counted below have
            // already been made: answers arrive in later frames.
            EXPECT_EQ(unit->state, State::Idle);
        }
        // The banner identifier is the ad unit id with a number appended, 0 for the bottom banner
        // and 1 for the middle one. The height queries in a later test use these same strings.
        EXPECT_EQ(Unit("bannerBottom")->bannerIdentifier, "unit/banner-bottom0");
        EXPECT_EQ(Unit("bannerMiddle")->bannerIdentifier, "unit/banner-middle1");
        EXPECT_EQ(Unit("bannerMiddle")->adSizeForAdBanner, sdk::ads::AdSize::MediumRectangle());
        EXPECT_EQ(Unit("bannerMiddle")->adPositionForAdBanner, sdk::ads::AdPosition::Center);
        EXPECT_EQ(Sdk().RequestCount(), 4);
        EXPECT_TRUE(Sdk().LastRequest().IsPlain());
        EXPECT_EQ(Sdk().AppId(), "app~android");
        EXPECT_TRUE(Sdk().PausesAppWhileFullScreen());

        // 36 frames, just past the half-second load.
        Seconds(0.6);
        for (const Expect& e : expected)
            EXPECT_EQ(Unit(e.name)->state, State::ReadyToShow) << e.name;
        EXPECT_EQ(AdEvents(trace, "rewardedVideo"), std::vector<std::string>{"loaded"});
    }
}

TEST_F(AdUnitsTest, AFailedLoadIsRetriedOnItsIntervalForeverAndTheListenerIsToldOfIt) {
    // Set before StartAds so that the very first load already goes unfilled.
    Platform::AdMob::SetSdkSettings([] {
        auto s = TestSdkSettings();
        s.fill = false;
        return s;
    }());
    Kel_AdmobManager* ads = StartAds();
    RecordingListener listener;
    AdmobAdUnit* video = Unit(Kel_AdmobManager::kRewardedVideo);
    // Registered after the start but before any frame runs, so the first answer is not missed.
    video->RegisterEventListener(&listener);
    Seconds(0.6);
    EXPECT_EQ(video->state, State::TryingToReload);
    EXPECT_EQ(listener.heard, std::vector<std::string>{"loaded"}) << "told, with no failure call";
    EXPECT_FALSE(ads->IsLoadedRewardedVideo());

    // The interval counts in game time: at time scale 0 it stands still.
    const int requests = Sdk().RequestCount();
    // Ten seconds would be long enough for several retries if the interval ran in real time, so an
    // unchanged request count shows that it stood still.
    engine::Time::SetTimeScale(0);
    Seconds(10);
    engine::Time::SetTimeScale(1);
    EXPECT_EQ(Sdk().RequestCount(), requests);

    // Every 3 s (+ the load's half second), without back-off; banners wait their 60 s.
    std::vector<int> retries;
    // The failure came at about 0.5 s and the wait up to 0.6 s used some of the interval, so
    // retries fall near 2.9, 6.4 and 9.9 s of this loop. The next, near 13.4 s, lies outside its
    // 11 s, which leaves three.
    for (int frame = 0; frame < 60 * 11; ++frame) {
        const State before = video->state;
        Frame();
        // A retry shows as the step from TryingToReload to LoadingAd within one frame, so the
        // state is taken before and after.
        if (before == State::TryingToReload && video->state == State::LoadingAd)
            retries.push_back(frame);
    }
    ASSERT_EQ(retries.size(), 3u);
    EXPECT_EQ(retries[2] - retries[1], retries[1] - retries[0]);
    // 3 s of waiting and 0.5 s of loading make 210 frames between retries, give or take 2.
    EXPECT_NEAR(retries[1] - retries[0], 60 * 3.5, 2);
    EXPECT_EQ(Unit(Kel_AdmobManager::kBannerBottom)->state, State::TryingToReload);
    EXPECT_GE(LogCount("[AdmobAdUnit] rewardedVideo : reloading after a failed load."), 3);

    // Once the network fills again the next retry loads.
    Sdk().Settings().fill = true;
    // Four seconds cover a whole cycle of 3.5 s, wherever in the interval the fill comes back.
    EXPECT_TRUE(RunUntil([&] { return video->state == State::ReadyToShow; }, 60 * 4));
    EXPECT_TRUE(ads->IsLoadedRewardedVideo());
    const std::vector<std::string> events = AdEvents(trace, "rewardedVideo");
    EXPECT_EQ(events.back(), "loaded");
}

TEST_F(AdUnitsTest, TheRewardedVideoIsOfferedOnlyWhenItsConfiguredCoolTimeIsZero) {
    for (const int coolTime : {0, 5}) {
        SCOPED_TRACE(coolTime);
        MakeEngine();
        trace.clear();
        SetAdConfig(coolTime);
        Kel_AdmobManager* ads = StartAds();
        Seconds(0.6);
        // The wrapper has the video loaded in both cases, so a refusal below comes from the cool
        // time and not from a missing ad.
        ASSERT_TRUE(Wrapper().IsLoadedRewardedVideo());
        Seconds(10);  // its cool time never counts down
        EXPECT_EQ(ads->IsLoadedRewardedVideo(), coolTime == 0);
        // Asked a second time on purpose: a true answer sends an impression event, so two
        // questions have to leave two events.
        EXPECT_EQ(ads->IsLoadedRewardedVideo(), coolTime == 0);
        // Each offer counts as an impression.
        const std::vector<std::string> sent = AttributionEvents(trace);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "Ads_imps_reward"), coolTime == 0 ? 2 : 0);
    }
}

TEST_F(AdUnitsTest, ACoolTimeHoldsOnlyTheShowsThatDoNotSkipIt) {
    SetAdConfig(/*rewardedCoolTime*/ 5);
    StartLoaded();
    AdmobAdUnit* video = Unit(Kel_AdmobManager::kRewardedVideo);
    RecordingListener listener;

    // The last argument says whether the cool time is skipped. Here it is not, and with 5 s
    // configured the show is refused.
    Kel_AdmobManager::Instance()->ShowRewadedVideo(&listener, &listener, false);
    Frame();
    EXPECT_FALSE(Wrapper().mRewardBasedVideo->IsShowing());
    EXPECT_TRUE(listener.heard.empty()) << "no analytics for a show that did not happen";
    EXPECT_EQ(AdEvents(trace, "rewardedVideo").back(), "cool_time");

    Kel_AdmobManager::Instance()->ShowRewadedVideo(&listener, &listener, true);
    Frame();
    EXPECT_TRUE(Wrapper().mRewardBasedVideo->IsShowing());
    EXPECT_EQ(video->state, State::Showtime);
    // The video's cool time does not count down, so it still holds the full 5 s.
    EXPECT_EQ(video->coolTimeCurrent, 5);

    // The interstitial's cool time runs in game time; a paid-out video starts it afresh.
    AdmobAdUnit* interstitial = Unit(Kel_AdmobManager::kInterstitial);
    // About 0.5 s of loading and the frames run since have been counted off, which leaves roughly
    // 89.45.
    EXPECT_NEAR(interstitial->coolTimeCurrent, 90 - 0.55, 0.05);
    // One real second at half speed takes 0.5 s off the cool time, from 0.55 to 1.05 s in total.
    engine::Time::SetTimeScale(0.5f);
    Seconds(1);
    engine::Time::SetTimeScale(1);
    EXPECT_NEAR(interstitial->coolTimeCurrent, 90 - 1.05, 0.05);
    // Brings the video to about 2.2 s of real time, past its 2 s end but before the close half a
    // second later, so "closed" is not expected yet. In game time just 1.7 s would have passed, so
    // the reward also shows that the video ignores the time scale.
    Seconds(1.2);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"log", "rewarded"}));
    // The reward came about 0.2 s ago, so the restarted cool time has barely moved from 90.
    EXPECT_NEAR(interstitial->coolTimeCurrent, 90, 0.3);
}

TEST_F(AdUnitsTest, OnlyTheLastScreenToShowTheVideoHearsIt) {
    StartLoaded();
    RecordingListener first, second;
    Kel_AdmobManager::Instance()->ShowRewadedVideo(&first, &first, true);
    // Replaces the first listener before a frame has run. No log receiver is passed, which is why
    // "log" is missing from what the second one hears.
    Kel_AdmobManager::Instance()->ShowRewadedVideo(&second, nullptr, true);
    // Covers the 2 s video and the 0.5 s until it closes, but stops short of the reload that ends
    // near 3 s.
    Seconds(2.8);
    EXPECT_EQ(first.heard, std::vector<std::string>{"log"});
    EXPECT_EQ(second.heard, (std::vector<std::string>{"rewarded", "closed"}));
    Seconds(0.6);
    EXPECT_EQ(second.heard.back(), "loaded") << "the reload after the close";
}

TEST_F(AdUnitsTest, TheRewardComesOnlyWithAVideoWatchedToTheEndAndTheUnitReloadsAfterTheClose) {
    struct Case {
        const char* name;
        bool watch;
        std::vector<std::string> heard;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"watched",
         true,
         {"log", "rewarded", "closed", "loaded"},
         {"show", "opened", "started", "completed", "rewarded", "closed", "loaded"}},
        {"closed early",
         false,
         {"log", "closed", "loaded"},
         {"show", "opened", "started", "closed", "loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeEngine();
        // A fresh account puts the completed count back to 0, so the two cases do not affect each
        // other and a watched video counts as the first.
        GameInfo::account = Account();
        StartLoaded();
        // Cleared after loading, so the first "loaded" event stays out of the expected lists.
        trace.clear();
        RecordingListener listener;
        AdmobAdUnit* video = Unit(Kel_AdmobManager::kRewardedVideo);
        Kel_AdmobManager::Instance()->ShowRewadedVideo(&listener, &listener, true);
        EXPECT_EQ(Sdk().ApplicationVolume(), Defines::adsSoundVolume);
        // Halfway through the 2 s video, early enough for the tap on the close button to cut it
        // short.
        Seconds(1);
        if (c.watch) {
            // Reaches 2.6 s: the video has closed at 2.5 s and the reload, done near 3 s, is still
            // running. The state check below depends on that window.
            Seconds(1.6);
        } else {
            Tap(VideoClose());
        }
        EXPECT_EQ(video->state, State::LoadingAd) << "reloading after the close";
        Seconds(0.6);
        EXPECT_EQ(video->state, State::ReadyToShow);
        EXPECT_EQ(listener.heard, c.heard);
        EXPECT_EQ(AdEvents(trace, "rewardedVideo"), c.events);

        // Ads_end_reward is sent for a video closed early as well; First_ad needs one watched to
        // the end.
        std::vector<std::string> expectedAttribution = {"Ads_end_reward"};
        if (c.watch) expectedAttribution.push_back("First_ad");
        EXPECT_EQ(AttributionEvents(trace), expectedAttribution);
        EXPECT_EQ(GameInfo::account.playerInfo.appsFlyerData.rewardedVideoCompletedCount,
                  c.watch ? 1 : 0);
        EXPECT_EQ(Sdk().ApplicationVolume(), Defines::adsSoundVolume) << "never set back";
    }
}

TEST_F(AdUnitsTest, BannerAndInterstitialShowsPutNothingOnScreen) {
    Kel_AdmobManager* ads = Kel_AdmobManager::Instance();
    // −1 stands for ads not yet initialized, while the unknown name at the end of the test gives
    // 0.
    EXPECT_EQ(ads->GetBannerAdHeightInPixels("unit/banner-bottom0"), -1) << "before Initialize";
    StartLoaded();
    ads->ShowBanner();
    ads->ShowMiddleBanner();
    ads->ShowInterstitial(true);
    ads->ShowInterstitial(false);
    EXPECT_FALSE(ads->CanShowInterstitial());
    // Leaves time for a delayed show to appear before the screen is checked.
    Seconds(1);
    for (const auto& [id, view] : Wrapper().mBannerViews) EXPECT_FALSE(view->IsOnScreen()) << id;
    EXPECT_FALSE(Wrapper().mInterstitial->IsShowing());
    EXPECT_TRUE(Wrapper().IsLoadedInterstitial()) << "kept loaded all the same";
    // No "show" event either, so the calls stopped before they reached the ad network.
    EXPECT_EQ(AdEvents(trace, "interstitial"), std::vector<std::string>{"loaded"});

    ads->HideBanner();
    ads->HideMiddleBanner();
    EXPECT_EQ(Unit(Kel_AdmobManager::kBannerBottom)->state, State::Hidden);
    EXPECT_EQ(Unit(Kel_AdmobManager::kBannerMiddle)->state, State::Hidden);
    EXPECT_EQ(ads->GetBannerAdHeightInPixels("unit/banner-bottom0"), 150);
    EXPECT_EQ(ads->GetBannerAdHeightInPixels("unit/banner-middle1"), 750);
    EXPECT_EQ(ads->GetBannerAdHeightInPixels("no-such-banner"), 0);
}

TEST_F(AdUnitsTest, TheInstalledHooksReachTheAdsAndLeaveOtherSlotsAlone) {
    // Counts calls to three hooks unrelated to ads, one in each of the tables the installer
    // touches. They are set before InstallAdsHooks runs, so a count of 3 proves that it changed
    // its own slots without replacing the rest.
    int others = 0;
    MainFrame::ManagerHooks managers = MainFrame::GetManagerHooks();
    managers.NotificationManager = [&others] { ++others; };
    MainFrame::SetManagerHooks(managers);
    ScenePlayStateManager::BattleHooks flow = ScenePlayStateManager::Hooks();
    flow.ClearUseRetry = [&others] { ++others; };
    ScenePlayStateManager::SetBattleHooks(flow);
    UIHooks::playOneShot = [&others](const std::string&) { ++others; };
    InstallAdsHooks();
    InstallAdsHooks();  // harmless twice
    MainFrame::GetManagerHooks().NotificationManager();
    ScenePlayStateManager::Hooks().ClearUseRetry();
    UIHooks::PlayOneShot("x");
    EXPECT_EQ(others, 3);

    // Until the intro sets the ads up no video is offered, and a screen that asks anyway
    // hears a close without reward in a later frame.
    MainFrame::GetManagerHooks().Kel_AdmobManager();
    // These hooks create the two managers but do not initialize them, which is the state the next
    // checks need.
    MainFrame::GetManagerHooks().XAdmobManager();
    ASSERT_NE(Kel_AdmobManager::ExistingInstance(), nullptr);
    ASSERT_NE(XLib::XAdmobManager::ExistingInstance(), nullptr);
    EXPECT_FALSE(UIHooks::IsRewardedVideoLoaded());
    std::vector<bool> closes;
    UIHooks::showRewardedVideo([&closes](bool rewarded) { closes.push_back(rewarded); });
    EXPECT_TRUE(closes.empty()) << "never inside the call";
    // The refusal is delivered in the next frame, so a screen is not called back while it is still
    // asking.
    Frame();
    EXPECT_EQ(closes, std::vector<bool>{false});

    ScenePlayStateManager::Hooks().InitializeAds();
    ScenePlayStateManager::Hooks().ShowBanner();
    EXPECT_TRUE(Kel_AdmobManager::Instance()->IsInitialized());
    EXPECT_TRUE(RunUntil([] { return UIHooks::IsRewardedVideoLoaded(); }));
    UIPause::GetHooks().HideBanner();
    EXPECT_EQ(Unit(Kel_AdmobManager::kBannerBottom)->state, State::Hidden);

    // A video that shows closes once, with its reward when watched to the end.
    UIHooks::showRewardedVideo([&closes](bool rewarded) { closes.push_back(rewarded); });
    // Past the close at 2.5 s and before the reload ends near 3 s, so the request that follows
    // finds no video ready.
    Seconds(2.7);
    EXPECT_EQ(closes, (std::vector<bool>{false, true}));
    // One that cannot show (the next is still loading) closes without reward.
    UIHooks::showRewardedVideo([&closes](bool rewarded) { closes.push_back(rewarded); });
    Frame();
    EXPECT_EQ(closes, (std::vector<bool>{false, true, false}));
}

TEST_F(AdUnitsTest, UnitNamesAreUniqueAndKnown) {
    StartAds();
    XLib::XAdmobManager* manager = XLib::XAdmobManager::Instance();
    // StartAds has already taken the name "interstitial", so adding it again has to throw.
    EXPECT_THROW(manager->AddNewAdUnit("interstitial", nullptr, Type::Interstitial, "x", 0),
                 std::logic_error);
    // For an unknown name GetAdUnit throws, while FindAdUnit returns null and suits callers that
    // are not sure the unit exists.
    EXPECT_THROW(manager->GetAdUnit("bannerTop"), std::logic_error);
    EXPECT_EQ(manager->FindAdUnit("bannerTop"), nullptr);
}

}  // namespace
}  // namespace ads_test
