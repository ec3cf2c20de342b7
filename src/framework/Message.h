#pragma once
// What battle objects tell the state machines through ISubject/IObserver.
#include "framework/MnEnum.h"

MN_ENUM(Message, PlayerDie = 0, LevelClear = 1, BallDestroy = 2, PlayerInvincibility = 3,
        PlayerNotInvincibility = 4);
