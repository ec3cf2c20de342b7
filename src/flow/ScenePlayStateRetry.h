#pragma once
// Scene-flow state: the player continued after a hit (an extra life or a rewarded video) and
// plays on with the cannon shielded for its cannon's invincibleTime; the shield blinks for the
// last 2 s. The state stays current after the protection ends, until the next hit or the clear.
// The back key opens the pause screen at any time.
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class ScenePlayStateRetry : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStateRetry, FSMBase, MN_HANDLER(ScenePlayStateRetry_EnterState),
                    MN_HANDLER(ScenePlayStateRetry_OnUpdate),
                    MN_HANDLER(ScenePlayStateRetry_ExitState))

public:
    // How long before the end of the protection the shield starts its closing blink.
    static constexpr float kShieldWarningTime = 2.0f;  // seconds

    float invincibilityTime = 0.0f;            // seconds of protection
    float accumulateInvincibilityTime = 0.0f;  // seconds of it elapsed
    bool isUpdate = false;                     // the protection countdown runs
    bool isShield = false;                     // the closing blink is still to come

private:
    engine::Routine ScenePlayStateRetry_EnterState();
    void ScenePlayStateRetry_OnUpdate(float deltaTime);
    engine::Routine ScenePlayStateRetry_ExitState();
};
