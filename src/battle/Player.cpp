/*
 * Moves the lobby cannon's wandering target each frame; the other overrides pass straight on to
 * BasePlayer.
 */
#include "battle/Player.h"

void Player::Kel_OnAwake() {
    BasePlayer::Kel_OnAwake();
}

void Player::Kel_OnUpdate(float deltaTime) {
    if (!isLobbyIdle) return;
    // The timer is also the lerp weight, so the target creeps after a flip and then closes in
    // faster; at rate 0.5 it reaches 0.9 in about 1.8 seconds.
    moveAccumulatedTimer += deltaTime * kTimerRate;
    if (moveAccumulatedTimer >= kFlipAt) {
        dir = dir == engine::Vector2(1.0f, 0.0f) ? engine::Vector2(-1.0f, 0.0f)
                                                 : engine::Vector2(1.0f, 0.0f);
        moveAccumulatedTimer = 0.0f;
    }
    movePosition = engine::Vector2::LerpUnclamped(movePosition, dir, moveAccumulatedTimer);
    LobbyIdle(movePosition, deltaTime / kLobbyStepDivisor);
}

void Player::MoveAction(engine::Vector2 target, float fixedDeltaTime) {
    BasePlayer::MoveAction(target, fixedDeltaTime);
}

void Player::Die() {
    BasePlayer::Die();
}

void Player::Idle() {
    BasePlayer::Idle();
}

void Player::LobbyIdle(engine::Vector2 target, float deltaTime) {
    BasePlayer::LobbyIdle(target, deltaTime);
}
