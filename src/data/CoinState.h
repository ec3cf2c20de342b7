#pragma once
// The phases of a thrown coin.
#include "framework/MnEnum.h"

MN_ENUM(CoinState, CoinShoot = 0, CoinAfterPlayerAte = 1, CoinStop = 2, CoinMove = 3);
