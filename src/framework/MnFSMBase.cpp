/*
 * Runs state changes as sequences on the shared SystemComponent host, with this machine as their
 * owner so that the destructor can end them. SetState relies on its order: the exit slot is used
 * before binding replaces it, and the enter handler starts once the new slots are in place.
 */
#include "framework/MnFSMBase.h"

#include "framework/SystemComponent.h"

const MnHandlerTable<MnFSMBase>& MnFSMBase::MnHandlerTableOf() {
    static const MnHandlerTable<MnFSMBase> table(nullptr, {});
    return table;
}

MnFSMBase::~MnFSMBase() {
    if (!_startedSequences) return;
    // At scene teardown the host may already be gone, and then there is nothing to stop.
    if (SystemComponent* host = SystemComponent::ExistingInstance()) host->OnStopRoutinesOf(this);
}

void MnFSMBase::Initialize() {
    FSM_OnUpdate = {};
    FSM_OnFixedUpdate = {};
    FSM_OnContactEnter = {};
    FSM_OnContactStay = {};
    FSM_OnContactExit = {};
    FSM_OnHitEnter = {};
    FSM_ExitState = {};
}

// Starts no exit sequence and leaves sequences already on the host running.
void MnFSMBase::Reset() {
    _currentState = {};
    Initialize();
}

void MnFSMBase::StartOnHost(const SequenceHandler& handler) {
    engine::Routine routine = handler();
    if (routine.Empty()) return;
    // A handler that named its sequence keeps that name.
    engine::Routine named = routine.Name().empty()
                                ? std::move(routine).Named(std::string(handler.Name()))
                                : std::move(routine);
    // Set before the start, because the sequence's first step runs inside that call.
    _startedSequences = true;
    SystemComponent::Instance()->OnStartRoutine(std::move(named), {},
                                                SystemRoutineOwner{this, nullptr});
}

void MnFSMBase::SetState(StateValue currentState) {
    StartOnHost(FSM_ExitState);
    _currentState = currentState;
    const SequenceHandler enter = MnBindStateSlots(this, currentState);
    StartOnHost(enter);
}
