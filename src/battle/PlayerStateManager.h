#pragma once
// The cannon's state machine, one state object per PlayerState value (idle, lobby idle,
// moving, dead, stopped, and the two invincible states). Created at start-up with no current
// state; the scene flow and the states themselves move it.
//
// Every ball registers it as an observer: PlayerDie → PlayerStateDie, every other message is
// ignored. It is a subject too: at creation it registers the ball spawner, and the retry
// state tells it through NofityObserver when invincibility starts and ends.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "framework/IObserver.h"
#include "framework/IStateManager.h"
#include "framework/ISubject.h"
#include "framework/MnSingleton.h"
#include "framework/PlayerState.h"
#include "framework/StateManager.h"

class PlayerStateManager : public MnSingleton<PlayerStateManager>,
                           public IStateManager,
                           public ISubject,
                           public IObserver {
public:
    // The ball spawner, registered at creation; its layer installs this. Empty or null:
    // nothing is registered.
    static inline std::function<IObserver*()> ballSpawnerObserver;

    std::unique_ptr<StateManager> _stateManager;

    // Marks itself persistent, builds the table and registers the ball spawner.
    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    // --- IStateManager ---
    void RegisterState() override;
    // Exit of the current state, then the enter of the new one; the current state again only
    // runs its exit (StateManager::SetState).
    void SetState(StateValue currentState) override;
    // ScenePlayStateNone before the first state and after Reset.
    StateValue GetState() const override;
    void Reset() override;
    std::string GetStateName() const override { return "PlayerState"; }
    engine::Transform* GetTransform() override { return &transform(); }

    // The current state as the enumeration; PlayerStateIdle before any (check HasState).
    PlayerState GetPlayerState() const;
    bool HasState() const;

    // --- IObserver ---
    void ReceviedMessage(Message message, const std::any& customData) override;

    // --- ISubject --- The observers hear the message without its data.
    void NofityObserver(Message message, const std::any& customData = {}) override;
};
