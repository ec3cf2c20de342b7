#pragma once
// The speed banner shown when a level starts: Up on levels divisible by 10, Down on levels
// ending in 5, None otherwise.
#include "framework/MnEnum.h"

MN_ENUM(Speed, Up = 0, Down = 1, None = 2);
