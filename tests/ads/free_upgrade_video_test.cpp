// The whole road of a rewarded video in one process: the upgrade screen on its real template
// offers its free upgrade because the stand-in network has a video loaded, the player presses
// it, the stand-in's own video covers the lobby and plays on the simulated clock, and the free
// level comes only when the video was watched to the end. A picture of the video over the
// lobby is written next to the test binary (screenshots/ads/rewarded_video_over_lobby.png).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "data/LocalDataStorage.h"
#include "screens/OverlaysFixture.h"
#include "screens/UIUpgrade.h"
#include "support/ScreenPicture.h"
#include "support/UpgradeScreenSetup.h"

namespace ads_test {
namespace {

using test_support::ScreenPicture;

class FreeUpgradeVideoTest : public overlays_test::OverlaysTest {
protected:
    void SetUp() override {
        OverlaysTest::SetUp();
        if (HasFatalFailure()) return;
        savedSettings = test_support::UseDeviceKeys("a");
        ConfigInfo& config = GameInfo::configInfo;
        config.update.maxPower = 50;
        config.update.maxOfflineCoin = 40;
        config.advertisement.selectedConfig.condition.rewardedVideoForFreeUpgrading = {
            /*levelInterval*/ 10, /*minimumLevel*/ 5};
        SetAdConfig();
        test_support::SetUpgradePlayer(/*level*/ 12, /*gold*/ 5000, UpgradeInfo(7, 4, 3, 2));
        GameInfo::account.uid = "ads-test-uid";
        LocalDataStorage::set_Tutorials(1);
        LocalDataStorage::set_UpgradeAdsCurrentLevel(1);
        UIUpgrade::SetHooks({[this](ScenePlayState next) { SetState(next); }});

        // The ads as the game starts them: hooks at start-up, placements at the intro.
        Platform::AdMob::SetSdkSettings(TestSdkSettings());
        InstallAdsHooks();
        Kel_AdmobManager::Instance()->Initialize();
        Seconds(0.6);
        ASSERT_TRUE(UIHooks::IsRewardedVideoLoaded());
        trace.clear();
    }
    void TearDown() override {
        UIUpgrade::SetHooks({});
        OverlaysTest::TearDown();
        hooks.Restore();
        Platform::AdMob::SetSdkSettings(std::nullopt);
        Settings::Set(savedSettings);
    }

    UIUpgrade* upgrade() { return Screen<UIUpgrade>(manager->Upgrade); }
    void Open() {
        manager->Upgrade.Show();
        Seconds(0.5);
    }
    void Close() {
        manager->Upgrade.Hide();
        Seconds(0.5);
    }
    std::string Action() { return test_support::ShownUpgradeAction(manager->Upgrade.gameObject()); }
    // The screen open at the offer level of a fresh window: the first window after a start
    // offers nothing, the next one offers at the level it drew.
    void OpenOnOffer() {
        Open();
        Close();
        GameInfo::account.set_level(23);
        Open();
        GameInfo::account.set_level(upgrade()->m_watchingRandomValue);
        Close();
        Open();
    }
    engine::GameObject* Video() { return scene().Find("RewardedVideoAd"); }

    SavedHooks hooks;
    Settings savedSettings;
};

TEST_F(FreeUpgradeVideoTest, TheFreeLevelComesOnlyAfterTheVideoWasWatchedToTheEnd) {
    for (const bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "closed early");
        GameInfo::account.set_level(12);
        LocalDataStorage::set_UpgradeAdsCurrentLevel(1);
        upgrade()->m_watchingMaxRandomValue = 0;
        OpenOnOffer();
        ASSERT_EQ(Action(), "free");
        const int tab = upgrade()->currentAdsBtn;
        const int level = UIUpgrade::GetLevel(tab);
        const std::int64_t gold = GameInfo::GetGold();
        trace.clear();

        Tap(Part(manager->Upgrade, "Button_UpgradeADS"));
        Seconds(0.5);
        ASSERT_NE(Video(), nullptr) << "the stand-in's video covers the game";
        EXPECT_EQ(UIUpgrade::GetLevel(tab), level) << "nothing before the close";
        if (watch) {
            Seconds(2.2);  // plays out and closes by itself
        } else {
            Tap(scene().Find("RewardedVideoAd/Corner/Close"));
        }
        Frames(1);
        EXPECT_EQ(Video(), nullptr);
        EXPECT_EQ(UIUpgrade::GetLevel(tab), watch ? level + 1 : level);
        EXPECT_EQ(GameInfo::GetGold(), gold) << "free or nothing, never paid";
        EXPECT_EQ(LocalDataStorage::UpgradeAdsCurrentLevel(), 1) << "the offer is used up";
        EXPECT_NE(Action(), "free");

        std::vector<std::string> expected = {"show", "opened", "started"};
        if (watch) expected.insert(expected.end(), {"completed", "rewarded"});
        expected.push_back("closed");
        EXPECT_EQ(AdEvents(trace, "rewardedVideo"), expected);
        // The next video is on its way for the next screen.
        Seconds(0.6);
        EXPECT_TRUE(UIHooks::IsRewardedVideoLoaded());
        Close();
    }
}

class RewardedVideoScreenshotTest : public FreeUpgradeVideoTest {
protected:
    void SetUp() override {
        FreeUpgradeVideoTest::SetUp();
        if (HasFatalFailure()) return;
        picture.Build(*engine, "ads");
    }
    void TearDown() override {
        picture.Release();
        FreeUpgradeVideoTest::TearDown();
    }
    void Shoot(const std::string& name) { picture.Shoot(name); }
    // The colour at (x, y) in pixels from the top left, as the picture shows it.
    SDL_Color At(int x, int y) const { return picture.At(x, ScreenHeight() - 1 - y); }
    static int Brightness(SDL_Color c) { return ScreenPicture::Brightness(c); }

    ScreenPicture picture;
};

TEST_F(RewardedVideoScreenshotTest, TheVideoCoversTheLobbyWithItsCountdownAndCloseButton) {
    manager->Title.Show();
    manager->Swipe.Show();
    manager->Menu.Show();
    manager->Top.Show(UIType::Lobby);
    manager->Upgrade.Show();
    Seconds(0.6);
    Shoot("lobby_before_video");
    const int sheetBefore = Brightness(At(540, 1400));

    bool closed = false;
    UIHooks::showRewardedVideo([&closed](bool) { closed = true; });
    Seconds(1.0);
    ASSERT_NE(Video(), nullptr);
    Shoot("rewarded_video_over_lobby");
    // The lobby lies dimmed under the video; the video's frame, its progress bar (about half
    // way) and the close button in the top right corner stand out.
    EXPECT_GT(sheetBefore, 150);
    EXPECT_LT(Brightness(At(540, 1400)), 40);
    const SDL_Color frame = At(100, 700);
    EXPECT_GT(frame.b, frame.r) << "the video's dark blue frame";
    const SDL_Color played = At(300, 1120);
    const SDL_Color toPlay = At(780, 1120);
    EXPECT_GT(played.r, 200) << "the played part of the bar";
    EXPECT_LT(toPlay.r, 120) << "the part still to play";
    engine::Canvas::UpdateAllLayouts();
    const engine::Rect close = scene()
                                   .Find("RewardedVideoAd/Corner/Close")
                                   ->GetComponent<engine::RectTransform>()
                                   ->GetScreenRect();
    EXPECT_GT(close.x, 800);
    EXPECT_FALSE(closed);
    Seconds(2.0);
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace ads_test
