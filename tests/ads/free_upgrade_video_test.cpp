// The whole road of a rewarded video in one process: the upgrade screen on its real template
// offers its free upgrade because the stand-in network has a video loaded, the player presses
// it, the stand-in's own video covers the lobby and plays on the simulated clock, and the free
// level comes only when the video was watched to the end. A picture of the video over the
// lobby is written next to the test binary (screenshots/ads/rewarded_video_over_lobby.png).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "data/LocalDataStorage.h"
#include "engine/assets/AssetRefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "overlays/OverlaysFixture.h"
#include "screens/UIUpgrade.h"

namespace ads_test {
namespace {

namespace fs = std::filesystem;

class FreeUpgradeVideoTest : public overlays_test::OverlaysTest {
protected:
    void SetUp() override {
        OverlaysTest::SetUp();
        if (HasFatalFailure()) return;
        // The device store seals the profile with the settings' keys.
        savedSettings = Settings::Current();
        Settings settings = savedSettings;
        settings.prefsCipherKey1 = "a1a1a1a1";
        settings.prefsCipherKey2 = "a2a2a2a2";
        settings.prefsCipherKey3 = "a3a3a3a3";
        settings.prefsCipherKey4 = "a4a4a4a4";
        settings.prefsCipherKey5 = "a5a5a5a5";
        Settings::Set(settings);
        LocalDataStorage::Close();
        ConfigInfo& config = GameInfo::configInfo;
        config.update.maxPower = 50;
        config.update.maxOfflineCoin = 40;
        config.advertisement.selectedConfig.condition.rewardedVideoForFreeUpgrading = {
            /*levelInterval*/ 10, /*minimumLevel*/ 5};
        SetAdConfig();
        Account& account = GameInfo::account;
        account.set_level(12);
        account.playerInfo.gold = 5000;
        account.playerInfo.characterIndex = 1;
        account.playerInfo.skins = {1};
        account.playerInfo.upgradeInfo = UpgradeInfo(7, 4, 3, 2);
        account.playerInfo.upgradeInfo.LoadNumberGuard();
        account.uid = "ads-test-uid";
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
    std::string Action() {
        std::string shown;
        if (On(manager->Upgrade, "Button_Upgrade")) shown += "buy";
        if (On(manager->Upgrade, "Button_UpgradeDisable")) shown += "disabled";
        if (On(manager->Upgrade, "Button_UpgradeADS")) shown += "free";
        return shown;
    }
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
        std::string error;
        renderer = engine::Renderer::CreateOffscreen(ScreenWidth(), ScreenHeight(), &error);
        ASSERT_TRUE(renderer) << error;
        engine::GameObject* cameraObject = scene().CreateGameObject("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform().SetPosition({0, -0.8f, -10});
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->cullingMask = ~(1u << engine::Camera::kUILayer);
        engine::GameObject* field = scene().CreateGameObject("Background");
        field->transform().SetPosition({0, -0.8f, 0});
        const float cover = std::max(10.0f / 5.4f, 10.0f * ScreenHeight() / ScreenWidth() / 9.6f);
        field->transform().SetLocalScale({cover, cover, 1});
        field->AddComponent<engine::SpriteRenderer>()->sprite =
            engine::LoadSpriteNow("Textures/bg_1");
        dir = fs::path(GAME_BINARY).parent_path() / "screenshots" / "ads";
        fs::create_directories(dir);
    }
    void Shoot(const std::string& name) {
        renderer->RenderFrame();
        std::string error;
        ASSERT_TRUE(renderer->SaveScreenshot((dir / (name + ".png")).string(), &error)) << error;
        SDL_Surface* shot = renderer->Capture(&error);
        ASSERT_NE(shot, nullptr) << error;
        picture.reset(shot);
    }
    // The colour at (x, y) in pixels from the top left, as the picture shows it.
    SDL_Color At(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch + x * 4;
        SDL_Color c;
        SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), picture->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    static int Brightness(SDL_Color c) { return (c.r + c.g + c.b) / 3; }

    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<SDL_Surface, SurfaceFree> picture;
    fs::path dir;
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
