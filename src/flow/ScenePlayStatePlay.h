#pragma once
// Scene-flow state: the level runs. Its behaviour belongs to the play flow and is not written
// yet; until then entering and leaving it does nothing but make it the current state.
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class ScenePlayStatePlay : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStatePlay, FSMBase, MN_HANDLER(ScenePlayStatePlay_EnterState),
                    MN_HANDLER(ScenePlayStatePlay_OnUpdate),
                    MN_HANDLER(ScenePlayStatePlay_ExitState))

private:
    engine::Routine ScenePlayStatePlay_EnterState() { return engine::EmptyRoutine(); }
    void ScenePlayStatePlay_OnUpdate(float /*deltaTime*/) {}
    engine::Routine ScenePlayStatePlay_ExitState() { return engine::EmptyRoutine(); }
};
