/*
 * Idle and moving each have an invincibility twin: 0 pairs with 5, 2 with 6.
 */
#pragma once
// The states of the cannon.
#include "framework/MnEnum.h"

MN_ENUM(PlayerState, PlayerStateIdle = 0, PlayerStateLobbyIdle = 1, PlayerStateMoveAction = 2,
        PlayerStateDie = 3, PlayerStateStop = 4, PlayerStateInvincibilityIdle = 5,
        PlayerStateInvincibilityMoveAction = 6);
