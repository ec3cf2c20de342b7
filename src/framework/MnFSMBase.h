#pragma once
// A component that is its own state machine: one class holds the handlers of all its states
// (see MnHandlerTable.h for how they are listed). The engine's per-frame, per-step and
// contact calls go to the current state's handlers instead of Kel_OnUpdate and
// Kel_OnFixedUpdate; the creation, start and destruction hooks still run.
#include <string>
#include <string_view>

#include "engine/Routine.h"
#include "framework/MnExtention.h"
#include "framework/MnHandlerTable.h"
#include "framework/StateValue.h"

class MnFSMBase : public MnExtention {
public:
    using MnHandlerRoot = MnFSMBase;
    static constexpr bool kMnHasHitHandler = true;
    using SequenceHandler = MnHandler<MnFSMBase, engine::Routine()>;
    using StepHandler = MnHandler<MnFSMBase, void(float)>;
    using ContactHandler = MnHandler<MnFSMBase, void(engine::Collider2D&)>;
    using HitHandler = MnHandler<MnFSMBase, void(const engine::Collision2D&)>;

    MnFSMBase() = default;
    // Ends the sequences this machine started: they hold `this` and must not resume into a
    // freed object. (Sequences of a live machine are never cancelled.)
    ~MnFSMBase() override;

    // Sets every slot to its empty default; the current state is kept.
    void Initialize();

    // Starts the current exit sequence, makes newState current, binds its handlers, then
    // starts its enter sequence. Both sequences run on the routine host and their first
    // steps run inside this call; the enter step may itself change state. Setting the
    // current state again leaves and enters it again.
    void SetState(StateValue currentState);
    StateValue GetCurrentState() const { return _currentState; }

    // No current state, every slot at its empty default.
    void Reset();

    // The handler named funtionName on this object's class (or a base), or doNothing.
    template <class T>
    T SettingMethod(std::string_view funtionName, T doNothing) {
        return MnBindHandler(this, MnGetHandlerTable().Find(funtionName), std::move(doNothing));
    }
    // "<state member name>_<kind>", e.g. "BallStateMove_OnFixedUpdate".
    static std::string GetMethodName(const StateValue& _state, std::string_view fnName) {
        return MnMethodName(_state, fnName);
    }

    // Engine calls, forwarded to the slots.
    void Update(float deltaTime) override { FSM_OnUpdate(deltaTime); }
    void FixedUpdate(float fixedDeltaTime) override { FSM_OnFixedUpdate(fixedDeltaTime); }
    void OnTriggerEnter2D(engine::Collider2D& other) override { FSM_OnContactEnter(other); }
    void OnTriggerStay2D(engine::Collider2D& other) override { FSM_OnContactStay(other); }
    void OnTriggerExit2D(engine::Collider2D& other) override { FSM_OnContactExit(other); }
    void OnCollisionEnter2D(const engine::Collision2D& info) override { FSM_OnHitEnter(info); }

    // The handler table of the object's class; MN_FSM_HANDLERS overrides it.
    static const MnHandlerTable<MnFSMBase>& MnHandlerTableOf();
    virtual const MnHandlerTable<MnFSMBase>& MnGetHandlerTable() const {
        return MnHandlerTableOf();
    }

protected:
    StateValue _currentState;

public:
    StepHandler FSM_OnUpdate;
    StepHandler FSM_OnFixedUpdate;
    ContactHandler FSM_OnContactEnter;
    ContactHandler FSM_OnContactStay;
    ContactHandler FSM_OnContactExit;
    HitHandler FSM_OnHitEnter;
    SequenceHandler FSM_ExitState;

private:
    // Runs the handler's sequence on the routine host, named after the handler.
    void StartOnHost(const SequenceHandler& handler);
    bool _startedSequences = false;
};
