#pragma once
// Sound families of the sound table; the member name is the table's `Type` text, so
// MnEnumName(SoundType::Ball) + "3" is the key of the third ball sound.
#include "framework/MnEnum.h"

MN_ENUM(SoundType, Canon = 0, Ball = 1, BGM = 2, Coin = 3);
