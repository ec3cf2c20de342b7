// The play overlays on their real templates: the pause button and pause screen with the back
// key in the play states, the start area, and the upgrade tutorial's hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OverlaysFixture.h"
#include "engine/Input.h"
#include "engine/render/Camera.h"
#include "flow/DesktopGame.h"
#include "flow/presentation/MainCamera.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/MnExtention.h"
#include "screens/UIPause.h"
#include "screens/UIPauseButton.h"
#include "screens/UISwipe.h"
#include "screens/UITutorial.h"
#include "screens/UIType.h"

namespace overlays_test {
namespace {

using Calls = std::vector<std::string>;

// What the play and retry states do with the back key: show the pause screen. Made before any
// overlay is shown, so it runs before the pause screen in a frame, as the scene flow does.
class BackKeyPauses : public MnExtention {
public:
    // Both this component and the pause screen see the same key press in one frame, and this one
    // runs first. That is the order in which a press could open the screen and close it again at
    // once.
    void Kel_OnUpdate(float) override {
        if (engine::Input::GetBackKeyDown()) UIManager::Instance()->Pause.Show();
    }
};

// Starts from a running level with the play bar up. ExpectPlaying and ExpectPaused are the two
// states the tests move between, and the calls list shows what was done on the way and in which
// order.
class OverlayPauseTest : public OverlaysTest {
protected:
    void SetUp() override {
        OverlaysTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        state = ScenePlayState::ScenePlayStatePlay;
        scene().CreateGameObject("PlayState")->AddComponent<BackKeyPauses>();
        manager->Top.Show(UIType::Play);
        Seconds(0.5);
        // Drops whatever showing the bar recorded, so the tests can compare the list exactly with
        // their own steps.
        calls.clear();
    }
    UIPause* pause() { return Screen<UIPause>(manager->Pause); }
    static float Scale() { return engine::Time::timeScale(); }
    // Resuming has to restore the normal time scale and the 1/60 s fixed step as well as the three
    // bars. isUsePaused is left out because closing the pause screen records no NotUsePaused;
    // going home does.
    void ExpectPlaying() {
        EXPECT_FALSE(manager->Pause.IsShow());
        EXPECT_FLOAT_EQ(Scale(), 1.0f);
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 1.0f / 60.0f);
        EXPECT_TRUE(manager->Top.IsShow());
        EXPECT_TRUE(manager->CoinLife.IsShow());
        EXPECT_TRUE(manager->PauseButton.IsShow());
    }
    void ExpectPaused() {
        EXPECT_TRUE(manager->Pause.IsShow());
        EXPECT_FLOAT_EQ(Scale(), 0.0f);
        EXPECT_FALSE(manager->Top.IsShow());
        EXPECT_FALSE(manager->CoinLife.IsShow());
        EXPECT_FALSE(manager->PauseButton.IsShow());
        EXPECT_TRUE(isUsePaused);
    }
};

TEST_F(OverlayPauseTest, PauseButtonStopsTimeAndResumeStartsIt) {
    Tap(Part(manager->PauseButton, "Button_Pause"));
    ExpectPaused();
    EXPECT_EQ(calls, (Calls{"HideBanner", "UsePaused"}));
    // Frames keep running at time scale 0, but the scaled clock must show exactly the same value
    // after thirty of them.
    const double before = engine::Time::time();
    Frames(30);
    EXPECT_DOUBLE_EQ(engine::Time::time(), before) << "no time passes while paused";

    // The buttons work with time stopped.
    Tap(Part(manager->Pause, "Panel/Button_Close"));
    ExpectPlaying();
    // The list was not cleared after pausing, so the first two entries belong to the pause and the
    // last one to the resume.
    EXPECT_EQ(calls, (Calls{"HideBanner", "UsePaused", "HideMiddleBanner"}));
}

TEST_F(OverlayPauseTest, TheDesktopPauseKeyPausesAndResumesThroughTheButtons) {
    EXPECT_TRUE(DesktopGame::IsPlayingLevel());
    DesktopGame::TogglePause();
    ExpectPaused();
    Frames(5);
    DesktopGame::TogglePause();
    ExpectPlaying();
    // The same three calls as with tapped buttons, so the key takes the same path and skips none
    // of its side effects.
    EXPECT_EQ(calls, (Calls{"HideBanner", "UsePaused", "HideMiddleBanner"}));
    // Outside a level there is no pause button to press.
    state = ScenePlayState::ScenePlayStateLobby;
    EXPECT_FALSE(DesktopGame::IsPlayingLevel());
    // The button is taken down and given half a second to close, so the toggle below finds nothing
    // to press and must leave the pause screen down.
    manager->PauseButton.Hide();
    Seconds(0.5);
    DesktopGame::TogglePause();
    EXPECT_FALSE(manager->Pause.IsShow());
}

TEST_F(OverlayPauseTest, BackKeyPausesAndResumesInThePlayStates) {
    for (ScenePlayState playState :
         {ScenePlayState::ScenePlayStatePlay, ScenePlayState::ScenePlayStateRetry}) {
        SCOPED_TRACE(MnEnumName(playState));
        state = playState;
        Back();
        ExpectPaused();  // the key that paused did not also resume
        Frames(5);
        // On this press BackKeyPauses calls Show on the screen that is already open, before the
        // pause screen gets its turn. The frame must still end resumed.
        Back();
        ExpectPlaying();
        EXPECT_FALSE(manager->Close.IsShow()) << "no quit offer in a play state";
        // Lets a few frames pass so the second round, in the retry state, starts with the last key
        // press over.
        Frames(5);
    }
}

TEST_F(OverlayPauseTest, HomeGoesToTheLobbyInOrder) {
    UIPause::Hooks hooks = UIPause::GetHooks();
    // Replaces one hook in a copy of the current set, so the others keep recording. "Saved" is
    // added only if the save is already in the trace when the state changes, which proves that
    // saving comes before the move to the lobby.
    hooks.SetScenePlayState = [this](ScenePlayState next) {
        if (TraceHas("save")) calls.push_back("Saved");
        SetState(next);
    };
    UIPause::SetHooks(hooks);
    Tap(Part(manager->PauseButton, "Button_Pause"));
    calls.clear();
    Tap(Part(manager->Pause, "Panel/Button_Home"));
    EXPECT_EQ(calls,
              (Calls{"ResetSpawners", "ResetBattleInfo", "Saved", "State:ScenePlayStateLobby",
                     "GameEnd", "NotUsePaused", "HideMiddleBanner"}));
    EXPECT_EQ(LogCount("no backend: play_end"), 1) << "the play-end event was sent";
    EXPECT_FALSE(manager->Pause.IsShow());
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    // Unlike a resume, going home leaves the pause button down while the top bar returns.
    EXPECT_FALSE(manager->PauseButton.IsShow());
    EXPECT_TRUE(manager->Top.IsShow());
}

TEST_F(OverlayPauseTest, HideWithoutAPauseChangesNothing) {
    // Leaving the play state hides the pause screen whether or not it is up.
    Kel_Utils::SetTimeScale(0.8f);
    // With the button off and the scale at 0.8, which is neither the paused 0 nor the normal 1, a
    // Hide that wrongly ran the resume steps would show up in both values.
    Screen<UIPauseButton>(manager->PauseButton)->SetActive(false);
    manager->Pause.Hide();
    EXPECT_FLOAT_EQ(Scale(), 0.8f);
    EXPECT_FALSE(manager->PauseButton.IsShow());
    EXPECT_TRUE(calls.empty());
}

TEST_F(OverlayPauseTest, TheCameraHoldsStillWhilePaused) {
    engine::GameObject* cameraObject = scene().CreateGameObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>();
    auto* camera = cameraObject->AddComponent<MainCamera>();
    camera->PlayCameraShake(60.0f, 2.0f);
    // Gets the shake under way before the pause, so there is a movement to stop.
    Frames(3);
    manager->Pause.Show();
    // Checked on ten frames in a row, because a camera that still shook could pass through its
    // rest position on a single one.
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        const engine::Vector3 at = cameraObject->transform().position();
        EXPECT_FLOAT_EQ(at.x, 0.0f);
        EXPECT_FLOAT_EQ(at.y, camera->PlayHeight());
    }
}

class OverlaySwipeTest : public OverlaysTest {
protected:
    float HintScale() { return Part(manager->Swipe, "Hint")->transform().localScale().x; }
};

TEST_F(OverlaySwipeTest, HintGrowsAfterFiveIdleSeconds) {
    manager->Swipe.Show();
    EXPECT_FLOAT_EQ(HintScale(), 0.0f);
    Seconds(4.9);
    EXPECT_FLOAT_EQ(HintScale(), 0.0f);
    // Brings the total to 5.3 s, just past the five idle seconds plus 0.2 s of growth. At 4.9 s
    // the hint had to be still at zero.
    Seconds(0.4);
    EXPECT_FLOAT_EQ(HintScale(), 1.0f) << "grown in 0.2 s";
    // Long enough for another five-second wait to run out; the hint must stay grown and not start
    // over.
    Seconds(6);
    EXPECT_FLOAT_EQ(HintScale(), 1.0f);

    // Each visit starts hidden again.
    manager->Swipe.Hide();
    manager->Swipe.Show();
    EXPECT_FLOAT_EQ(HintScale(), 0.0f);
    // Short of five seconds counted from this Show. Idle time carried over from the first visit
    // would have grown the hint by now.
    Seconds(4.5);
    EXPECT_FLOAT_EQ(HintScale(), 0.0f);
}

TEST_F(OverlaySwipeTest, ATouchStartsTheLevelExceptAfterAClear) {
    manager->Swipe.Show();
    // The same tap is made twice with just the state changed, so the difference in calls comes
    // from the state alone.
    state = ScenePlayState::ScenePlayStateSuccess;
    Tap(manager->Swipe.gameObject());
    EXPECT_TRUE(calls.empty());
    state = ScenePlayState::ScenePlayStateLobby;
    Tap(manager->Swipe.gameObject());
    EXPECT_EQ(calls, (Calls{"State:ScenePlayStatePlay"}));
}

using OverlayTutorialTest = OverlaysTest;

TEST_F(OverlayTutorialTest, ShowPlaysTheHandAndHideRecordsTheFirstUpgradeOnce) {
    manager->Upgrade.Show();
    engine::GameObject* hand = Part(manager->Upgrade, "Tutorial");
    // Fatal, because the lines below use the pointer.
    ASSERT_NE(hand, nullptr);
    auto* tutorial = hand->AddComponent<UITutorial>();
    hand->SetActive(true);
    tutorial->Show(UICustomData{});
    ASSERT_NE(tutorial->animTutorial, nullptr);
    EXPECT_TRUE(tutorial->animTutorial->_animation->IsPlaying("Tutorial"));

    tutorial->Hide();
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_EQ(LogCount("no backend: first_upgrade"), 1);
    tutorial->Hide();  // the upgrade screen closing without its tutorial up
    // The count covers the whole log, so staying at 1 means the second Hide sent no further event.
    EXPECT_EQ(LogCount("no backend: first_upgrade"), 1);
}

}  // namespace
}  // namespace overlays_test
