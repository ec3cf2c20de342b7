/*
 * Owns the cannon's state machine and forwards state calls to it. Creation builds the table of
 * states first, then registers the ball spawner if the hook yields one. PlayerDie is the one
 * message that changes the state from here. With no machine, SetState does nothing and GetState
 * reports ScenePlayStateNone.
 */
#include "battle/PlayerStateManager.h"

#include <map>
#include <utility>

#include "battle/PlayerStates.h"
#include "engine/Transform.h"
#include "framework/ScenePlayState.h"

void PlayerStateManager::Kel_OnAwake() {
    DontDestroyOnLoad();
    RegisterState();
    // Calling an empty std::function would throw, hence the outer test; the inner one covers a
    // hook that returns null.
    if (ballSpawnerObserver)
        if (IObserver* spawner = ballSpawnerObserver()) RegisterObserver(spawner);
}

void PlayerStateManager::Kel_OnDestroy() {
    _stateManager.reset();
}

void PlayerStateManager::RegisterState() {
    _stateManager = std::make_unique<StateManager>();
    std::map<StateValue, std::shared_ptr<FSMBase>> table;
    table[PlayerState::PlayerStateIdle] = std::make_shared<PlayerStateIdle>();
    table[PlayerState::PlayerStateMoveAction] = std::make_shared<PlayerStateMoveAction>();
    table[PlayerState::PlayerStateLobbyIdle] = std::make_shared<PlayerStateLobbyIdle>();
    table[PlayerState::PlayerStateDie] = std::make_shared<PlayerStateDie>();
    table[PlayerState::PlayerStateStop] = std::make_shared<PlayerStateStop>();
    table[PlayerState::PlayerStateInvincibilityIdle] =
        std::make_shared<PlayerStateInvincibilityIdle>();
    table[PlayerState::PlayerStateInvincibilityMoveAction] =
        std::make_shared<PlayerStateInvincibilityMoveAction>();
    _stateManager->SetStateData(this, std::move(table));
}

void PlayerStateManager::SetState(StateValue currentState) {
    if (_stateManager) _stateManager->SetState(currentState);
}

StateValue PlayerStateManager::GetState() const {
    return _stateManager ? _stateManager->GetState()
                         : StateValue(ScenePlayState::ScenePlayStateNone);
}

// Drops the machine together with its state objects, so SetState has no effect afterwards until
// RegisterState builds a new one.
void PlayerStateManager::Reset() {
    if (!_stateManager) return;
    _stateManager->Reset();
    _stateManager.reset();
}

bool PlayerStateManager::HasState() const {
    // The value can also hold ScenePlayStateNone, which belongs to another enumeration, so the
    // type alone tells whether a cannon state is set.
    return GetState().Is<PlayerState>();
}

PlayerState PlayerStateManager::GetPlayerState() const {
    const StateValue state = GetState();
    return state.Is<PlayerState>() ? state.As<PlayerState>() : PlayerState::PlayerStateIdle;
}

void PlayerStateManager::ReceviedMessage(Message message, const std::any&) {
    if (message == Message::PlayerDie) SetState(PlayerState::PlayerStateDie);
}

void PlayerStateManager::NofityObserver(Message message, const std::any&) {
    ISubject::NofityObserver(message, {});
}
