#pragma once
// The cannon in play. Besides what BasePlayer does, it wanders on its own while isLobbyIdle
// is set (the lobby's cannon state sets and clears it): a target that slides back and forth
// between x = -1 and x = 1, followed slowly.
#include "battle/BasePlayer.h"
#include "engine/Math.h"

class Player : public BasePlayer {
public:
    // Seconds-like weight of the wandering at which the direction flips.
    static constexpr float kFlipAt = 0.9f;
    // The wandering's pace, and how much slower than a finger the cannon follows it.
    static constexpr float kTimerRate = 0.5f;
    static constexpr float kLobbyStepDivisor = 10.0f;

    bool isLobbyIdle = false;
    float moveAccumulatedTimer = 0.0f;  // 0..kFlipAt
    engine::Vector2 movePosition;       // the wandering target
    engine::Vector2 dir{1.0f, 0.0f};

    void Kel_OnAwake() override;
    // The wandering, one frame of it, while isLobbyIdle.
    void Kel_OnUpdate(float deltaTime) override;

    void MoveAction(engine::Vector2 movePosition, float fixedDeltaTime) override;
    void Die() override;
    void Idle() override;
    void LobbyIdle(engine::Vector2 movePosition, float deltaTime) override;
    void InvincibilityIdle() {}
    void InvincibilityMoveAction() {}
};
