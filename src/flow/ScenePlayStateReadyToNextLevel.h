#pragma once
// Scene-flow state: the next level is prepared and waits for a touch. Its behaviour belongs to the
// play flow and is not written yet; until then entering and leaving it does nothing but make it the
// current state.
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class ScenePlayStateReadyToNextLevel : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStateReadyToNextLevel, FSMBase,
                    MN_HANDLER(ScenePlayStateReadyToNextLevel_EnterState),
                    MN_HANDLER(ScenePlayStateReadyToNextLevel_OnUpdate),
                    MN_HANDLER(ScenePlayStateReadyToNextLevel_ExitState))

private:
    engine::Routine ScenePlayStateReadyToNextLevel_EnterState() { return engine::EmptyRoutine(); }
    void ScenePlayStateReadyToNextLevel_OnUpdate(float /*deltaTime*/) {}
    engine::Routine ScenePlayStateReadyToNextLevel_ExitState() { return engine::EmptyRoutine(); }
};
