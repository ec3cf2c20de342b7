#pragma once
// Scene-flow state: every ball of the level has burst. Entered on LevelClear; 2.5 s later the
// camera returns to the lobby height, the level-clear screen opens, the level's coins are kept,
// the level goes up by one, the play's end is reported and the profile saved. Closing the
// level-clear screen prepares the next level.
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class ScenePlayStateSuccess : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStateSuccess, FSMBase, MN_HANDLER(ScenePlayStateSuccess_EnterState),
                    MN_HANDLER(ScenePlayStateSuccess_ExitState))

public:
    static constexpr float kResultsDelay = 2.5f;  // seconds from the clear to the results

    // The level-clear screen closed: the level's balls and coins go, then OnMoveNextPlayState.
    void OnMoveNextState();
    // On to the next level's preparation.
    void OnMoveNextPlayState();

private:
    engine::Routine ScenePlayStateSuccess_EnterState();
    engine::Routine ScenePlayStateSuccess_ExitState();

    // The results: the steps after the delay.
    void ShowResults();
};
