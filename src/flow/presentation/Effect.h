#pragma once
// A pooled particle effect (bursts, hits, the interface's sparkles). Handed out by its pool
// it plays its particles; once they have all stopped it goes back to the pool by itself.
//
// Template JSON: {"type": "Effect"} on the root of the effect, with a ParticleSystem on the
// root or below it.
#include "engine/Object.h"
#include "framework/MnExtention.h"
#include "framework/MnIPools.h"

namespace engine {
class ParticleSystem;
}

class Effect : public MnExtention, public MnIPools {
public:
    // The object layer of the interface's effects (sparkles, coin fountains): they are placed
    // in the play field's world, and a camera of their own draws them over the open screens.
    static constexpr int kInterfaceEffectLayer = 12;

    engine::ParticleSystem* _particleSystem = nullptr;
    bool _isPlaying = false;

    void Kel_OnAwake() override;
    // Switched on by the pool: plays at once. Switched off: no longer playing.
    void SetActive(bool active) override;
    // Restarts the particles (this system and those below it).
    void PlayParticle();
    // A playing effect whose particles have all stopped returns to its pool. An effect without
    // particles returns on the frame after it was handed out.
    void Kel_OnUpdate(float deltaTime) override;

    static void RegisterTemplateType();
};
