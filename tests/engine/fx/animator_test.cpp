/*
 * Checks that an Animator moves between states as its parameters change and its clips end, and
 * that entering a state plays that state's clip. Most tests use the popup controller from
 * MakePopup, change a parameter, run a frame and then read the state and the panel's scale.
 * Transitions are taken while frames run, whereas Play enters a state inside the call.
 */
#include "engine/fx/Animator.h"

#include <gtest/gtest.h>

#include "FxTestSupport.h"

using namespace engine;

namespace {

// The curve targets the path "Panel", so the object with the Animator needs a child of that name.
AnimationClip ScaleClip(std::string name, float from, float to, float length,
                        WrapMode wrap = WrapMode::Once) {
    AnimationClip c;
    c.name = std::move(name);
    c.wrapMode = wrap;
    c.AddCurve("Panel", AnimatedProperty::Scale, {{0, {from}}, {length, {to}}});
    return c;
}

}  // namespace

class AnimatorTest : public FxTest {
protected:
    // A popup controller: Idle → Open while isOpen, Open → Close when it clears, Close → Idle
    // after the close clip.
    Animator* MakePopup() {
        root = Make("Popup");
        panel = Make("Panel", root);
        auto* a = root->AddComponent<Animator>();
        a->AddClip(ScaleClip("UI_Open", 0, 1, 0.25f));
        a->AddClip(ScaleClip("UI_Close", 1, 0, 0.25f));
        a->AddParameter("isOpen", false);
        a->AddState("Idle");
        a->AddState("Open", "UI_Open");
        a->AddState("Close", "UI_Close");
        // An empty source state matches any state. The entry in braces is a condition: the
        // parameter and the value it must have.
        a->AddTransition({"", "Open", {{"isOpen", true}}});
        a->AddTransition({"Open", "Close", {{"isOpen", false}}});
        // There are no conditions here; the final `true` makes the transition wait until the Close
        // clip is over.
        a->AddTransition({"Close", "Idle", {}, true});
        return a;
    }
    // Reads `panel`, which is null until the test has built its objects.
    float PanelScale() const { return panel->transform().localScale().x; }
    GameObject* root = nullptr;
    GameObject* panel = nullptr;
};

TEST_F(AnimatorTest, SetBoolSwitchesStatesAndTheirClips) {
    Animator* a = MakePopup();
    engine->RunSimulatedFrame();
    EXPECT_EQ(a->CurrentState(), "Idle");  // the first state is the default
    EXPECT_FALSE(a->IsPlaying());

    a->SetBool("isOpen", true);
    EXPECT_TRUE(a->GetBool("isOpen"));
    engine->RunSimulatedFrame();
    EXPECT_EQ(a->CurrentState(), "Open");
    EXPECT_TRUE(a->IsPlaying());
    // Twice the clip's 0.25 s, so the clip ends while isOpen is still true. The controller has to
    // stay in Open with nothing playing.
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(PanelScale(), 1.0f);
    EXPECT_EQ(a->CurrentState(), "Open");  // the any-state transition does not restart it
    EXPECT_FALSE(a->IsPlaying());

    int ends = 0;
    // The listener is given the name of the state, "Close", and not that of its clip, "UI_Close".
    a->AddEndListener([&](const std::string& state) { ends += state == "Close"; });
    a->SetBool("isOpen", false);
    engine->RunSimulatedFrame();
    EXPECT_EQ(a->CurrentState(), "Close");
    RunSeconds(0.25);
    EXPECT_FLOAT_EQ(PanelScale(), 0.0f);
    EXPECT_EQ(ends, 1);
    engine->RunSimulatedFrame();
    EXPECT_EQ(a->CurrentState(), "Idle");  // atEnd: taken once the close clip is over
    EXPECT_TRUE(diagnostics.empty());
}

TEST_F(AnimatorTest, UnknownParameterOrStateIsDiagnosedAndChangesNothing) {
    Animator* a = MakePopup();
    engine->RunSimulatedFrame();
    // The misspelt name is reported by SetBool and again by GetBool, which makes the two messages
    // expected below; HasParameter asks without logging.
    a->SetBool("isOpne", true);
    EXPECT_FALSE(a->GetBool("isOpne"));
    EXPECT_FALSE(a->HasParameter("isOpne"));
    EXPECT_EQ(DiagnosticsWith("[Animator] unknown parameter 'isOpne' on 'Popup'"), 2);
    EXPECT_FALSE(a->Play("Opened"));
    EXPECT_EQ(DiagnosticsWith("[Animator] no state 'Opened'"), 1);
    engine->RunFrames(10);
    EXPECT_EQ(a->CurrentState(), "Idle");
    EXPECT_FALSE(a->GetBool("isOpen"));
}

TEST_F(AnimatorTest, PlayEntersAStateAtOnceAndRestartsItsClip) {
    Animator* a = MakePopup();
    // No frame has run yet, so Play must work before the controller has entered its default state
    // through a frame.
    ASSERT_TRUE(a->Play("Close"));
    EXPECT_EQ(a->CurrentState(), "Close");
    EXPECT_FLOAT_EQ(PanelScale(), 1.0f);  // first key applied inside Play
    RunSeconds(0.1);
    // After 0.1 s of 0.25 s the scale is down to about 0.6. Playing the current state again must
    // start its clip over, which brings it back to 1.
    a->Play("Close");
    EXPECT_FLOAT_EQ(PanelScale(), 1.0f);
}

TEST_F(AnimatorTest, LoopingStateClipKeepsPlayingUntilATransitionLeaves) {
    root = Make("Tank");
    panel = Make("Panel", root);
    auto* a = root->AddComponent<Animator>();
    a->AddClip(ScaleClip("Tank_Shoot", 1, 2, 0.5f, WrapMode::Loop));
    a->AddParameter("Shoot");
    a->AddState("Idle");
    a->AddState("Shoot", "Tank_Shoot");
    a->AddTransition({"Idle", "Shoot", {{"Shoot", true}}});
    a->AddTransition({"Shoot", "Idle", {{"Shoot", false}}});
    a->SetBool("Shoot", true);
    RunSeconds(1.25);  // two and a half loops
    EXPECT_TRUE(a->IsPlaying());
    // 1.25 s is two loops of 0.5 s plus 0.25 s, half way from 1 to 2.
    EXPECT_NEAR(PanelScale(), 1.5f, 2e-2f);
    a->SetBool("Shoot", false);
    engine->RunSimulatedFrame();
    EXPECT_EQ(a->CurrentState(), "Idle");
    // Idle has no clip, so entering it also ends the looping one.
    EXPECT_FALSE(a->IsPlaying());
}
