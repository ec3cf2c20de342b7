#pragma once
// Scene-flow state: a ball hit the cannon. Entered on PlayerDie, before the cannon, the balls and
// the coins react to the same message. After a second it offers the continue (once between two
// lobby visits); a declined or already used offer leads to the score board, and the score board
// back to the lobby at the same level.
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class ScenePlayStateFail : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStateFail, FSMBase, MN_HANDLER(ScenePlayStateFail_EnterState),
                    MN_HANDLER(ScenePlayStateFail_ExitState))

public:
    static constexpr float kOfferDelay = 1.0f;  // seconds from the hit to the offer

    // The continue offer closed without a continue: the score board follows.
    void OnAfterClosed();
    // The score board closed: the level is dropped, the profile saved, and the lobby follows.
    void OnMoveNextState();

private:
    engine::Routine ScenePlayStateFail_EnterState();
    engine::Routine ScenePlayStateFail_ExitState();
};
