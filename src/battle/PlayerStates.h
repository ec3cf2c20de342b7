#pragma once
// The cannon's states, one object each, driven by PlayerStateManager. The cannon a state acts
// on is the one in play (BattleInfo::player) when the state is entered; without one a state
// skips the cannon's animation and movement and keeps its transitions.
//
// Idle and moving follow the touches: a touch down that is not on the interface moves the
// cannon (each physics step, towards the first touch) and fires; lifting it, or reaching the
// interface, goes back to idle, where the game runs at 0.8 speed. The invincible pair does
// the same with the primary pointer and leaves the speed alone.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class Player;

namespace PlayerStateInput {
// Speed of the game while no finger is down in a level.
inline constexpr float kIdleTimeScale = 0.8f;
// An interface element is under the screen point.
bool IsOverInterface(engine::Vector2 screenPosition);
// The first touch is down and not on the interface; for the idle state the event system's
// own pointer is asked too.
bool IsTouchPlaying(bool alsoAskPointer);
// The primary pointer is held and not on the interface.
bool IsPointerPlaying();
// The world point under a screen point, by the main camera.
engine::Vector2 WorldPoint(engine::Vector2 screenPosition);
// The cannon in play, if any.
Player* CannonInPlay();
}  // namespace PlayerStateInput

class PlayerStateIdle : public FSMBase {
    MN_FSM_HANDLERS(PlayerStateIdle, FSMBase, MN_HANDLER(PlayerStateIdle_EnterState),
                    MN_HANDLER(PlayerStateIdle_OnUpdate), MN_HANDLER(PlayerStateIdle_ExitState))

    engine::Routine PlayerStateIdle_EnterState();
    void PlayerStateIdle_OnUpdate(float deltaTime);
    engine::Routine PlayerStateIdle_ExitState();
};

class PlayerStateLobbyIdle : public FSMBase {
    MN_FSM_HANDLERS(PlayerStateLobbyIdle, FSMBase, MN_HANDLER(PlayerStateLobbyIdle_EnterState),
                    MN_HANDLER(PlayerStateLobbyIdle_ExitState))

public:
    // The wandering itself is the cannon's (Player::isLobbyIdle); only `player` is used.
    engine::Ref<Player> player;
    float moveAccumulatedTimer = 0.0f;
    engine::Vector2 movePosition;
    engine::Vector2 dir{1.0f, 0.0f};
    float nextStep = 0.0f;

private:
    engine::Routine PlayerStateLobbyIdle_EnterState();
    engine::Routine PlayerStateLobbyIdle_ExitState();
};

class PlayerStateMoveAction : public FSMBase {
    MN_FSM_HANDLERS(PlayerStateMoveAction, FSMBase, MN_HANDLER(PlayerStateMoveAction_EnterState),
                    MN_HANDLER(PlayerStateMoveAction_OnFixedUpdate),
                    MN_HANDLER(PlayerStateMoveAction_ExitState))

public:
    engine::Ref<Player> _player;

private:
    engine::Routine PlayerStateMoveAction_EnterState();
    void PlayerStateMoveAction_OnFixedUpdate(float fixedDeltaTime);
    engine::Routine PlayerStateMoveAction_ExitState();
};

class PlayerStateDie : public FSMBase {
    MN_FSM_HANDLERS(PlayerStateDie, FSMBase, MN_HANDLER(PlayerStateDie_EnterState))

    engine::Routine PlayerStateDie_EnterState();
};

// In the table but never entered.
class PlayerStateStop : public FSMBase {
    MN_FSM_HANDLERS(PlayerStateStop, FSMBase, MN_HANDLER(PlayerStateStop_EnterState))

    engine::Routine PlayerStateStop_EnterState();
};

class PlayerStateInvincibilityIdle : public FSMBase {
    MN_FSM_HANDLERS(PlayerStateInvincibilityIdle, FSMBase,
                    MN_HANDLER(PlayerStateInvincibilityIdle_EnterState),
                    MN_HANDLER(PlayerStateInvincibilityIdle_OnUpdate))

public:
    engine::Ref<Player> player;

private:
    engine::Routine PlayerStateInvincibilityIdle_EnterState();
    void PlayerStateInvincibilityIdle_OnUpdate(float deltaTime);
};

class PlayerStateInvincibilityMoveAction : public FSMBase {
    MN_FSM_HANDLERS(PlayerStateInvincibilityMoveAction, FSMBase,
                    MN_HANDLER(PlayerStateInvincibilityMoveAction_EnterState),
                    MN_HANDLER(PlayerStateInvincibilityMoveAction_OnFixedUpdate))

public:
    engine::Ref<Player> _invinPlayer;

private:
    engine::Routine PlayerStateInvincibilityMoveAction_EnterState();
    void PlayerStateInvincibilityMoveAction_OnFixedUpdate(float fixedDeltaTime);
};
