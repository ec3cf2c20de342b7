#pragma once
// Scene-flow state: the level runs. Entering it stamps and reports the start of the play, glides
// the camera to the play height, shows the speed banner on levels whose pace changes (and waits
// for it), sets the cannon moving and starts the ball and coin spawners. The back key opens the
// pause screen once the level has run for 1.5 s.
#include "data/Speed.h"
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class ScenePlayStatePlay : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStatePlay, FSMBase, MN_HANDLER(ScenePlayStatePlay_EnterState),
                    MN_HANDLER(ScenePlayStatePlay_OnUpdate),
                    MN_HANDLER(ScenePlayStatePlay_ExitState))

public:
    // How long the speed banner holds the start back, and how long the back key waits before
    // it may pause.
    static constexpr float kSpeedNoticeTime = 1.5f;  // seconds
    static constexpr float kPauseDelay = 1.5f;       // seconds of play

    // The banner a level starts with: Up on every 10th level, Down on every other 5th, else
    // None.
    static Speed SpeedForLevel(int level);

private:
    engine::Routine ScenePlayStatePlay_EnterState();
    void ScenePlayStatePlay_OnUpdate(float deltaTime);
    engine::Routine ScenePlayStatePlay_ExitState();

    // The cannon, the play overlays and the spawners: from here on the level runs.
    static void StartLevel();
    // The shop and option screens switched off where they show.
    static void CloseLobbyScreens();
};
