/*
 * Checks how Animation plays clips on the simulated clock: sampling curves, wrap modes, end
 * reports, listeners, diagnostics and time scale. Each test builds clips with Clip and AddCurve,
 * hands them to an Animation component, plays one and advances frames before reading transforms or
 * tints. Play writes the first keys at once, while later poses come from the frames, at 60 per
 * simulated second. End listeners run while a frame is being advanced, so they may change what is
 * playing.
 */
#include "engine/fx/Animation.h"

#include <gtest/gtest.h>

#include "FxTestSupport.h"
#include "engine/Routine.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Leaves `length` unset, in which case the clip lasts until its latest key; a test that needs a
// longer clip sets `length` itself.
AnimationClip Clip(std::string name, WrapMode wrap = WrapMode::Once) {
    AnimationClip c;
    c.name = std::move(name);
    c.wrapMode = wrap;
    return c;
}

// Hosts routines in tests.
struct Host : Component {};

}  // namespace

class AnimationTest : public FxTest {};

TEST_F(AnimationTest, ClipDrivesDescendantsByPathAndEndsOnItsLastKeys) {
    GameObject* popup = Make("Popup");
    GameObject* panel = Make("Panel", popup);
    GameObject* box = Make("Box1", panel);
    // Starts away from the first key (0, 0), so the check after Play fails unless x and y are
    // really written.
    box->transform().SetLocalPosition({9, 9, 3});
    AnimationClip c = Clip("Open");
    // Paths are relative to the object holding the Animation, and the empty path means that object
    // itself. The Panel keys are given with 0.5 s before 0 s; the checks below still expect 0.5 at
    // the start and (1, 2) at the end, so key order in the list must not matter.
    c.AddCurve("Panel/Box1", AnimatedProperty::Position, {{0, {0, 0}}, {0.5f, {2, 4}}})
        .AddCurve("Panel", AnimatedProperty::Scale, {{0.5f, {1, 2}}, {0, {0.5f, 0.5f}}})
        .AddCurve("", AnimatedProperty::Rotation, {{0, {0}}, {0.5f, {90}}});
    auto* anim = popup->AddComponent<Animation>();
    anim->AddClip(c);

    ASSERT_TRUE(anim->Play("Open"));
    // The first keys apply inside Play, so no frame shows the old pose.
    EXPECT_EQ(box->transform().localPosition(), (Vector3{0, 0, 3}));
    EXPECT_FLOAT_EQ(panel->transform().localScale().x, 0.5f);

    // 15 frames bring the clip half way between its keys: position (1, 2), scale y 0.5 + 1.5 / 2 =
    // 1.25, rotation 45.
    RunSeconds(0.25);
    EXPECT_NEAR(box->transform().localPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(box->transform().localPosition().y, 2.0f, 1e-4f);
    EXPECT_NEAR(panel->transform().localScale().y, 1.25f, 1e-4f);
    EXPECT_NEAR(popup->transform().localRotation(), 45.0f, 1e-3f);
    EXPECT_TRUE(anim->IsPlaying("Open"));

    // Now 75 frames in, far past the 0.5 s length. The final pose has to be the last keys
    // themselves and not the last sample before them, hence the exact comparisons.
    RunSeconds(1.0);
    EXPECT_EQ(box->transform().localPosition(), (Vector3{2, 4, 3}));  // z is not animated
    EXPECT_EQ(panel->transform().localScale(), (Vector3{1, 2, 1}));
    EXPECT_FLOAT_EQ(popup->transform().localRotation(), 90.0f);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_TRUE(diagnostics.empty());
}

TEST_F(AnimationTest, OnceClipEndIsReportedExactlyOnceAndSeenByAWaitingRoutine) {
    GameObject* o = Make("Popup");
    auto* anim = o->AddComponent<Animation>();
    // 0.75 s is 45 simulated frames, whose float sum falls just short of 0.75.
    anim->AddClip(Clip("Open").AddCurve("", AnimatedProperty::Scale, {{0, {0}}, {0.75f, {1}}}));
    int ends = 0;
    std::string endedName;
    anim->AddEndListener([&](const std::string& n) {
        ++ends;
        endedName = n;
        EXPECT_FALSE(anim->IsPlaying());  // already over when listeners hear of it
    });
    std::uint64_t seenAt = 0;
    auto* host = o->AddComponent<Host>();
    anim->Play("Open");
    // The routine takes its pointers as parameters and the outer lambda captures nothing.
    // Parameters are copied into the coroutine frame, whereas captures would live in the temporary
    // lambda object, which is gone after this statement while the routine is still waiting.
    host->StartRoutine([](Animation* a, std::uint64_t* seen) -> Routine {
        co_await WaitUntil{[a] { return !a->IsPlaying("Open"); }};
        *seen = Time::frameCount();
    }(anim, &seenAt));

    // Frame 44 is at about 0.733 s, still inside the clip. Frame 45 must count as the end although
    // the summed time is slightly under 0.75, so the end test needs a small margin.
    engine->RunFrames(44);
    EXPECT_TRUE(anim->IsPlaying("Open"));
    engine->RunFrames(1);
    EXPECT_FALSE(anim->IsPlaying("Open"));
    EXPECT_EQ(ends, 1);
    engine->RunFrames(60);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(anim->EndCount(), 1);
    EXPECT_EQ(endedName, "Open");
    EXPECT_EQ(seenAt, 46u);  // routines run before clips advance: the frame after the end
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 1.0f);

    // Playing again restarts it and ends once more; stopping reports no end.
    anim->Play("Open");
    // No frame has run since Play, so the 0 comes from the first key being applied inside the
    // call.
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 0.0f);
    engine->RunFrames(45);
    EXPECT_EQ(ends, 2);
    anim->Play("Open");
    engine->RunFrames(5);
    // Stopped at frame 5 of 45. The 60 frames that follow would be enough to reach the end, so an
    // unchanged count shows that a stopped clip reports nothing.
    anim->Stop();
    engine->RunFrames(60);
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(anim->IsPlaying());
}

TEST_F(AnimationTest, WrapModesAfterOneAndAQuarterLengths) {
    struct Case {
        WrapMode wrap;
        float x;
        bool playing;
        int ends;
    };
    // The clip moves x from 0 to 4 in one second and is read after 1.25 s. Once and ClampForever
    // hold the last key, 4; Loop is a quarter into its second pass, 0.25 × 4 = 1. ClampForever
    // reports its end yet still counts as playing, and Loop reports no end.
    for (const Case& k : {Case{WrapMode::Once, 4.0f, false, 1}, Case{WrapMode::Loop, 1.0f, true, 0},
                          Case{WrapMode::ClampForever, 4.0f, true, 1}}) {
        SCOPED_TRACE(static_cast<int>(k.wrap));
        GameObject* o = Make("Mover");
        auto* anim = o->AddComponent<Animation>();
        anim->AddClip(Clip("Move", k.wrap)
                          .AddCurve("", AnimatedProperty::Position, {{0, {0, 0}}, {1, {4, 0}}}));
        anim->Play("Move");
        RunSeconds(1.25);
        EXPECT_NEAR(o->transform().localPosition().x, k.x, 1e-3f);
        EXPECT_EQ(anim->IsPlaying("Move"), k.playing);
        EXPECT_EQ(anim->EndCount(), k.ends);
        RunSeconds(2.0);  // two more lengths: no further end reports
        EXPECT_EQ(anim->EndCount(), k.ends);
    }
}

TEST_F(AnimationTest, ConstantInterpolationStepsAndLengthCanOutlastTheKeys) {
    GameObject* o = Make("Blink");
    auto* anim = o->AddComponent<Animation>();
    AnimationClip c = Clip("Step");
    // One second longer than the last key, so the clip keeps playing and holds its final value
    // until 2 s.
    c.length = 2.0f;
    c.AddCurve("", AnimatedProperty::Position, {{0, {0, 0}}, {0.5f, {10, 0}}, {1, {20, 0}}},
               Interpolation::Constant);
    anim->AddClip(c);
    anim->Play("Step");
    // At 0.25 s a linear curve would give 5; a constant one keeps the key behind it, 0, until the
    // next key is reached.
    RunSeconds(0.25);
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 0.0f);
    // 0.75 s in all: past the key at 0.5 s, before the one at 1 s, so the value stays 10 where
    // linear would give 15.
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 10.0f);
    RunSeconds(0.75);  // 1.5 s: past the keys but inside the length
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 20.0f);
    EXPECT_TRUE(anim->IsPlaying());
    // 126 frames in all, or 2.1 s, which is past the set length.
    RunSeconds(0.6);
    EXPECT_FALSE(anim->IsPlaying());
}

TEST_F(AnimationTest, ColourAndAlphaCurvesSetEveryColorableOnTheTarget) {
    GameObject* o = Make("Panel");
    auto* a = o->AddComponent<Tint>();
    // Two tints share one object, so a curve that reached just the first of them would fail on
    // `b`.
    auto* b = o->AddComponent<Tint>();
    a->color = Color{1, 0, 0, 1};
    b->color = Color{0, 0, 1, 1};
    GameObject* child = Make("Title", o);
    auto* t = child->AddComponent<Tint>();
    auto* anim = o->AddComponent<Animation>();
    anim->AddClip(Clip("Fade")
                      .AddCurve("", AnimatedProperty::Alpha, {{0, {1}}, {1, {0}}})
                      .AddCurve("Title", AnimatedProperty::Color,
                                {{0, {0, 0, 0, 1}}, {1, {1, 0.5f, 0, 0.5f}}}));
    anim->Play("Fade");
    RunSeconds(0.5);
    // Alpha leaves the colour of each tint alone.
    EXPECT_NEAR(a->color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(b->color.a, 0.5f, 1e-4f);
    EXPECT_EQ(a->color.r, 1.0f);
    EXPECT_EQ(b->color.b, 1.0f);
    // A Color curve drives all four channels. Half way from (0, 0, 0, 1) to (1, 0.5, 0, 0.5) is
    // (0.5, 0.25, 0, 0.75).
    EXPECT_NEAR(t->color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(t->color.g, 0.25f, 1e-4f);
    EXPECT_NEAR(t->color.a, 0.75f, 1e-4f);
    RunSeconds(1.0);
    EXPECT_EQ(a->color, (Color{1, 0, 0, 0}));
    EXPECT_EQ(t->color, (Color{1, 0.5f, 0, 0.5f}));
}

TEST_F(AnimationTest, UnknownClipAndMissingPathAreDiagnosedWithoutHarm) {
    GameObject* o = Make("Button");
    auto* anim = o->AddComponent<Animation>();
    // One curve aims at a path that does not exist and the other at the object itself, which tells
    // a skipped curve apart from a clip that does not run at all.
    anim->AddClip(Clip("Press")
                      .AddCurve("Missing/Part", AnimatedProperty::Scale, {{0, {1}}, {1, {2}}})
                      .AddCurve("", AnimatedProperty::Position, {{0, {0, 0}}, {1, {1, 0}}}));

    EXPECT_FALSE(anim->Play("UI_Nope"));
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(anim->CurrentClip(), "");
    EXPECT_EQ(DiagnosticsWith("[Animation] no clip 'UI_Nope' on 'Button'"), 1);

    anim->Play("Press");
    RunSeconds(0.5);
    EXPECT_NEAR(o->transform().localPosition().x, 0.5f, 1e-4f);         // the rest still animates
    EXPECT_EQ(DiagnosticsWith("no object at path 'Missing/Part'"), 1);  // once, not every frame

    // An unknown name leaves the playing clip alone.
    EXPECT_FALSE(anim->Play("UI_Nope"));
    EXPECT_TRUE(anim->IsPlaying("Press"));
}

TEST_F(AnimationTest, TimeScaleZeroFreezesClipsAndOneResumesThem) {
    GameObject* o = Make("Mover");
    auto* anim = o->AddComponent<Animation>();
    anim->AddClip(
        Clip("Move").AddCurve("", AnimatedProperty::Position, {{0, {0, 0}}, {1, {1, 0}}}));
    anim->Play("Move");
    RunSeconds(0.5);
    Time::SetTimeScale(0.0f);
    // 300 frames still run, but at scale 0 they add no time to the clip.
    RunSeconds(5.0);
    EXPECT_NEAR(o->transform().localPosition().x, 0.5f, 1e-4f);
    EXPECT_TRUE(anim->IsPlaying());
    Time::SetTimeScale(0.5f);
    // At half speed these 0.5 s add 0.25 s to the clip, taking x from 0.5 to 0.75.
    RunSeconds(0.5);
    EXPECT_NEAR(o->transform().localPosition().x, 0.75f, 1e-4f);
}

TEST_F(AnimationTest, ListenersMayChainClipsAndSwitchObjectsOffDuringTheWalk) {
    // A: the popup; its end listener starts the close clip and switches B's object off.
    GameObject* popup = Make("Popup");
    auto* a = popup->AddComponent<Animation>();
    a->AddClip(Clip("Open").AddCurve("", AnimatedProperty::Scale, {{0, {0}}, {0.2f, {1}}}));
    a->AddClip(Clip("Close").AddCurve("", AnimatedProperty::Scale, {{0, {1}}, {0.2f, {0}}}));
    GameObject* badge = Make("Badge");
    auto* b = badge->AddComponent<Animation>();
    b->AddClip(Clip("Spin").AddCurve("", AnimatedProperty::Rotation, {{0, {0}}, {1, {360}}}));
    GameObject* third = Make("Third");
    auto* c = third->AddComponent<Animation>();
    c->AddClip(Clip("Spin").AddCurve("", AnimatedProperty::Rotation, {{0, {0}}, {1, {360}}}));

    // This runs in the middle of a frame's pass over the animations. It starts a clip on the
    // component being advanced and takes another component out of the pass, and neither may upset
    // the rest of it.
    a->AddEndListener([&](const std::string& name) {
        if (name == "Open") {
            a->Play("Close");
            badge->SetActive(false);
        }
    });
    a->Play("Open");
    b->Play("Spin");
    c->Play("Spin");
    RunSeconds(0.2);
    EXPECT_TRUE(a->IsPlaying("Close"));
    // Read from the transform instead of being computed, so the test does not depend on whether
    // `b` was advanced before or after `a` on the frame that switched it off.
    float frozen = badge->transform().localRotation();
    RunSeconds(0.2);
    // Open and Close last 12 frames each, so both have ended after 24 frames and each has been
    // counted.
    EXPECT_EQ(a->EndCount(), 2);
    EXPECT_FLOAT_EQ(popup->transform().localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(badge->transform().localRotation(), frozen);  // inactive: not advanced
    // The component after the one that left was not skipped on that frame.
    EXPECT_NEAR(third->transform().localRotation(), 0.4f * 360.0f, 1e-2f);
    badge->SetActive(true);  // comes back where it stopped
    // 0.1 s at 360 degrees per second adds 36 degrees to the pose it was frozen in.
    RunSeconds(0.1);
    EXPECT_NEAR(badge->transform().localRotation(), frozen + 36.0f, 1e-2f);
}

TEST_F(AnimationTest, ListenerOfADestroyedOwnerIsDropped) {
    GameObject* o = Make("Popup");
    auto* anim = o->AddComponent<Animation>();
    anim->AddClip(Clip("Open").AddCurve("", AnimatedProperty::Scale, {{0, {0}}, {0.1f, {1}}}));
    GameObject* screen = Make("Screen");
    auto* listener = screen->AddComponent<Host>();
    int calls = 0;
    // The second argument names an owner for the callback; once that component is destroyed, the
    // callback is no longer called.
    anim->AddEndListener([&calls](const std::string&) { ++calls; }, listener);
    scene().Destroy(screen);
    engine->RunSimulatedFrame();
    anim->Play("Open");
    RunSeconds(0.5);
    EXPECT_EQ(calls, 0);
    // The end itself still happens and is counted; just the call to the dropped listener is
    // missing.
    EXPECT_EQ(anim->EndCount(), 1);
}

TEST_F(AnimationTest, RewindReturnsToTheFirstKeys) {
    GameObject* o = Make("Tab");
    auto* anim = o->AddComponent<Animation>();
    anim->AddClip(Clip("Pulse").AddCurve("", AnimatedProperty::Scale, {{0, {1}}, {1, {2}}}));
    anim->Play("Pulse");
    RunSeconds(0.5);
    anim->Stop();
    // Half way through, the scale is about 1.5. Rewind writes the first key's value straight away,
    // without a frame, and does not start the clip.
    anim->Rewind("Pulse");
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 1.0f);
    EXPECT_FALSE(anim->IsPlaying());
}
