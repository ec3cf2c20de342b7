/*
 * Entering a state empties the handler slots, binds those the state has and hands its enter
 * sequence to the shared routine host, so the order in Initialize matters.
 */
#include "framework/FSMBase.h"

#include "framework/SystemComponent.h"

const MnHandlerTable<FSMBase>& FSMBase::MnHandlerTableOf() {
    static const MnHandlerTable<FSMBase> table(nullptr, {});
    return table;
}

void FSMBase::SetDefaults() {
    FSM_OnUpdate = {};
    FSM_OnFixedUpdate = {};
    FSM_OnContactEnter = {};
    FSM_OnContactStay = {};
    FSM_OnContactExit = {};
    FSM_ExitState = {};
}

void FSMBase::Initialize(StateValue currentState) {
    _currentState = currentState;
    SetDefaults();
    SetState();
}

// Only clears the value and slots: the exit handler is not run, and an enter sequence already
// started is not stopped.
void FSMBase::Reset() {
    _currentState = {};
    SetDefaults();
}

void FSMBase::StartOnHost(const SequenceHandler& handler) {
    engine::Routine routine = handler();
    if (routine.Empty()) return;
    // A handler that named its sequence keeps that name.
    engine::Routine named = routine.Name().empty()
                                ? std::move(routine).Named(std::string(handler.Name()))
                                : std::move(routine);
    // lock() on the weak pointer gives a null owner, where shared_from_this() would throw, if no
    // shared_ptr holds this object.
    SystemComponent::Instance()->OnStartRoutine(
        std::move(named), {}, SystemRoutineOwner{nullptr, weak_from_this().lock()});
}

void FSMBase::SetState() {
    const SequenceHandler enter = MnBindStateSlots(this, _currentState);
    StartOnHost(enter);
}
