/*
 * Runs tweens by stepping the fixture's frames of 1/60 s and checks where the object stands and
 * which completion callbacks ran. Durations are in seconds, so each loop's frame count decides how
 * far a tween has got. Tween::ActiveCount() shows whether finished or dropped tweens have left the
 * shared list.
 */
#include "engine/render/Tween.h"

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/Time.h"

namespace {

using engine::Tween;
using engine::Vector3;

class TweenTest : public rendertest::RenderTest {};

TEST_F(TweenTest, MovesWithEasingReachesTheTargetAndCompletesOnce) {
    engine::GameObject* o = scene().CreateGameObject("Camera");
    o->transform().SetPosition({0, 0, -10});
    int done = 0;
    Tween::Move(o, {0, -0.8f, -10}, 0.5f, [&] { ++done; });
    Frame();  // 1/60 s in: eased in, so well short of a linear move
    const float early = o->transform().position().y;
    EXPECT_LT(early, 0.0f);
    // A linear move would cover 0.8 × (1/60) / 0.5 = 0.8 / 30, about 0.027, in this frame.
    EXPECT_GT(early, -0.8f * (1.0f / 30.0f));
    for (int i = 0; i < 14; ++i) Frame();
    EXPECT_NEAR(o->transform().position().y, -0.4f, 0.01f);  // halfway at half time
    // With these, 31 frames (about 0.517 s) have passed, just over the 0.5 s duration; the exact
    // comparison below wants the target itself, not a near value.
    for (int i = 0; i < 16; ++i) Frame();
    EXPECT_EQ(o->transform().position(), (Vector3{0, -0.8f, -10}));
    EXPECT_EQ(done, 1);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, ANewTweenOfTheSamePropertyReplacesTheOld) {
    engine::GameObject* o = scene().CreateGameObject("Button");
    std::string log;
    Tween::Scale(o, {0.9f, 0.9f, 1}, 0.2f, [&] { log += "press "; });
    Tween::Move(o, {1, 1, 0}, 0.1f, [&] { log += "move "; });
    Frame();
    // Replacing the first scale drops its callback too, so "press " is never logged, while the
    // move, another property, runs on.
    Tween::Scale(o, {1, 1, 1}, 0.1f, [&] { log += "release "; });
    // 20 frames are 0.33 s, longer than the replaced 0.2 s tween, so it would have logged by now
    // had it survived.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(log, "move release ");
    EXPECT_EQ(o->transform().localScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(o->transform().position(), (Vector3{1, 1, 0}));
}

TEST_F(TweenTest, DestroyedObjectsEndSilentlyAndTimeScaleZeroHolds) {
    engine::GameObject* gone = scene().CreateGameObject("Coin");
    engine::GameObject* held = scene().CreateGameObject("Held");
    int calls = 0;
    Tween::Move(gone, {5, 5, 0}, 0.2f, [&] { ++calls; });
    Tween::Move(held, {5, 5, 0}, 0.2f, [&] { ++calls; });
    Frame();
    scene().Destroy(gone);
    engine::Time::SetTimeScale(0);
    const Vector3 before = held->transform().position();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(held->transform().position(), before);
    // A tween held by time scale 0 still counts as active; the destroyed object's does not.
    EXPECT_EQ(Tween::ActiveCount(), 1);
    engine::Time::SetTimeScale(1);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(held->transform().position(), (Vector3{5, 5, 0}));
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, CompletionsMayChainTweensOnTheSameObject) {
    engine::GameObject* o = scene().CreateGameObject("Popup");
    std::string log;
    // The callback starts a tween of the property that has just finished, so ending the old one
    // must not remove the new one.
    Tween::Scale(o, {1.2f, 1.2f, 1}, 0.1f, [&] {
        log += "grow ";
        Tween::Scale(o, {1, 1, 1}, 0.1f, [&] { log += "settle "; });
    });
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(log, "grow settle ");
    EXPECT_EQ(o->transform().localScale(), (Vector3{1, 1, 1}));
}

}  // namespace
