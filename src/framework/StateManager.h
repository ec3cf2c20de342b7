#pragma once
// A state machine of one plain object per state (FSMBase), owned by an IStateManager. Every
// change that makes a new state current is written to the trace as
// {"kind":"state","owner":<GetStateName()>,"state":<member name>}.
#include <map>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "framework/FSMBase.h"
#include "framework/IStateManager.h"
#include "framework/StateActionDelegate.h"
#include "framework/StateValue.h"

class StateManager {
public:
    StateManager() = default;
    // Destroys the forwarding object, so a dropped machine stops acting.
    ~StateManager();
    StateManager(const StateManager&) = delete;
    StateManager& operator=(const StateManager&) = delete;

    // One object per state value the owner uses.
    std::map<StateValue, std::shared_ptr<FSMBase>> stateDictionary;

    // Keeps the table and creates the forwarding object, named owner->GetStateName(), under
    // owner->GetTransform() (local position zero, scale one, no rotation).
    void SetStateData(IStateManager* owner,
                      std::map<StateValue, std::shared_ptr<FSMBase>> stateDictionary);

    // Starts the current state's exit sequence, then: the current state again → a warning and
    // nothing more; a state without an entry → an error and nothing more; else that state's
    // object becomes current and is initialised (its enter sequence starts).
    void SetState(StateValue currentState);
    // The current state; ScenePlayStateNone before any.
    StateValue GetState() const;
    // Empties the table and forgets the current state object (the forwarding object then
    // forwards nothing).
    void Reset();

    const std::shared_ptr<FSMBase>& currentFSMBase() const { return _fSMBase; }
    StateActionDelegate* GetStateActionDelegate() const { return _stateActionDelegate.Get(); }

private:
    engine::Ref<StateActionDelegate> _stateActionDelegate;
    std::shared_ptr<FSMBase> _fSMBase;
    std::string _ownerName;
};
