#pragma once
// Scene-flow state: every ball of the level has burst. Its behaviour belongs to the play flow and
// is not written yet; until then entering and leaving it does nothing but make it the current
// state.
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class ScenePlayStateSuccess : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStateSuccess, FSMBase, MN_HANDLER(ScenePlayStateSuccess_EnterState),
                    MN_HANDLER(ScenePlayStateSuccess_ExitState))

private:
    engine::Routine ScenePlayStateSuccess_EnterState() { return engine::EmptyRoutine(); }
    engine::Routine ScenePlayStateSuccess_ExitState() { return engine::EmptyRoutine(); }
};
