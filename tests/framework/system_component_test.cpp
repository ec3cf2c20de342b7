/*
 * Exercises a host that runs coroutine sequences on child objects of its own, so that they do not
 * depend on whoever asked for them. Each test starts sequences that write to a shared log,
 * advances simulated time, then compares the log with the host's list of running routines and its
 * number of children. A counter raised when a coroutine frame dies separates a sequence that was
 * ended from one that is still waiting.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "framework/SystemComponent.h"

namespace {

// Counts the destruction of a sequence's frame, so an ended sequence can be told apart from
// one that merely hasn't resumed yet.
struct FrameGuard {
    // Not owned; the counter must outlive the coroutine frame that holds this guard.
    int* destroyed;
    ~FrameGuard() { ++*destroyed; }
};

// The tag is taken by value so that it lives in the coroutine frame across suspensions, while log
// and destroyed are plain pointers that must outlive the sequence. The guard is built when the
// body starts, so discarding a routine that was never resumed adds nothing to the count.
engine::Routine Steps3(Steps* log, std::string tag, int* destroyed) {
    FrameGuard guard{destroyed};
    log->push_back(tag + " 1");
    co_await engine::NextFrame{};
    log->push_back(tag + " 2");
    co_await engine::Seconds{1.0f};
    log->push_back(tag + " 3");
}

engine::Routine Instant(Steps* log) {
    log->push_back("instant");
    co_return;
}

}  // namespace

class SystemComponentTest : public FrameworkTest {
protected:
    SystemComponent& host() { return *SystemComponent::Instance(); }
    // Counts child objects, which can differ for a while from systemRoutines: an ended sequence
    // leaves that list before its object is gone.
    std::size_t Holders() { return host().gameObject()->children().size(); }
    int destroyed = 0;
};

TEST_F(SystemComponentTest, RunsTheSequenceOnAHolderNamedAfterItsKind) {
    EXPECT_TRUE(host().IsDontDestroyOnLoad());
    host().OnStartRoutine(Steps3(&log, "fade", &destroyed).Named("FadeIn"),
                          {42, std::string("unused")});
    EXPECT_EQ(log, (Steps{"fade 1"}));  // the first step ran inside the call
    ASSERT_EQ(Holders(), 1u);
    engine::GameObject* holder = host().gameObject()->children()[0];
    EXPECT_EQ(holder->name(), "FadeIn");
    EXPECT_EQ(holder->transform().localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(holder->transform().localScale(), (engine::Vector3{1, 1, 1}));
    ASSERT_EQ(host().systemRoutines.size(), 1u);
    EXPECT_EQ(host().systemRoutines[0]->gameObject(), holder);

    // Slightly more than the one second wait, so that the extra frame before step 2 is covered
    // too.
    RunSeconds(1.1);
    EXPECT_EQ(log, (Steps{"fade 1", "fade 2", "fade 3"}));
    // A finished holder is destroyed and dropped rather than kept for every sequence.
    engine->RunFrames(2);
    EXPECT_TRUE(host().systemRoutines.empty());
    EXPECT_EQ(Holders(), 0u);
}

TEST_F(SystemComponentTest, SequenceThatEndsInItsFirstStepLeavesNoHolder) {
    host().OnStartRoutine(Instant(&log).Named("Instant"));
    host().OnStartRoutine(engine::EmptyRoutine());
    EXPECT_EQ(log, (Steps{"instant"}));
    EXPECT_TRUE(host().systemRoutines.empty());
    // The list is already empty above, but the holder count is read after a frame, which gives the
    // destruction time to take effect.
    engine->RunSimulatedFrame();
    EXPECT_EQ(Holders(), 0u);
}

TEST_F(SystemComponentTest, SequenceOutlivesTheObjectThatAskedForIt) {
    engine::GameObject* requester = scene().CreateGameObject("Ball");
    host().OnStartRoutine(Steps3(&log, "spread", &destroyed).Named("Spread"));
    requester->SetActive(false);
    // The requester is deactivated and then destroyed while the sequence is waiting after step 1;
    // steps 2 and 3 must still follow.
    scene().Destroy(requester);
    RunSeconds(1.1);
    EXPECT_EQ(log, (Steps{"spread 1", "spread 2", "spread 3"}));
}

TEST_F(SystemComponentTest, StopEndsEveryRunningSequenceOfThatKindOnly) {
    host().OnStartRoutine(Steps3(&log, "a", &destroyed).Named("Blink"));
    host().OnStartRoutine(Steps3(&log, "b", &destroyed).Named("Blink"));
    host().OnStartRoutine(Steps3(&log, "c", &destroyed).Named("Shake"));
    // Takes the three sequences past step 2, so each is inside its one second wait when the stop
    // arrives.
    engine->RunSimulatedFrame();
    log.clear();

    // Only the kind is read from the routine given; it never runs.
    host().OnStopRoutine(Steps3(&log, "unused", &destroyed).Named("Blink"));
    // Exactly two: the routine passed in for its name never entered its body, so it has no guard
    // to count, and Shake is still waiting.
    EXPECT_EQ(destroyed, 2);  // both Blink frames end at once
    EXPECT_EQ(host().systemRoutines.size(), 1u);
    RunSeconds(1.1);
    EXPECT_EQ(log, (Steps{"c 3"}));
    EXPECT_EQ(Holders(), 0u);
}

TEST_F(SystemComponentTest, StoppingAKindNeverStartedChangesNothing) {
    host().OnStartRoutine(Steps3(&log, "a", &destroyed).Named("Blink"));
    // This form takes the kind as plain text instead of a named routine.
    host().OnStopRoutine("Fade");
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(host().systemRoutines.size(), 1u);
    RunSeconds(1.1);
    EXPECT_EQ(log, (Steps{"a 1", "a 2", "a 3"}));
}
