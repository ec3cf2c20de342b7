/*
 * Drives the state machine with small states that write each handler call into one shared log, so
 * a test can compare a whole sequence of enter, exit, update and contact steps. An Owner component
 * builds the table of states and passes SetState on to its StateManager, which runs the old
 * state's exit, looks up the new state and starts its enter sequence. A child object with a
 * StateActionDelegate brings frame updates and trigger contacts to the current state. Beside the
 * log, tests read the trace lines of kind "state" and the diagnostics.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "FrameworkFixture.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/FSMBase.h"
#include "framework/IStateManager.h"
#include "framework/PlayerState.h"
#include "framework/ScenePlayState.h"
#include "framework/StateManager.h"

namespace {

// Has no contact handlers, so contacts that arrive during the intro must pass without effect.
class IntroState : public FSMBase {
    MN_FSM_HANDLERS(IntroState, FSMBase, MN_HANDLER(ScenePlayStateIntro_EnterState),
                    MN_HANDLER(ScenePlayStateIntro_ExitState),
                    MN_HANDLER(ScenePlayStateIntro_OnUpdate))

public:
    explicit IntroState(Steps* log) : log(log) {}
    // Not owned. The log must outlive the state, which a waiting sequence can keep alive after its
    // machine is gone.
    Steps* log;
    // Set by the test: the intro's first step moves on to this state.
    std::function<void()> onEnter;

private:
    engine::Routine ScenePlayStateIntro_EnterState() {
        log->push_back("Intro enter");
        // Runs inside the enter sequence, so a SetState made here is nested in the one that
        // entered the intro. Calling an empty std::function would throw, hence the check.
        if (onEnter) onEnter();
        // Nothing is awaited, but without co_return the function would not be a coroutine and
        // would have no Routine to return.
        co_return;
    }
    engine::Routine ScenePlayStateIntro_ExitState() {
        log->push_back("Intro exit");
        co_return;
    }
    void ScenePlayStateIntro_OnUpdate(float) { log->push_back("Intro update"); }
};

// Handles contacts as well as enter, exit and update, which makes it the state to use when
// forwarding is tested.
class LobbyState : public FSMBase {
    MN_FSM_HANDLERS(LobbyState, FSMBase, MN_HANDLER(ScenePlayStateLobby_EnterState),
                    MN_HANDLER(ScenePlayStateLobby_ExitState),
                    MN_HANDLER(ScenePlayStateLobby_OnUpdate),
                    MN_HANDLER(ScenePlayStateLobby_OnContactEnter),
                    MN_HANDLER(ScenePlayStateLobby_OnContactStay),
                    MN_HANDLER(ScenePlayStateLobby_OnContactExit))

public:
    explicit LobbyState(Steps* log) : log(log) {}
    Steps* log;

private:
    engine::Routine ScenePlayStateLobby_EnterState() {
        log->push_back("Lobby enter");
        co_return;
    }
    engine::Routine ScenePlayStateLobby_ExitState() {
        log->push_back("Lobby exit");
        co_return;
    }
    void ScenePlayStateLobby_OnUpdate(float) { log->push_back("Lobby update"); }
    void ScenePlayStateLobby_OnContactEnter(engine::Collider2D& o) {
        log->push_back("enter " + o.gameObject()->name());
    }
    void ScenePlayStateLobby_OnContactStay(engine::Collider2D& o) {
        log->push_back("stay " + o.gameObject()->name());
    }
    void ScenePlayStateLobby_OnContactExit(engine::Collider2D& o) {
        log->push_back("exit " + o.gameObject()->name());
    }
};

// Has neither an exit nor an update handler, so leaving it adds nothing to the log. Its enter
// sequence outlasts a change of state.
class PlayState : public FSMBase {
    MN_FSM_HANDLERS(PlayState, FSMBase, MN_HANDLER(ScenePlayStatePlay_EnterState))

public:
    explicit PlayState(Steps* log) : log(log) {}
    Steps* log;
    int visits = 0;

private:
    engine::Routine ScenePlayStatePlay_EnterState() {
        ++visits;
        log->push_back("Play enter");
        // The sequence is suspended here for two seconds and reads members of this object
        // afterwards, so the object has to stay alive until then.
        co_await engine::Seconds{2.0f};
        log->push_back("Play enter after 2 s, visit " + std::to_string(visits));
    }
};

// The cannon's machine: its first value is 0 like ScenePlayStateNone.
class CannonIdle : public FSMBase {
    MN_FSM_HANDLERS(CannonIdle, FSMBase, MN_HANDLER(PlayerStateIdle_EnterState))

public:
    explicit CannonIdle(Steps* log) : log(log) {}
    Steps* log;

private:
    engine::Routine PlayerStateIdle_EnterState() {
        log->push_back("Idle enter");
        co_return;
    }
};

// An owner as the game's managers are: a component that builds its machine at creation.
struct Owner : engine::Component, IStateManager {
    // Must be set before RegisterState, which copies the pointer into the states.
    Steps* log = nullptr;
    // Chooses the table built in RegisterState and names the child object that forwards events.
    std::string stateName = "ScenePlayState";
    bool withRetry = false;
    std::unique_ptr<StateManager> manager;
    // Extra handles to two of the states, for tests that set onEnter or watch a lifetime. They
    // stay null for an owner named PlayerState.
    std::shared_ptr<IntroState> intro;
    std::shared_ptr<PlayState> play;

    void RegisterState() override {
        manager = std::make_unique<StateManager>();
        std::map<StateValue, std::shared_ptr<FSMBase>> table;
        if (stateName == "PlayerState") {
            table[PlayerState::PlayerStateIdle] = std::make_shared<CannonIdle>(log);
        } else {
            intro = std::make_shared<IntroState>(log);
            play = std::make_shared<PlayState>(log);
            // ScenePlayStateRetry gets no entry, which the test of a missing state relies on.
            table[ScenePlayState::ScenePlayStateIntro] = intro;
            table[ScenePlayState::ScenePlayStateLobby] = std::make_shared<LobbyState>(log);
            table[ScenePlayState::ScenePlayStatePlay] = play;
        }
        manager->SetStateData(this, std::move(table));
    }
    // Needs the manager, so it is valid after RegisterState and before Reset.
    void SetState(StateValue s) override { manager->SetState(s); }
    StateValue GetState() const override { return manager->GetState(); }
    // Drops the machine but not the intro and play handles. A test that waits for such a state to
    // disappear has to release its handle too.
    void Reset() override {
        manager->Reset();
        manager.reset();
    }
    std::string GetStateName() const override { return stateName; }
    engine::Transform* GetTransform() override { return &transform(); }
};

}  // namespace

class StateManagerTest : public FrameworkTest {
protected:
    // Sets the fields first and registers last, because the choice of table and the states' log
    // pointers are taken at registration.
    Owner* MakeOwner(std::string stateName = "ScenePlayState") {
        Owner* owner = scene().CreateGameObject("Owner")->AddComponent<Owner>();
        owner->log = &log;
        owner->stateName = std::move(stateName);
        owner->RegisterState();
        return owner;
    }
    // Turns each trace line of kind "state" into "owner state", in the order written, and skips
    // the other kinds.
    Steps StateLines() const {
        Steps out;
        for (const auto& line : trace)
            if (line["kind"] == "state")
                out.push_back(line["owner"].get<std::string>() + " " +
                              line["state"].get<std::string>());
        return out;
    }
};

TEST_F(StateManagerTest, ForwardingObjectSitsUnderTheOwnerAndFollowsTheCurrentState) {
    Owner* owner = MakeOwner();
    ASSERT_EQ(owner->gameObject()->children().size(), 1u);
    engine::GameObject* forwarding = owner->gameObject()->children()[0];
    EXPECT_EQ(forwarding->name(), "ScenePlayState");
    EXPECT_EQ(forwarding->transform().localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(forwarding->GetComponent<StateActionDelegate>(),
              owner->manager->GetStateActionDelegate());
    // There is no canvas yet, so even the middle of the screen has no interface element.
    EXPECT_FALSE(owner->manager->GetStateActionDelegate()->IsPointerOverUIObject({540, 960}));

    // An interface element under the pointer answers true; elsewhere stays false.
    engine::GameObject* canvas = engine->GetScene().CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* panel = engine->GetScene().CreateGameObject("Panel", canvas);
    auto* rect = panel->AddComponent<engine::RectTransform>();
    rect->SetAnchorMin({0, 0});
    // Anchors from (0, 0) to (1, 0.5) with no extra size make the panel fill the lower half of the
    // screen. The point at y 200 lies inside it and the one at y 1800 far above.
    rect->SetAnchorMax({1, 0.5f});
    rect->SetSizeDelta({0, 0});
    panel->AddComponent<engine::Image>();
    EXPECT_TRUE(owner->manager->GetStateActionDelegate()->IsPointerOverUIObject({540, 200}));
    EXPECT_FALSE(owner->manager->GetStateActionDelegate()->IsPointerOverUIObject({540, 1800}));
    engine->GetScene().Destroy(canvas);
    // The frame removes the canvas. No state is set yet, so it adds no update to the log compared
    // below.
    engine->RunSimulatedFrame();

    owner->SetState(ScenePlayState::ScenePlayStateIntro);
    engine->RunFrames(2);
    owner->SetState(ScenePlayState::ScenePlayStateLobby);
    engine->RunSimulatedFrame();
    // Two frames in the intro and one in the lobby give two updates and one. Each change writes
    // its enter and exit lines at once, without waiting for a frame.
    EXPECT_EQ(log, (Steps{"Intro enter", "Intro update", "Intro update", "Intro exit",
                          "Lobby enter", "Lobby update"}));
    EXPECT_EQ(owner->GetState(), ScenePlayState::ScenePlayStateLobby);
    EXPECT_EQ(owner->manager->GetStateActionDelegate()->GetFSMState(),
              owner->manager->currentFSMBase());
    EXPECT_EQ(StateLines(),
              (Steps{"ScenePlayState ScenePlayStateIntro", "ScenePlayState ScenePlayStateLobby"}));
}

TEST_F(StateManagerTest, TriggerContactsOnTheForwardingObjectReachTheCurrentState) {
    Owner* owner = MakeOwner();
    StateActionDelegate* forwarder = owner->manager->GetStateActionDelegate();
    auto* coin = scene().CreateGameObject("Coin")->AddComponent<engine::CircleCollider2D>();
    // Calls the forwarder's trigger methods directly, so no physics step or overlapping shapes are
    // needed.
    auto touch = [&] {
        forwarder->OnTriggerEnter2D(*coin);
        forwarder->OnTriggerStay2D(*coin);
        forwarder->OnTriggerExit2D(*coin);
    };
    touch();  // no state object yet: nothing to forward to
    owner->SetState(ScenePlayState::ScenePlayStateIntro);
    touch();  // the intro has no contact handlers
    owner->SetState(ScenePlayState::ScenePlayStateLobby);
    // Drops the enter and exit lines of both states so that the contacts can be compared alone.
    log.clear();
    touch();
    EXPECT_EQ(log, (Steps{"enter Coin", "stay Coin", "exit Coin"}));
}

TEST_F(StateManagerTest, BeforeAnyStateTheStateIsNoneYetAZeroOfAnotherEnumerationEnters) {
    Owner* flow = MakeOwner();
    EXPECT_EQ(flow->GetState(), ScenePlayState::ScenePlayStateNone);
    EXPECT_EQ(flow->manager->currentFSMBase(), nullptr);

    Owner* cannon = MakeOwner("PlayerState");
    cannon->SetState(PlayerState::PlayerStateIdle);
    EXPECT_EQ(log, (Steps{"Idle enter"}));
    // PlayerStateIdle is 0, the same number as the state before any change. A comparison of bare
    // numbers would take this first change for a repeat and skip the enter step.
    EXPECT_EQ(cannon->GetState(), PlayerState::PlayerStateIdle);
    EXPECT_TRUE(diagnostics.empty());
    EXPECT_EQ(StateLines(), (Steps{"PlayerState PlayerStateIdle"}));
}

TEST_F(StateManagerTest, SettingTheCurrentStateRunsItsExitOnlyAndWarns) {
    Owner* owner = MakeOwner();
    owner->SetState(ScenePlayState::ScenePlayStateLobby);
    owner->SetState(ScenePlayState::ScenePlayStateLobby);
    // The exit runs before the repeat is noticed and no second enter follows. An exit handler must
    // therefore cope with its state staying current.
    EXPECT_EQ(log, (Steps{"Lobby enter", "Lobby exit"}));
    EXPECT_EQ(DiagnosticsAt(engine::LogLevel::Warning),
              (Steps{"[ScenePlayStateManager] Warning!! State is Overlap !! currentState : "
                     "ScenePlayStateLobby"}));
    engine->RunSimulatedFrame();
    EXPECT_EQ(log.back(), "Lobby update");  // still current, handlers still bound
    // The refused repeat writes no trace line; the single one is from the first change.
    EXPECT_EQ(StateLines().size(), 1u);
}

TEST_F(StateManagerTest, StateWithoutAnEntryLeavesTheCurrentOneInPlace) {
    Owner* owner = MakeOwner();
    owner->SetState(ScenePlayState::ScenePlayStateLobby);
    owner->SetState(ScenePlayState::ScenePlayStateRetry);
    EXPECT_EQ(DiagnosticsAt(engine::LogLevel::Error),
              (Steps{"[ScenePlayStateManager] Error!! State Not Found !! currentState : "
                     "ScenePlayStateRetry"}));
    // The lookup fails after the lobby's exit has run, yet the lobby stays current and goes on
    // receiving updates.
    EXPECT_EQ(owner->GetState(), ScenePlayState::ScenePlayStateLobby);
    engine->RunSimulatedFrame();
    // The exit sequence runs before the lookup, as for any change.
    EXPECT_EQ(log, (Steps{"Lobby enter", "Lobby exit", "Lobby update"}));
    EXPECT_EQ(StateLines().size(), 1u);
}

TEST_F(StateManagerTest, ChangeFromTheFirstEnterStepEndsInTheLaterStateInTraceOrder) {
    Owner* owner = MakeOwner();
    owner->intro->onEnter = [owner] { owner->SetState(ScenePlayState::ScenePlayStateLobby); };
    owner->SetState(ScenePlayState::ScenePlayStateIntro);
    // The inner change runs completely within the intro's enter step: exit intro, enter lobby,
    // then return to the outer SetState. That outer call must not put the intro back as the
    // current state.
    EXPECT_EQ(log, (Steps{"Intro enter", "Intro exit", "Lobby enter"}));
    EXPECT_EQ(owner->GetState(), ScenePlayState::ScenePlayStateLobby);
    // The intro's line has to be written before its enter sequence starts, or the nested change
    // would put the lobby first.
    EXPECT_EQ(StateLines(),
              (Steps{"ScenePlayState ScenePlayStateIntro", "ScenePlayState ScenePlayStateLobby"}));
    engine->RunSimulatedFrame();
    EXPECT_EQ(log.back(), "Lobby update");
}

TEST_F(StateManagerTest, EnterSequenceOutlivesItsStateAndTheDroppedMachine) {
    Owner* owner = MakeOwner();
    owner->SetState(ScenePlayState::ScenePlayStatePlay);
    owner->SetState(ScenePlayState::ScenePlayStateLobby);
    // A weak pointer watches the state without keeping it alive.
    std::weak_ptr<PlayState> play = owner->play;
    // The owner's own handle would keep the state alive, so it is released before the machine is
    // dropped.
    owner->play.reset();
    owner->Reset();  // the table and the current state object are dropped
    RunSeconds(2.0);
    // Changing to the lobby does not cancel the wait, and neither does dropping the machine. No
    // lobby update appears, because nothing forwards frames any more.
    EXPECT_EQ(log, (Steps{"Play enter", "Lobby enter", "Play enter after 2 s, visit 1"}));
    // The state object lived as long as its sequence, then went; the forwarding object too.
    engine->RunFrames(2);
    EXPECT_TRUE(play.expired());
    EXPECT_TRUE(owner->gameObject()->children().empty());
}

TEST_F(StateManagerTest, ResetMachineForwardsNothing) {
    Owner* owner = MakeOwner();
    owner->SetState(ScenePlayState::ScenePlayStateLobby);
    // Resets the machine without destroying it, unlike the owner's Reset, so it can still be
    // questioned afterwards.
    StateManager* manager = owner->manager.get();
    manager->Reset();
    EXPECT_EQ(manager->GetState(), ScenePlayState::ScenePlayStateNone);
    EXPECT_TRUE(manager->stateDictionary.empty());
    engine->RunSimulatedFrame();
    // A reset runs no exit handler, and the frame after it brings no update.
    EXPECT_EQ(log, (Steps{"Lobby enter"}));
}
