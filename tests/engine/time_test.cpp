/*
 * Checks how frame time becomes scaled delta time and fixed steps. The tests set the time scale
 * and the step length through the global Time, run frames, and count FixedUpdate calls or read the
 * deltas that components saw. Together they cover the step rate, its regularity over a long run
 * and the limit on catching up after a stall.
 */
#include "engine/Time.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/GameObject.h"

using namespace engine;

class TimeTest : public EngineTest {};

TEST_F(TimeTest, FixedStepsPerSecondFollowTheTimeScale) {
    struct Case {
        float scale;
        float step;
        int frames;
        int expectedSteps;
    };
    // The game pairs the step with the scale: 1/60 at scale 1, 0.02 × scale below it.
    const Case cases[] = {
        {1.0f, 1.0f / 60.0f, 60, 60},
        {0.8f, 0.02f * 0.8f, 60, 50},  // 0.8 s of game time in 0.016 s steps
        {0.0f, 0.02f, 60, 0},
        {1.0f, 0.02f, 60, 50},
    };
    for (const Case& c : cases) {
        // A new recorder for each case starts its step count at zero.
        GameObject* o = scene().CreateGameObject("R");
        auto* r = o->AddComponent<Recorder>(&log, "r");
        Time::SetTimeScale(c.scale);
        Time::SetFixedDeltaTime(c.step);
        engine->RunFrames(c.frames);
        // One step of tolerance allows for the part of a step left over at the end and for
        // rounding.
        EXPECT_NEAR(r->fixedSteps, c.expectedSteps, 1) << "scale " << c.scale << " step " << c.step;
        scene().Destroy(o);
        engine->RunSimulatedFrame();
    }
}

TEST_F(TimeTest, OneStepEverySimulatedFrameAtScaleOneOverALongRun) {
    auto* r = scene().CreateGameObject("R")->AddComponent<Recorder>(&log, "r");
    Time::SetFixedDeltaTime(1.0f / 60.0f);
    struct StepCounter : Component {
        int lastSteps = 0, irregular = 0;
        Recorder* r = nullptr;
        void Update(float) override {
            // Counts frames with no step or several since the last Update, which is what rounding
            // drift between frame time and step length would cause.
            if (r->fixedSteps - lastSteps != 1) ++irregular;
            lastSteps = r->fixedSteps;
        }
    };
    auto* counter = scene().CreateGameObject("C")->AddComponent<StepCounter>();
    counter->r = r;
    engine->RunSimulatedFrame();
    counter->lastSteps = r->fixedSteps;
    // About 333 simulated seconds, long enough for small errors to add up; irregular is not reset,
    // so the first frame counts too.
    engine->RunFrames(20000);
    EXPECT_EQ(counter->irregular, 0);
}

TEST_F(TimeTest, DeltaTimeIsScaledAndCatchUpIsBounded) {
    struct Probe : Component {
        // The -1 values can't be real deltas, so a callback that did not run fails the
        // comparisons.
        float dt = -1;
        float fixedSeen = -1;
        int steps = 0;
        void Update(float d) override { dt = d; }
        void FixedUpdate(float d) override {
            fixedSeen = Time::deltaTime();
            (void)d;
            ++steps;
        }
    };
    auto* p = scene().CreateGameObject("P")->AddComponent<Probe>();
    Time::SetTimeScale(0.5f);
    engine->RunFrame(0.1);
    EXPECT_FLOAT_EQ(p->dt, 0.05f);
    // Inside a fixed step, deltaTime answers the step length.
    EXPECT_FLOAT_EQ(p->fixedSeen, Time::fixedDeltaTime());

    Time::SetTimeScale(1.0f);
    p->steps = 0;
    engine->RunFrame(10.0);  // a long stall: catch-up is capped by maximumDeltaTime
    // The extra step allows for time carried over from the frame before.
    EXPECT_LE(p->steps, static_cast<int>(Time::maximumDeltaTime() / Time::fixedDeltaTime()) + 1);
    EXPECT_FLOAT_EQ(p->dt, Time::maximumDeltaTime());
}
