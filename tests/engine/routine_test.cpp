/*
 * Checks how coroutine routines are driven by a component and the frame loop. StartRoutine runs a
 * routine up to its first suspension before it returns; later steps are resumed by the frames,
 * after the component updates. The tests step simulated frames by hand at 60 a second and read the
 * order of events from the shared log, from counters or from captured error messages. They cover
 * the waits, nesting, starting and stopping from inside a step, a throwing step and the
 * destruction of the host.
 */
#include "engine/Routine.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

using namespace engine;
using Steps = std::vector<std::string>;

namespace {
struct Host : Component {
    // Marks the component updates in the log, so a test can tell that a routine resumed after them
    // in the same frame. It writes through log unchecked, so the pointer has to be set before the
    // first frame, as MakeHost does.
    void Update(float) override { log->push_back("update"); }
    Steps* log = nullptr;
};

Routine Script(Steps* log) {
    log->push_back("first");
    co_await NextFrame{};
    log->push_back("second");
    co_await Seconds{0.5f};
    log->push_back("after-wait");
}
}  // namespace

class RoutineTest : public EngineTest {
protected:
    Host* MakeHost(Steps* log) {
        auto* h = scene().CreateGameObject("host")->AddComponent<Host>();
        h->log = log;
        return h;
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartThenResumesAfterUpdates) {
    Host* h = MakeHost(&log);
    h->StartRoutine(Script(&log));
    EXPECT_EQ(log, (Steps{"first"}));
    engine->RunSimulatedFrame();
    EXPECT_EQ(log, (Steps{"first", "update", "second"}));
    // 0.5 s at 60 frames a second: 30 more frames.
    engine->RunFrames(29);
    // The wait began in the frame that logged "second"; 29 frames later about 0.483 s have passed,
    // still short of 0.5 s.
    EXPECT_EQ(log.back(), "update");
    engine->RunSimulatedFrame();
    EXPECT_EQ(log.back(), "after-wait");
    EXPECT_EQ(h->RunningRoutines(), 0);
}

TEST_F(RoutineTest, WaitSecondsUsesScaledTimeAndNeverResumesAtScaleZero) {
    Host* h = MakeHost(&log);
    // The log pointer is a parameter and not a capture: parameters are copied into the coroutine
    // frame, while captures stay in the temporary lambda, which is gone before the routine
    // resumes.
    h->StartRoutine([](Steps* l) -> Routine {
        co_await Seconds{0.1f};
        l->push_back("done");
    }(&log));
    Time::SetTimeScale(0.0f);
    engine->RunFrames(600);
    EXPECT_EQ(std::count(log.begin(), log.end(), "done"), 0);
    // At half scale a frame adds 1/120 s, so 0.1 s takes 12 frames: 11 reach about 0.092 s, and
    // two more leave one frame to spare for rounding.
    Time::SetTimeScale(0.5f);
    engine->RunFrames(11);
    EXPECT_EQ(std::count(log.begin(), log.end(), "done"), 0);
    engine->RunFrames(2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "done"), 1);
}

TEST_F(RoutineTest, WaitUntilIsTestedOncePerFrame) {
    Host* h = MakeHost(&log);
    int tests = 0;
    bool ready = false;
    h->StartRoutine([](int* t, bool* r, Steps* l) -> Routine {
        co_await WaitUntil{[t, r] {
            ++*t;
            return *r;
        }};
        l->push_back("ready");
    }(&tests, &ready, &log));
    EXPECT_EQ(tests, 0) << "not tested in the frame that started it";
    engine->RunFrames(3);
    EXPECT_EQ(tests, 3);
    ready = true;
    engine->RunSimulatedFrame();
    EXPECT_EQ(log.back(), "ready");
}

TEST_F(RoutineTest, OnlyTheHostsDestructionEndsARoutine) {
    struct Tracked {
        int* destroyed;
        ~Tracked() { ++*destroyed; }
    };
    Host* h = MakeHost(&log);
    int destroyed = 0;
    int steps = 0;
    h->StartRoutine([](int* d, int* s) -> Routine {
        // The loop below has no exit, so this destructor can run only when the suspended coroutine
        // frame itself is destroyed.
        Tracked t{d};
        for (;;) {
            ++*s;
            co_await NextFrame{};
        }
    }(&destroyed, &steps));
    // Deactivation and disabling don't stop it.
    h->gameObject()->SetActive(false);
    engine->RunFrames(3);
    // One step ran inside StartRoutine and one in each of the three frames with the host inactive.
    EXPECT_EQ(steps, 4);
    scene().Destroy(h->gameObject());
    engine->RunSimulatedFrame();
    EXPECT_EQ(destroyed, 1) << "locals of the suspended frame are destroyed with the host";
    EXPECT_EQ(scene().RoutineCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndBeforeTheOuterGoesOn) {
    Host* h = MakeHost(&log);
    auto inner = [](Steps* l) -> Routine {
        l->push_back("inner-1");
        co_await NextFrame{};
        l->push_back("inner-2");
    };
    h->StartRoutine([](Steps* l, auto mk) -> Routine {
        l->push_back("outer-1");
        co_await mk(l);
        l->push_back("outer-2");
        co_await Routine();  // an empty routine ends at once
        l->push_back("outer-3");
    }(&log, inner));
    EXPECT_EQ(log, (Steps{"outer-1", "inner-1"}));
    engine->RunSimulatedFrame();
    // A single frame yields the last three entries: the end of the inner routine resumes the outer
    // one at once, and the empty routine adds no wait.
    EXPECT_EQ(log, (Steps{"outer-1", "inner-1", "update", "inner-2", "outer-2", "outer-3"}));
}

TEST_F(RoutineTest, RoutineStartedFromARoutineWaitsForTheNextFrame) {
    Host* h = MakeHost(&log);
    h->StartRoutine([](Host* host, Steps* l) -> Routine {
        co_await NextFrame{};
        host->StartRoutine([](Steps* l2) -> Routine {
            l2->push_back("child-1");
            co_await NextFrame{};
            l2->push_back("child-2");
        }(l));
    }(h, &log));
    engine->RunSimulatedFrame();
    // The child's first step runs inside StartRoutine, but the pass that is resuming the parent
    // does not go on to resume the child as well.
    EXPECT_EQ(log, (Steps{"update", "child-1"}));
    engine->RunSimulatedFrame();
    EXPECT_EQ(log, (Steps{"update", "child-1", "update", "child-2"}));
}

TEST_F(RoutineTest, AFailingStepEndsOnlyItsRoutineWithADiagnostic) {
    Host* h = MakeHost(&log);
    std::vector<std::string> errors;
    auto previous = engine::Log::SetListener([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Error) errors.push_back(m);
    });
    h->StartRoutine([]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }()
                                .Named("Exploder"));
    // The first frame throws; the second would add another error if the failed routine were still
    // resumed.
    engine->RunFrames(2);
    // Restored before the ASSERT, which can leave the test early, because the listener holds a
    // reference to the local errors vector.
    engine::Log::SetListener(previous);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Exploder"), std::string::npos);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    EXPECT_EQ(h->RunningRoutines(), 0);
}

TEST_F(RoutineTest, StoppingFromInsideItsOwnStepIsSafe) {
    Host* h = MakeHost(&log);
    h->StartRoutine([](Host* host, Steps* l) -> Routine {
        co_await NextFrame{};
        // The running step can't be cut off halfway: it goes on to its next co_await, and the
        // routine is not resumed after that.
        host->StopAllRoutines();
        l->push_back("rest-of-step");
        co_await NextFrame{};
        l->push_back("never");
    }(h, &log));
    engine->RunFrames(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "rest-of-step"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "never"), 0);
    EXPECT_EQ(h->RunningRoutines(), 0);
}
