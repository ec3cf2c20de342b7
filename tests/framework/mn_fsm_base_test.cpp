/*
 * Drives a component state machine through its changes and checks which handlers run, in what
 * order and when. Handlers are found by name, the state's name plus a suffix, and SetState binds
 * them to the FSM_ slots that frames, physics steps and contacts then call. Enter and exit
 * handlers are coroutines; their first step runs inside SetState, and what follows a wait is
 * resumed by the engine's frames. Both machines write into the fixture's log, so most checks
 * compare that log after a known number of frames.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "engine/Collider2D.h"
#include "engine/Collision2D.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "framework/MnFSMBase.h"
#include "framework/SystemComponent.h"

namespace {

MN_ENUM(ProbeState, ProbeIdle = 0, ProbeMove = 1, ProbeSpread = 2, ProbeBare = 3);

// A machine whose handlers write what they do into the test's log.
class Probe : public MnFSMBase {
    // Lookup goes by these names, so renaming a handler or an enumerator changes what gets bound.
    // ProbeBare has no entry here, and ProbeIdle has none for contacts or physics steps; those
    // slots fall back to defaults.
    MN_FSM_HANDLERS(Probe, MnFSMBase, MN_HANDLER(ProbeIdle_EnterState),
                    MN_HANDLER(ProbeIdle_ExitState), MN_HANDLER(ProbeIdle_OnUpdate),
                    MN_HANDLER(ProbeMove_EnterState), MN_HANDLER(ProbeMove_ExitState),
                    MN_HANDLER(ProbeMove_OnFixedUpdate), MN_HANDLER(ProbeMove_OnContactEnter),
                    MN_HANDLER(ProbeMove_OnContactStay), MN_HANDLER(ProbeMove_OnContactExit),
                    MN_HANDLER(ProbeMove_OnHitEnter), MN_HANDLER(ProbeSpread_EnterState),
                    MN_HANDLER(ProbeSpread_ExitState), MN_HANDLER(ProbeGhost_EnterState))

public:
    // MakeProbe sets this after AddComponent. The handlers use it without a null check, so it has
    // to be set before the first state change or frame.
    Steps* log = nullptr;
    // Counted rather than logged, so physics steps leave the log empty while ProbeMove is current.
    int fixedSteps = 0;
    bool started = false;
    void Kel_OnStart() override { started = true; }
    // No expected log contains this line or the next hook's: once a state is set, its slots take
    // the place of both hooks.
    void Kel_OnUpdate(float) override { log->push_back("Kel_OnUpdate"); }
    void Kel_OnFixedUpdate(float) override { log->push_back("Kel_OnFixedUpdate"); }

private:
    engine::Routine ProbeIdle_EnterState() {
        log->push_back("Idle enter");
        co_return;
    }
    engine::Routine ProbeIdle_ExitState() {
        log->push_back("Idle exit");
        co_return;
    }
    void ProbeIdle_OnUpdate(float) { log->push_back("Idle update"); }

protected:
    engine::Routine ProbeMove_EnterState() {
        log->push_back("Move enter");
        // Everything after this wait runs from a later frame. The state name is read at that
        // point, so it is the state current after 2 s, which need not be ProbeMove.
        co_await engine::Seconds{2.0f};
        log->push_back("Move enter after 2 s, now " + GetCurrentState().Name());
    }
    engine::Routine ProbeMove_ExitState() {
        log->push_back("Move exit");
        co_return;
    }
    void ProbeMove_OnFixedUpdate(float) { ++fixedSteps; }
    void ProbeMove_OnContactEnter(engine::Collider2D& other) {
        log->push_back("enter " + other.gameObject()->name());
    }
    void ProbeMove_OnContactStay(engine::Collider2D& other) {
        log->push_back("stay " + other.gameObject()->name());
    }
    void ProbeMove_OnContactExit(engine::Collider2D& other) {
        log->push_back("exit " + other.gameObject()->name());
    }
    void ProbeMove_OnHitEnter(const engine::Collision2D& info) {
        log->push_back("hit " + info.gameObject->name());
    }

    // Ends its first step by moving on, as a spreading ball does.
    engine::Routine ProbeSpread_EnterState() {
        log->push_back("Spread enter");
        // The nested change runs Spread's exit and Move's enter up to its wait before it returns,
        // so the next line already reads ProbeMove.
        SetState(ProbeState::ProbeMove);
        log->push_back("Spread enter done, now " + GetCurrentState().Name());
        co_return;
    }
    engine::Routine ProbeSpread_ExitState() {
        log->push_back("Spread exit");
        co_return;
    }
    // Follows the naming rule for a value the enumeration doesn't have.
    engine::Routine ProbeGhost_EnterState() {
        log->push_back("Ghost enter");
        co_return;
    }
};

// Adds a state of its own and replaces one handler; the rest come from Probe's table.
class DerivedProbe : public Probe {
    // Probe's handlers aren't virtual, so the method of the same name here overrides nothing. The
    // order in which the two tables are searched decides which one runs.
    MN_FSM_HANDLERS(DerivedProbe, Probe, MN_HANDLER(ProbeIdle_EnterState),
                    MN_HANDLER(ProbeBare_EnterState))

    engine::Routine ProbeIdle_EnterState() {
        log->push_back("Derived Idle enter");
        co_return;
    }
    engine::Routine ProbeBare_EnterState() {
        log->push_back("Derived Bare enter");
        co_return;
    }
};

}  // namespace

class MnFSMBaseTest : public FrameworkTest {
protected:
    template <class T = Probe>
    T* MakeProbe() {
        T* probe = scene().CreateGameObject("Probe")->AddComponent<T>();
        probe->log = &log;
        return probe;
    }
    // Running enter sequences are listed in this object's systemRoutines, which the tests read to
    // see whether one is still alive.
    SystemComponent& host() { return *SystemComponent::Instance(); }
};

TEST_F(MnFSMBaseTest, ChangeRunsExitThenEnterAndRebindsTheSlots) {
    Probe* probe = MakeProbe();
    EXPECT_FALSE(probe->GetCurrentState().HasValue());
    probe->SetState(ProbeState::ProbeIdle);
    EXPECT_EQ(probe->GetCurrentState(), ProbeState::ProbeIdle);
    engine->RunFrames(2);
    EXPECT_EQ(log, (Steps{"Idle enter", "Idle update", "Idle update"}));
    EXPECT_TRUE(probe->started);  // the start hook still runs

    log.clear();
    probe->SetState(ProbeState::ProbeMove);
    EXPECT_EQ(log, (Steps{"Idle exit", "Move enter"}));
    EXPECT_EQ(probe->FSM_OnFixedUpdate.Name(), "ProbeMove_OnFixedUpdate");
    EXPECT_TRUE(probe->FSM_OnUpdate.IsDefault());
    log.clear();
    engine->RunFrames(6);  // 0.1 s: five physics steps, and Idle's update no longer bound
    // At 0.02 s a step, the two earlier frames hold one step (0.033 s) and all eight hold six
    // (0.133 s), which leaves five for ProbeMove.
    EXPECT_EQ(probe->fixedSteps, 5);
    EXPECT_EQ(log, Steps{});  // the frame hooks are replaced by the slots
}

TEST_F(MnFSMBaseTest, ContactsReachTheCurrentStatesHandlers) {
    Probe* probe = MakeProbe();
    engine::GameObject* wall = scene().CreateGameObject("Wall");
    auto* collider = wall->AddComponent<engine::CircleCollider2D>();
    engine::Collision2D hit;
    hit.collider = collider;
    hit.gameObject = wall;
    // The engine's contact calls, as it delivers them after a physics step.
    auto touch = [&] {
        probe->OnTriggerEnter2D(*collider);
        probe->OnTriggerStay2D(*collider);
        probe->OnTriggerExit2D(*collider);
        probe->OnCollisionEnter2D(hit);
    };
    probe->SetState(ProbeState::ProbeIdle);
    // Idle has no contact handlers, so these calls land on the defaults. The log is cleared
    // afterwards, so they only have to get through without failing.
    touch();
    probe->SetState(ProbeState::ProbeMove);
    log.clear();
    touch();
    EXPECT_EQ(log, (Steps{"enter Wall", "stay Wall", "exit Wall", "hit Wall"}));
}

TEST_F(MnFSMBaseTest, SettingTheCurrentStateAgainLeavesAndEntersIt) {
    Probe* probe = MakeProbe();
    probe->SetState(ProbeState::ProbeIdle);
    probe->SetState(ProbeState::ProbeIdle);
    // An equal state isn't skipped here: exit and enter both run. StateManager treats the same
    // case differently, running the exit only.
    EXPECT_EQ(log, (Steps{"Idle enter", "Idle exit", "Idle enter"}));
    EXPECT_EQ(probe->FSM_OnUpdate.Name(), "ProbeIdle_OnUpdate");
}

TEST_F(MnFSMBaseTest, StateWithoutHandlersGetsTheEmptyDefaults) {
    Probe* probe = MakeProbe();
    probe->SetState(ProbeState::ProbeIdle);
    log.clear();
    probe->SetState(ProbeState::ProbeBare);
    EXPECT_EQ(log, (Steps{"Idle exit"}));
    for (bool isDefault :
         {probe->FSM_OnUpdate.IsDefault(), probe->FSM_OnFixedUpdate.IsDefault(),
          probe->FSM_OnContactEnter.IsDefault(), probe->FSM_OnContactStay.IsDefault(),
          probe->FSM_OnContactExit.IsDefault(), probe->FSM_OnHitEnter.IsDefault(),
          probe->FSM_ExitState.IsDefault()})
        EXPECT_TRUE(isDefault);
    // Idle's enter sequence has already ended and ProbeBare has none to start, so nothing is left
    // running.
    EXPECT_TRUE(host().systemRoutines.empty());
    EXPECT_TRUE(probe->FSM_ExitState().Empty());  // a sequence that ends at once
    // No value of the enumeration names the ghost handler.
    for (ProbeState s : {ProbeState::ProbeIdle, ProbeState::ProbeMove, ProbeState::ProbeSpread,
                         ProbeState::ProbeBare})
        probe->SetState(s);
    // The loop above has logged Idle, Spread and Move entries, so this doesn't pass merely because
    // the log is empty.
    for (const std::string& step : log) EXPECT_EQ(step.find("Ghost"), std::string::npos);
}

TEST_F(MnFSMBaseTest, ChangeFromTheFirstEnterStepFollowsWithTheSlotsJustBound) {
    Probe* probe = MakeProbe();
    probe->SetState(ProbeState::ProbeSpread);
    // "Spread exit" can only run if Spread's slots were bound before its enter step began. The
    // last entry comes from that same step, which goes on once the nested SetState returns.
    EXPECT_EQ(log, (Steps{"Spread enter", "Spread exit", "Move enter",
                          "Spread enter done, now ProbeMove"}));
    // The outer SetState must not store its own state after the enter step, or this would read
    // ProbeSpread.
    EXPECT_EQ(probe->GetCurrentState(), ProbeState::ProbeMove);
    EXPECT_EQ(probe->FSM_OnFixedUpdate.Name(), "ProbeMove_OnFixedUpdate");
    EXPECT_EQ(probe->FSM_ExitState.Name(), "ProbeMove_ExitState");
}

TEST_F(MnFSMBaseTest, EnterSequenceKeepsRunningAfterItsStateWasLeft) {
    Probe* probe = MakeProbe();
    probe->SetState(ProbeState::ProbeMove);
    // The sequence is suspended in its 2 s wait, so it is still listed, on an object named after
    // its handler.
    ASSERT_EQ(host().systemRoutines.size(), 1u);
    EXPECT_EQ(host().systemRoutines[0]->gameObject()->name(), "ProbeMove_EnterState");
    probe->SetState(ProbeState::ProbeBare);
    // 2.0 s gives 120 + 1 = 121 frames.
    RunSeconds(2.0);
    EXPECT_EQ(log, (Steps{"Move enter", "Move exit", "Move enter after 2 s, now ProbeBare"}));
}

TEST_F(MnFSMBaseTest, DestroyedMachineEndsTheSequencesItStarted) {
    Probe* probe = MakeProbe();
    probe->SetState(ProbeState::ProbeMove);
    scene().Destroy(probe->gameObject());
    // Destroy takes effect at the end of a frame, so one frame has to run before the host is
    // checked.
    engine->RunSimulatedFrame();
    EXPECT_TRUE(host().systemRoutines.empty());
    // 151 frames go past the 2 s wait, so a surviving sequence would have logged its second entry.
    // "Move exit" is absent as well: destruction runs no exit handler.
    RunSeconds(2.5);
    EXPECT_EQ(log, (Steps{"Move enter"}));
}

TEST_F(MnFSMBaseTest, DerivedTableIsSearchedBeforeItsBase) {
    DerivedProbe* probe = MakeProbe<DerivedProbe>();
    probe->SetState(ProbeState::ProbeIdle);
    probe->SetState(ProbeState::ProbeBare);
    probe->SetState(ProbeState::ProbeMove);
    // Idle's enter and Bare's come from the derived table, Idle's exit and Move's enter from
    // Probe's. Bare has no exit handler in either, so nothing stands between the last two entries.
    EXPECT_EQ(log, (Steps{"Derived Idle enter", "Idle exit", "Derived Bare enter", "Move enter"}));
}

TEST_F(MnFSMBaseTest, LookupByNameAndReset) {
    Probe* probe = MakeProbe();
    EXPECT_EQ(MnFSMBase::GetMethodName(ProbeState::ProbeMove, "OnFixedUpdate"),
              "ProbeMove_OnFixedUpdate");
    using Step = MnFSMBase::StepHandler;
    EXPECT_EQ(probe->SettingMethod("ProbeMove_OnFixedUpdate", Step{}).Name(),
              "ProbeMove_OnFixedUpdate");
    // Probe has no handler of this name, so the default passed in comes back.
    EXPECT_TRUE(probe->SettingMethod("ProbeMove_OnUpdate", Step{}).IsDefault());
    // A name bound to another kind's signature doesn't fit this slot.
    EXPECT_TRUE(probe->SettingMethod("ProbeMove_EnterState", Step{}).IsDefault());

    probe->SetState(ProbeState::ProbeIdle);
    // Initialize puts the slots back to their defaults but keeps the current state; Reset below
    // clears both.
    probe->Initialize();
    EXPECT_EQ(probe->GetCurrentState(), ProbeState::ProbeIdle);
    EXPECT_TRUE(probe->FSM_OnUpdate.IsDefault());
    // Binds the slots again, so that Reset has handlers to clear.
    probe->SetState(ProbeState::ProbeIdle);
    probe->Reset();
    EXPECT_FALSE(probe->GetCurrentState().HasValue());
    EXPECT_TRUE(probe->FSM_ExitState.IsDefault());
    log.clear();
    probe->SetState(ProbeState::ProbeMove);  // no exit handler is left to run
    EXPECT_EQ(log, (Steps{"Move enter"}));
}
