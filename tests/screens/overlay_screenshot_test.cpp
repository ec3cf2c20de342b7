// A headless picture of the lobby's overlays (title, menu, top bar with its counters, start
// area with its hint) over the play field, written next to the test binary
// (screenshots/overlays/lobby_overlays.png) to be looked at, with checks that the parts are
// drawn where a player expects them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "OverlaysFixture.h"
#include "screens/MenuType.h"
#include "screens/UICoinLife.h"
#include "screens/UIType.h"
#include "support/ScreenPicture.h"

namespace overlays_test {
namespace {

using test_support::ScreenPicture;

class OverlayScreenshotTest : public OverlaysTest {
protected:
    void SetUp() override {
        OverlaysTest::SetUp();
        if (HasFatalFailure()) return;
        picture.Build(*engine, "overlays");
    }
    engine::Vector2 Centre(UIEntity& entity, const std::string& path) {
        return ScreenPicture::Centre(ScreenPicture::RectOf(Part(entity, path)));
    }

    ScreenPicture picture;
};

TEST_F(OverlayScreenshotTest, LobbyOverlays) {
    GameInfo::account.set_bestScore(48210);
    GameInfo::account.set_level(12);
    GameInfo::account.playerInfo.skins = {1, 2};
    GameInfo::account.playerInfo.selectedSkins = {1};
    manager->Swipe.Show();
    manager->Title.Show();
    manager->Menu.Show(MenuType::Lobby);
    manager->Top.Show(UIType::Lobby);
    GameInfo::SetGold(421270000);
    manager->CoinLife.GetComponent<UICoinLife>()->RefreshForCoin();
    Seconds(5.5);  // the start hint has grown in
    picture.Shoot("lobby_overlays");
    // The balance stays on one line in the bar ("421.27m").
    ScreenPicture::ExpectOneLineInBox(Part(manager->CoinLife, "Coin/Text"));

    // The menu's buttons sit in the upper corners, options left and the shop buttons right.
    const engine::Vector2 option = Centre(manager->Menu, "Lobby/Button_Option");
    const engine::Vector2 skin = Centre(manager->Menu, "Lobby/Button_Skin");
    EXPECT_LT(option.x, 300);
    EXPECT_GT(skin.x, 780);
    const SDL_Color optionFace = picture.At({option.x - 50, option.y});
    EXPECT_GT(optionFace.b, optionFace.r) << "blue options button";
    EXPECT_TRUE(On(manager->Menu, "Lobby/Button_Skin/New")) << "one background not selected";
    // The title's score is drawn in white over the field.
    const engine::Vector2 score = Centre(manager->Title, "Text_Score");
    int white = 0;
    for (int dx = -150; dx <= 150; dx += 2)
        white += ScreenPicture::Brightness(picture.At({score.x + dx, score.y})) > 230;
    EXPECT_GT(white, 5) << "digits of the best score";
    // The hint of the start area shows in the lower middle; the lobby bar has no score.
    EXPECT_FLOAT_EQ(Part(manager->Swipe, "Hint")->transform().localScale().x, 1.0f);
    EXPECT_FALSE(On(manager->Top, "Score"));
    EXPECT_FALSE(On(manager->Top, "Level"));
}

// The play bar: pause button on the left, level gauge with both level badges in the middle,
// score under it; none of them may cover another.
TEST_F(OverlayScreenshotTest, PlayOverlays) {
    GameInfo::account.set_level(12);
    manager->Top.Show(UIType::Play);
    Seconds(1.0);
    picture.Shoot("play_overlays");
    auto rectOf = [&](UIEntity& entity, const std::string& path) {
        return ScreenPicture::RectOf(Part(entity, path));
    };
    ASSERT_TRUE(manager->PauseButton.IsShow());
    const engine::Rect pause = rectOf(manager->PauseButton, "Button_Pause");
    for (const char* part : {"Level", "Score"}) {
        ASSERT_TRUE(On(manager->Top, part)) << part;
        EXPECT_FALSE(ScreenPicture::Overlap(pause, rectOf(manager->Top, part)))
            << "pause button over " << part;
    }
}

}  // namespace
}  // namespace overlays_test
