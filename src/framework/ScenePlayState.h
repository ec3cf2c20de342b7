#pragma once
// The phases of the game's scene flow.
#include "framework/MnEnum.h"

MN_ENUM(ScenePlayState, ScenePlayStateNone = 0, ScenePlayStateIntro = 1, ScenePlayStateLobby = 2,
        ScenePlayStatePlay = 3, ScenePlayStateFail = 4, ScenePlayStateSuccess = 5,
        ScenePlayStateReadyToNextLevel = 6, ScenePlayStateRetry = 7);
