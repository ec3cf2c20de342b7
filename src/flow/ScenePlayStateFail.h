#pragma once
// Scene-flow state: the cannon was hit. Its behaviour belongs to the play flow and is not written
// yet; until then entering and leaving it does nothing but make it the current state.
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class ScenePlayStateFail : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStateFail, FSMBase, MN_HANDLER(ScenePlayStateFail_EnterState),
                    MN_HANDLER(ScenePlayStateFail_ExitState))

private:
    engine::Routine ScenePlayStateFail_EnterState() { return engine::EmptyRoutine(); }
    engine::Routine ScenePlayStateFail_ExitState() { return engine::EmptyRoutine(); }
};
