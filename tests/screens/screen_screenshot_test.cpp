// Headless pictures of representative screens over the lobby's play field, written next to
// the test binary (screenshots/screens/*.png) to be looked at, with checks that the parts
// land where a player expects them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "ScreensFixture.h"
#include "engine/ui/Text.h"
#include "framework/Kel_Utils.h"
#include "screens/UIType.h"
#include "support/ScreenPicture.h"

namespace screens_test {
namespace {

using test_support::ScreenPicture;

class ScreenshotTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        if (HasFatalFailure()) return;
        // The lobby's play field behind the interface; every shot lets the opening clips end.
        picture.Build(*engine, "screens", 0.6);
        if (HasFatalFailure()) return;
        LoadAllScreens();
    }

    // The centre of a part on the screen (pixels, origin bottom left).
    engine::Vector2 CentreOf(UIEntity& entity, const std::string& path) {
        engine::GameObject* part = entity.gameObject()->Find(path);
        EXPECT_NE(part, nullptr) << path;
        return ScreenPicture::Centre(ScreenPicture::RectOf(part));
    }
    // The lobby as the lobby state shows it, with what the upgrade screen writes on opening.
    void ShowLobby() {
        UIManager& manager = *this->manager;
        GameInfo::SetGold(1250);
        GameInfo::account.set_level(12);  // past the upgrade tutorial
        manager.Title.Show();
        manager.Swipe.Show();
        manager.Menu.Show();
        manager.CoinLife.Show();
        manager.Upgrade.Show();
        // What the upgrade screen's own code writes when it opens on its first tab.
        engine::GameObject* upgrade = manager.Upgrade.gameObject();
        upgrade->Find("InfoBox/Text_InfoBox")->GetComponent<engine::Text>()->text = English(40);
        upgrade->Find("InfoBox/Text_InfoBoxText1")->GetComponent<engine::Text>()->text =
            "<color=#363D5A>1" + English(41) + "</color><color=#35acff> + 2</color>";
        upgrade->Find("Button_Upgrade/Text")->GetComponent<engine::Text>()->text =
            Kel_Utils::ExchangeNumberForCoins(120);
        manager.CoinLife.gameObject()->Find("Coin/Text")->GetComponent<engine::Text>()->text =
            Kel_Utils::ExchangeNumberForCoins(static_cast<double>(GameInfo::GetGold()));
    }

    ScreenPicture picture;
};

TEST_F(ScreenshotTest, CommonPopupOverTheBlur) {
    manager->Blur.Show();
    manager->Common.Show(138);
    picture.Shoot("common_over_blur");
    // The veil darkens the play field at the corners; the panel is bright in the middle.
    const SDL_Color corner = picture.At(20, 1900);
    EXPECT_LT(ScreenPicture::Brightness(corner), 90) << "field under the blur and the popup's dim";
    const SDL_Color panel = picture.At(540, 1130);
    EXPECT_GT(ScreenPicture::Brightness(panel), 200) << "cream panel";
    const engine::Vector2 ok = CentreOf(manager->Common, "Panel/Box1/Button_OK");
    const SDL_Color button = picture.At(static_cast<int>(ok.x) - 160, static_cast<int>(ok.y));
    EXPECT_GT(button.g, button.r) << "green OK button";
    EXPECT_LT(ok.y, 960) << "OK sits below the message";
}

TEST_F(ScreenshotTest, QuitConfirmation) {
    UIHooks::currentScenePlayState = [] { return ScenePlayState::ScenePlayStateLobby; };
    manager->Title.Show();
    manager->Menu.Show();
    manager->CoinLife.Show();
    Back();
    ASSERT_TRUE(manager->Close.IsShow());
    picture.Shoot("quit_confirmation");

    const engine::Vector2 yes = CentreOf(manager->Close, "Panel/Box1/Button_Yes");
    const engine::Vector2 no = CentreOf(manager->Close, "Panel/Box1/Button_No");
    EXPECT_LT(yes.x, no.x);
    EXPECT_FLOAT_EQ(yes.y, no.y);
    const SDL_Color yesFace = picture.At(static_cast<int>(yes.x) - 120, static_cast<int>(yes.y));
    const SDL_Color noFace = picture.At(static_cast<int>(no.x) - 120, static_cast<int>(no.y));
    EXPECT_GT(yesFace.r, yesFace.b) << "orange Yes";
    EXPECT_GT(noFace.g, noFace.r) << "green No";
}

TEST_F(ScreenshotTest, UpgradeScreenInTheLobby) {
    ShowLobby();
    picture.Shoot("upgrade_lobby");

    // The sheet is anchored to the bottom edge and the buy button sits inside it.
    const engine::Vector2 buy = CentreOf(manager->Upgrade, "Button_Upgrade");
    EXPECT_GT(buy.y, 100);
    EXPECT_LT(buy.y, 560);
    const SDL_Color sheet = picture.At(540, 520);
    EXPECT_GT(ScreenPicture::Brightness(sheet), 200);
}

// A taller phone: the bars stay on their edges and the middle grows.
class TallScreenshotTest : public ScreenshotTest {
protected:
    int ScreenHeight() const override { return 2340; }
};

TEST_F(TallScreenshotTest, LobbyKeepsItsBarsOnTheEdges) {
    ShowLobby();
    picture.Shoot("upgrade_lobby_tall");
    const engine::Vector2 buy = CentreOf(manager->Upgrade, "Button_Upgrade");
    const engine::Vector2 coins = CentreOf(manager->CoinLife, "Coin");
    const engine::Vector2 title = CentreOf(manager->Title, "Logo");
    EXPECT_NEAR(buy.y, 160, 2) << "as high above the bottom edge as on a 9:16 screen";
    EXPECT_NEAR(coins.y, 2340 - 110, 2) << "as far below the top edge";
    EXPECT_NEAR(title.y, 2340 - 440, 2);
}

// Every screen shown on its own, to look at the layouts (run with
// --gtest_also_run_disabled_tests).
TEST_F(ScreenshotTest, DISABLED_Gallery) {
    for (UIEntity* entity : manager->AllUIEntities()) {
        for (UIEntity* other : manager->AllUIEntities())
            if (other->IsShow()) other->gameObject()->SetActive(false);
        entity->Show();
        picture.Shoot("gallery_" + entity->name);
    }
}

}  // namespace
}  // namespace screens_test
