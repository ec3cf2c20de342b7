#pragma once
// Scene-flow state: the player continued after a hit and plays on, shielded for a while. Its
// behaviour belongs to the play flow and is not written yet; until then entering and leaving it
// does nothing but make it the current state.
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class ScenePlayStateRetry : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStateRetry, FSMBase, MN_HANDLER(ScenePlayStateRetry_EnterState),
                    MN_HANDLER(ScenePlayStateRetry_OnUpdate),
                    MN_HANDLER(ScenePlayStateRetry_ExitState))

private:
    engine::Routine ScenePlayStateRetry_EnterState() { return engine::EmptyRoutine(); }
    void ScenePlayStateRetry_OnUpdate(float /*deltaTime*/) {}
    engine::Routine ScenePlayStateRetry_ExitState() { return engine::EmptyRoutine(); }
};
