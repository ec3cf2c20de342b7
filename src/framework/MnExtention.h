#pragma once
// Base of the game's ordinary components: the engine's lifecycle calls arrive at five hooks.
#include "engine/Component.h"

class MnExtention : public engine::Component {
public:
    // Once, when the object is first active (inside whatever created or activated it). May
    // create objects; must not assume other objects have been awoken.
    virtual void Kel_OnAwake() {}
    // Once, before the first Kel_OnUpdate or Kel_OnFixedUpdate.
    virtual void Kel_OnStart() {}
    // Every frame while active; deltaTime in seconds, scaled by the time scale.
    virtual void Kel_OnUpdate(float /*deltaTime*/) {}
    // Every physics step while active; fixedDeltaTime is the step length in seconds.
    virtual void Kel_OnFixedUpdate(float /*fixedDeltaTime*/) {}
    // At destruction, at the end of the frame it was asked in. Must not touch other objects'
    // routines: the host may already be gone when the scene is torn down.
    virtual void Kel_OnDestroy() {}

    // Engine calls, forwarded to the hooks. A class may take one over with code of its own.
    void Awake() override { Kel_OnAwake(); }
    void Start() override { Kel_OnStart(); }
    void Update(float deltaTime) override { Kel_OnUpdate(deltaTime); }
    void FixedUpdate(float fixedDeltaTime) override { Kel_OnFixedUpdate(fixedDeltaTime); }
    void OnDestroy() override { Kel_OnDestroy(); }
};
