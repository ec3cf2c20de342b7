// Showing and hiding screens, the common popup, the quit confirmation and the back-key stack,
// on the real templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/ui/Text.h"
#include "screens/UICommon.h"
#include "screens/UIType.h"
#include "screens/UIUpgrade.h"

namespace screens_test {
namespace {

using Lines = std::vector<std::string>;

class LoadedScreensTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        LoadAllScreens();
        trace.clear();
    }
    UICommon* common() { return manager->Common.GetComponent<UICommon>(); }
    std::size_t Stack() const { return manager->uiEntitiesForEsc.size(); }
    void InState(ScenePlayState state) {
        UIHooks::currentScenePlayState = [state] { return state; };
    }
};

TEST_F(LoadedScreensTest, ShowAndHideAreTracedWhenTheyTakeEffect) {
    manager->Blur.Show(12345);  // data is ignored
    EXPECT_TRUE(manager->Blur.IsShow());
    manager->Blur.Hide();
    EXPECT_FALSE(manager->Blur.IsShow());
    manager->Loading.Show();
    manager->Loading.Hide();
    EXPECT_EQ(ScreenLines(), (Lines{"Blur:show", "Blur:hide", "Loading:show", "Loading:hide"}));

    // A screen that animates its close goes off, and is traced, when the clip ends.
    trace.clear();
    manager->Close.Show();
    Seconds(0.5);
    manager->Close.Hide();
    EXPECT_TRUE(manager->Close.IsShow());
    EXPECT_EQ(ScreenLines(), (Lines{"Close:show"}));
    Seconds(0.5);
    EXPECT_FALSE(manager->Close.IsShow());
    EXPECT_EQ(ScreenLines(), (Lines{"Close:show", "Close:hide"}));

    // The debug tools switch every shown screen off and back on.
    manager->Top.Show(UIType::Lobby);
    manager->Title.Show();
    manager->EnableUIEntites();
    EXPECT_FALSE(manager->Top.IsShow());
    EXPECT_FALSE(manager->Title.IsShow());
    manager->ShowLastEnableUIEntites();
    EXPECT_TRUE(manager->Top.IsShow());
    EXPECT_TRUE(manager->Title.IsShow());
    EXPECT_TRUE(manager->uiEntitesForLastActive.empty());
}

TEST_F(LoadedScreensTest, CommonPopupShowsItsTextAndOkRunsTheCompletionOnce) {
    int done = 0;
    manager->Common.Show(138, [&] { ++done; });
    ASSERT_NE(common()->title, nullptr);
    EXPECT_EQ(common()->title->text, English(138));
    EXPECT_FALSE(common()->title->text.empty());
    EXPECT_EQ(PopupTexts(), (std::vector<int>{138}));
    EXPECT_EQ(Stack(), 1u) << "the back key may close it";
    Seconds(0.5);

    Tap(Part(manager->Common, "Panel/Box1/Button_OK"));
    EXPECT_EQ(Stack(), 0u);
    Tap(Part(manager->Common, "Panel/Box1/Button_OK"));  // a second press while it closes
    Seconds(0.2);
    EXPECT_EQ(done, 1) << "after the OK button's press clip";
    EXPECT_TRUE(manager->Common.IsShow()) << "the closing clip still plays";
    Seconds(0.5);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(manager->Common.IsShow());
    EXPECT_EQ(ScreenLines(), (Lines{"Common:show", "Common:hide"}));

    // The back key closes it as OK does; a message shown from the completion stays up.
    manager->Common.Show(136, [&] { manager->Common.Show(135); });
    Seconds(0.5);
    Back();
    Seconds(1);
    EXPECT_TRUE(manager->Common.IsShow());
    EXPECT_EQ(common()->title->text, English(135));
    EXPECT_EQ(PopupTexts(), (std::vector<int>{138, 136, 135}));
    EXPECT_EQ(Stack(), 1u);
}

TEST_F(LoadedScreensTest, BackInTheLobbyOffersToQuitAndClosesTheOffer) {
    for (ScenePlayState state :
         {ScenePlayState::ScenePlayStateNone, ScenePlayState::ScenePlayStateIntro,
          ScenePlayState::ScenePlayStateLobby}) {
        SCOPED_TRACE(MnEnumName(state));
        InState(state);
        Back();
        EXPECT_TRUE(manager->Close.IsShow());
        EXPECT_EQ(Stack(), 1u);
        Seconds(0.5);
        Back();
        Seconds(0.5);
        EXPECT_FALSE(manager->Close.IsShow());
        EXPECT_EQ(Stack(), 0u);
    }
    EXPECT_FALSE(engine->QuitRequested());

    // No closes it through its button; Yes quits.
    Back();
    Seconds(0.5);
    Tap(Part(manager->Close, "Panel/Box1/Button_No"));
    EXPECT_EQ(Stack(), 0u);
    Seconds(1);
    EXPECT_FALSE(manager->Close.IsShow());
    EXPECT_FALSE(engine->QuitRequested());
    Back();
    Seconds(1.1);  // the No button's one-second lock has passed
    Tap(Part(manager->Close, "Panel/Box1/Button_Yes"));
    Seconds(0.5);
    EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(LoadedScreensTest, BackDuringPlayDoesNothingHere) {
    for (ScenePlayState state :
         {ScenePlayState::ScenePlayStatePlay, ScenePlayState::ScenePlayStateFail,
          ScenePlayState::ScenePlayStateSuccess, ScenePlayState::ScenePlayStateReadyToNextLevel,
          ScenePlayState::ScenePlayStateRetry}) {
        SCOPED_TRACE(MnEnumName(state));
        InState(state);
        Back();
        Seconds(0.5);
        EXPECT_FALSE(manager->Close.IsShow());
    }
    EXPECT_TRUE(ScreenLines().empty());
}

TEST_F(LoadedScreensTest, TwoPopupsCloseInReverseOrder) {
    InState(ScenePlayState::ScenePlayStateLobby);
    int first = 0, second = 0;
    manager->Common.Show(138, [&] { ++first; });
    manager->Close.Show();
    Seconds(0.5);
    ASSERT_EQ(Stack(), 2u);

    Back();
    Seconds(0.5);
    EXPECT_FALSE(manager->Close.IsShow());
    EXPECT_TRUE(manager->Common.IsShow());
    Back();
    Seconds(0.8);
    EXPECT_FALSE(manager->Common.IsShow());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(Stack(), 0u);
    EXPECT_EQ(ScreenLines(), (Lines{"Common:show", "Close:show", "Close:hide", "Common:hide"}));

    // A popup switched off some other way is no longer closed by the key: the key goes on to
    // the one below it, then to the quit offer.
    manager->Common.Show(138, [&] { ++second; });
    manager->Close.Show();
    manager->Close.gameObject()->SetActive(false);
    Back();
    Seconds(0.8);
    EXPECT_FALSE(manager->Common.IsShow());
    EXPECT_EQ(second, 1);
    Back();
    EXPECT_TRUE(manager->Close.IsShow());
}

TEST_F(LoadedScreensTest, ScreenClosingItselfLeavesOnlyItsOwnEntry) {
    InState(ScenePlayState::ScenePlayStateLobby);
    manager->Common.Show(138);
    manager->Close.Show();
    Seconds(0.5);
    // The lower popup closes through its own button while the other stays on top.
    common()->OnButton_Ok();
    Seconds(0.8);
    ASSERT_EQ(Stack(), 1u);
    EXPECT_EQ(manager->uiEntitiesForEsc.back().Get(), manager->Close.uiBase.Get());
    // Leaving an empty stack never offers the quit confirmation by itself.
    Tap(Part(manager->Close, "Panel/Box1/Button_No"));
    Seconds(0.8);
    EXPECT_EQ(Stack(), 0u);
    EXPECT_FALSE(manager->Close.IsShow());
    // Showing a popup twice puts it on the stack once.
    manager->Common.Show(138);
    manager->Common.Show(138);
    EXPECT_EQ(Stack(), 1u);
}

TEST_F(LoadedScreensTest, BackTogglesTheQuitOfferWhileTheUpgradeTutorialShows) {
    InState(ScenePlayState::ScenePlayStateLobby);
    manager->Upgrade.Show();
    auto* upgrade = manager->Upgrade.GetComponent<UIUpgrade>();
    ASSERT_NE(upgrade, nullptr);
    upgrade->tutorialsObject->SetActive(true);
    manager->Common.Show(138);
    Seconds(0.5);

    Back();
    EXPECT_TRUE(manager->Close.IsShow());
    EXPECT_TRUE(manager->Common.IsShow()) << "the popup stays";
    Seconds(0.5);
    Back();
    Seconds(0.5);
    EXPECT_FALSE(manager->Close.IsShow());
    EXPECT_TRUE(manager->Common.IsShow());
    EXPECT_EQ(Stack(), 1u) << "only the popup is left";

    // With the tutorial gone the key closes the popup again.
    upgrade->tutorialsObject->SetActive(false);
    Back();
    Seconds(0.8);
    EXPECT_FALSE(manager->Common.IsShow());
    EXPECT_FALSE(manager->Close.IsShow());
}

}  // namespace
}  // namespace screens_test
