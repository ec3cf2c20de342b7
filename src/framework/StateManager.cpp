/*
 * Switches between state objects and keeps a forwarding scene object pointed at the current one,
 * so engine calls reach it. SetStateData supplies the table and the forwarder, SetState moves
 * through the table, and Reset empties both the table and the forwarder's target. The machine
 * stores no state value of its own: GetState asks the current object.
 */
#include "framework/StateManager.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Trace.h"
#include "engine/Transform.h"
#include "framework/MnDebug.h"
#include "framework/ScenePlayState.h"

StateManager::~StateManager() {
    // Null when SetStateData was never called, in which case there is nothing to destroy.
    if (StateActionDelegate* forwarder = _stateActionDelegate.Get())
        forwarder->GetScene().Destroy(forwarder->gameObject());
}

void StateManager::SetStateData(IStateManager* owner,
                                std::map<StateValue, std::shared_ptr<FSMBase>> table) {
    stateDictionary = std::move(table);
    _ownerName = owner->GetStateName();
    // A second call replaces the forwarder; with the old one left in the scene, the state object
    // would get each engine call twice.
    if (StateActionDelegate* previous = _stateActionDelegate.Get())
        previous->GetScene().Destroy(previous->gameObject());
    engine::Transform* parent = owner->GetTransform();
    engine::GameObject* parentObject = parent ? parent->gameObject() : nullptr;
    engine::Scene& scene =
        parentObject ? parentObject->GetScene() : engine::Engine::Current().GetScene();
    engine::GameObject* object = scene.CreateGameObject(_ownerName, parentObject);
    _stateActionDelegate = object->AddComponent<StateActionDelegate>();
    // A state that is already current carries over to the new forwarder; before the first SetState
    // this is null and nothing is forwarded.
    _stateActionDelegate->SetFSMState(_fSMBase);
}

StateValue StateManager::GetState() const {
    return _fSMBase ? _fSMBase->GetCurrentState() : StateValue(ScenePlayState::ScenePlayStateNone);
}

void StateManager::SetState(StateValue currentState) {
    // Held for the call: an exit step may reset the machine.
    if (std::shared_ptr<FSMBase> leaving = _fSMBase) leaving->StartOnHost(leaving->FSM_ExitState);
    if (GetState() == currentState) {
        MnDebug::LogWarning(
            "[ScenePlayStateManager] Warning!! State is Overlap !! currentState : " +
            currentState.Name());
        return;
    }
    auto found = stateDictionary.find(currentState);
    // An entry that holds a null object counts as missing.
    if (found == stateDictionary.end() || !found->second) {
        MnDebug::LogError("[ScenePlayStateManager] Error!! State Not Found !! currentState : " +
                          currentState.Name());
        return;
    }
    // The local copy keeps the object alive through Initialize, even if its enter step calls Reset
    // and so empties both the table and the current pointer.
    std::shared_ptr<FSMBase> entering = found->second;
    _fSMBase = entering;
    if (StateActionDelegate* forwarder = _stateActionDelegate.Get())
        forwarder->SetFSMState(entering);
    // Written before the enter step runs, so a change made from that step comes after it.
    engine::Trace::Emit(
        "state", nlohmann::ordered_json{{"owner", _ownerName}, {"state", currentState.Name()}});
    entering->Initialize(currentState);
}

void StateManager::Reset() {
    stateDictionary.clear();
    _fSMBase.reset();
    if (StateActionDelegate* forwarder = _stateActionDelegate.Get())
        forwarder->SetFSMState(nullptr);
}
