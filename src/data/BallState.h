#pragma once
// The phases of a ball (its state machine, and the number kept by pooled balls).
#include "framework/MnEnum.h"

MN_ENUM(BallState, BallStateMove = 0, BallStateReady = 1, BallStateDestory = 2, BallStateSpread = 3,
        BallStateCreate = 4, BallStateStop = 5);
