// The ad network stand-in on its own: loads answer in a later frame after the load time, fill
// and network decide the answer, the rewarded video plays on the unscaled clock on its own
// full-screen screen, reports its events in order (the reward only when watched to the end),
// pauses the app while it is up, and nothing shows without a loaded ad.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "engine/Time.h"
#include "sdk/ads/FullScreenAdScreen.h"
#include "sdk/ads/MobileAds.h"

namespace ads_test {
namespace {

using sdk::ads::AdError;
using sdk::ads::MobileAds;

class SdkAdsTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        if (HasFatalFailure()) return;
        ads = std::make_unique<MobileAds>(TestSdkSettings());
        ads->Initialize("app");
    }
    void TearDown() override {
        // The pointer refers to the video held by ads, so it is cleared before ads is destroyed,
        // and both go before the base fixture takes down the engine.
        video = nullptr;
        ads.reset();
        AdsTest::TearDown();
    }
    // Records every event of the shared video, with whether the app was paused at the time.
    void Listen() {
        video = &ads->RewardBasedVideo();
        // Builds one handler for each event name. The name is captured by value because the
        // handler outlives the call that made it.
        auto note = [this](const char* what) {
            return [this, what] {
                events.push_back(what);
                pausedAt.push_back(engine->ApplicationPaused());
            };
        };
        video->OnAdLoaded.Connect(note("loaded"));
        video->OnAdFailedToLoad.Connect([this](const AdError& e) {
            events.push_back("failed");
            lastError = e;
        });
        video->OnAdOpening.Connect(note("opening"));
        video->OnAdStarted.Connect(note("started"));
        video->OnAdCompleted.Connect(note("completed"));
        // This handler and the failure handler add no pause entry, so the two lists don't match
        // index by index: a watched video gives five events but four pause flags. The last flag
        // still belongs to the close.
        video->OnAdRewarded.Connect(
            [this](const sdk::ads::Reward&) { events.push_back("rewarded"); });
        video->OnAdClosed.Connect(note("closed"));
    }
    // Needs Listen before it. The lists are cleared once the video is in, which drops the "loaded"
    // event, so tests can compare the whole list from the show onwards.
    void LoadVideo() {
        video->LoadAd({}, "unit/rewarded");
        ASSERT_TRUE(RunUntil([this] { return video->IsLoaded(); }));
        events.clear();
        pausedAt.clear();
    }

    std::unique_ptr<MobileAds> ads;
    sdk::ads::RewardBasedVideoAd* video = nullptr;
    std::vector<std::string> events;
    std::vector<bool> pausedAt;
    std::optional<AdError> lastError;
};

TEST_F(SdkAdsTest, EveryKindOfAdAnswersItsLoadInALaterFrameAsFillAndNetworkDecide) {
    struct Case {
        bool fill;
        bool offline;
        std::optional<int> error;  // none: loaded
    };
    // The last case leaves fill on, so its error can come from the network alone.
    for (const Case c : {Case{true, false, std::nullopt}, Case{false, false, AdError::NoFill},
                         Case{true, true, AdError::NetworkError}}) {
        SCOPED_TRACE(testing::Message() << "fill " << c.fill << " offline " << c.offline);
        ads->Settings().fill = c.fill;
        SetOffline(c.offline);
        std::vector<std::string> answers;
        std::vector<int> codes;
        // Makes a handler that notes which kind of ad answered. It keeps a reference to the list
        // of this pass, which is why the connections are released at the end of the loop body.
        auto loaded = [&answers](const char* kind) {
            return [&answers, kind] { answers.push_back(kind); };
        };
        auto failed = [&](const char* kind) {
            return [&answers, &codes, kind](const AdError& e) {
                answers.push_back(std::string(kind) + " failed");
                codes.push_back(e.code);
            };
        };
        auto banner = ads->CreateBannerView("unit/banner", sdk::ads::AdSize::Banner(),
                                            sdk::ads::AdPosition::Bottom);
        auto interstitial = ads->CreateInterstitialAd("unit/interstitial");
        sdk::ads::RewardBasedVideoAd& rewarded = ads->RewardBasedVideo();
        std::vector<sdk::ads::Connection> connections = {
            banner->OnAdLoaded.Connect(loaded("banner")),
            banner->OnAdFailedToLoad.Connect(failed("banner")),
            interstitial->OnAdLoaded.Connect(loaded("interstitial")),
            interstitial->OnAdFailedToLoad.Connect(failed("interstitial")),
            rewarded.OnAdLoaded.Connect(loaded("rewarded")),
            rewarded.OnAdFailedToLoad.Connect(failed("rewarded"))};

        // The order of these three calls is also the order in which the answers are expected
        // below.
        banner->LoadAd({});
        interstitial->LoadAd({});
        rewarded.LoadAd({}, "unit/rewarded");
        EXPECT_TRUE(answers.empty()) << "answered inside the call";
        // The two waits straddle the load time: no answer may be there at 0.45 s, and all three
        // must be there at 0.55 s.
        Seconds(0.45);
        EXPECT_TRUE(answers.empty()) << "answered before the load time";
        Seconds(0.1);
        const std::string suffix = c.error ? " failed" : "";
        EXPECT_EQ(answers, (std::vector<std::string>{"banner" + suffix, "interstitial" + suffix,
                                                     "rewarded" + suffix}));
        if (c.error) {
            // One code for each kind of ad, all three the same. The optional is read only in the
            // cases that expect an error.
            EXPECT_EQ(codes, std::vector<int>(3, *c.error));
        }
        EXPECT_EQ(banner->IsLoaded(), !c.error);
        EXPECT_EQ(interstitial->IsLoaded(), !c.error);
        // The shared video was loaded in the first pass, so in the failing passes this also shows
        // that a failed load leaves no earlier ad ready.
        EXPECT_EQ(rewarded.IsLoaded(), !c.error);
        // The shared video outlives this pass, but the lists its handlers write to do not. Left
        // connected, they would write to destroyed vectors in the next pass.
        for (auto& connection : connections) connection.Release();
    }
    SetOffline(false);
}

// Follows one two-second video from show to close, checking the event order, the countdown text
// and the app's pause at each stage.
TEST_F(SdkAdsTest, AVideoWatchedToTheEndIsRewardedThenClosesWhileTheGameTimeStandsStill) {
    Listen();
    ads->SetiOSAppPauseOnBackground(true);
    LoadVideo();
    engine::Time::SetTimeScale(0);  // the game's pause does not hold the video up

    video->Show();
    EXPECT_TRUE(events.empty()) << "opens in a later frame";
    EXPECT_FALSE(video->IsLoaded()) << "a shown video is used up";
    // A single frame is enough to open the screen and start playing, so both events are expected
    // together.
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "started"}));
    EXPECT_TRUE(engine->ApplicationPaused()) << "the app is paused under the video";
    ASSERT_NE(video->Screen(), nullptr);
    EXPECT_EQ(video->Screen()->CountdownText(), "Reward in 2");
    ASSERT_NE(VideoClose(), nullptr);

    // The waits of 1.9 s and 0.2 s straddle the end of the video. The reward comes at that end,
    // while the screen is still up; the close follows within the next 0.6 s.
    Seconds(1.9);
    EXPECT_EQ(events.size(), 2u) << "still playing";
    Seconds(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "started", "completed", "rewarded"}));
    EXPECT_EQ(video->Screen()->CountdownText(), "Reward granted");
    Seconds(0.6);  // closes by itself once played out
    EXPECT_EQ(events.back(), "closed");
    // The last flag was noted inside the close handler, while the check after it reads the state
    // once the frame is over. Together they fix the order of close and resume.
    EXPECT_TRUE(pausedAt.back()) << "the close is reported before the app resumes";
    EXPECT_FALSE(engine->ApplicationPaused());
    EXPECT_FALSE(video->IsShowing());
    EXPECT_EQ(engine->GetScene().Find("RewardedVideoAd"), nullptr);
    engine::Time::SetTimeScale(1);
}

TEST_F(SdkAdsTest, ClosingTheVideoEarlyReportsOnlyTheClose) {
    Listen();
    LoadVideo();
    video->Show();
    // About half of the two seconds, so the reward is not yet earned when the close button is
    // tapped.
    Seconds(1.0);
    EXPECT_FALSE(engine->ApplicationPaused()) << "only when asked to pause the app";
    Tap(VideoClose());
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "started", "closed"}));
    // Longer than the rest of the video, so a playback clock still running after the close would
    // show up as extra events.
    Seconds(3);
    EXPECT_EQ(events.size(), 3u) << "nothing after the close";
}

TEST_F(SdkAdsTest, NothingShowsWithoutALoadedAdNorOverAnotherFullScreenAd) {
    Listen();
    // Nothing was ever loaded here, so the show must be ignored and not kept until an ad arrives.
    video->Show();
    Seconds(0.5);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(engine->GetScene().Find("RewardedVideoAd"), nullptr);

    auto interstitial = ads->CreateInterstitialAd("unit/interstitial");
    interstitial->LoadAd({});
    // The interstitial was requested first and takes the same load time, so it is ready as well
    // when the video is.
    LoadVideo();
    ASSERT_TRUE(interstitial->IsLoaded());
    video->Show();
    // Asked for before a frame has passed, when the video has been shown but its screen has not
    // opened yet. The video must already hold the full screen at this point.
    interstitial->Show();
    Seconds(0.5);
    EXPECT_FALSE(interstitial->IsShowing());
    EXPECT_TRUE(interstitial->IsLoaded()) << "kept for a later show";
    EXPECT_EQ(engine->GetScene().Find("InterstitialAd"), nullptr);

    // Once the video is gone the interstitial shows, and closes by itself when played out.
    Tap(VideoClose());
    bool closed = false;
    interstitial->OnAdClosed.Connect([&closed] { closed = true; });
    // There is no second load in between: this show uses the ad that the refused one left in
    // place.
    interstitial->Show();
    Frame();
    EXPECT_NE(engine->GetScene().Find("InterstitialAd"), nullptr);
    EXPECT_TRUE(RunUntil([&closed] { return closed; }, 120));
}

// Loading and visibility are separate conditions: the banner is hidden before its load, finishes
// loading while hidden, and appears only after Show.
TEST_F(SdkAdsTest, ABannerDrawsOnlyWhileLoadedAndVisibleAndIsSizedForTheScreen) {
    auto banner = ads->CreateBannerView("unit/banner", sdk::ads::AdSize::Banner(),
                                        sdk::ads::AdPosition::Bottom);
    // 320 × 50 dp on a 1080 pixel wide screen of a 360 dp wide phone.
    EXPECT_FLOAT_EQ(banner->GetHeightInPixels(), 150.0f);
    // The scale is 1080 / 360 = 3 pixels per dp, which gives 50 * 3 = 150 high and 320 * 3 = 960
    // wide.
    EXPECT_FLOAT_EQ(banner->GetWidthInPixels(), 960.0f);
    banner->Hide();
    banner->LoadAd({});
    Seconds(0.6);
    ASSERT_TRUE(banner->IsLoaded());
    EXPECT_FALSE(banner->IsOnScreen());
    banner->Show();
    EXPECT_TRUE(banner->IsOnScreen());
    banner->Hide();
    EXPECT_FALSE(banner->IsOnScreen());

    // A destroyed banner answers nothing more.
    bool answered = false;
    banner->OnAdLoaded.Connect([&answered] { answered = true; });
    banner->LoadAd({});
    // The load is still pending at this point, and the second that follows is longer than the load
    // time, so a late answer would be caught.
    banner->Destroy();
    Seconds(1);
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace ads_test
