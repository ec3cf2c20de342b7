/*
 * Ties an effect's particles to its time out of the pool. SetActive starts the particles and
 * raises _isPlaying, Kel_OnUpdate watches them from then on, and Push hands the object back once
 * they have stopped.
 */
#include "flow/presentation/Effect.h"

#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/fx/ParticleSystem.h"
#include "framework/MnDebug.h"

void Effect::Kel_OnAwake() {
    _particleSystem = gameObject()->GetComponentInChildren<engine::ParticleSystem>(true);
    if (!_particleSystem)
        MnDebug::LogError("[Effect] Can't find a ParticleSystem. object : " + gameObject()->name());
}

void Effect::SetActive(bool active) {
    MnIPools::SetActive(active);
    if (active)
        PlayParticle();
    else
        _isPlaying = false;
}

void Effect::PlayParticle() {
    if (_particleSystem) _particleSystem->Play();
    _isPlaying = true;
}

void Effect::Kel_OnUpdate(float /*deltaTime*/) {
    if (!_isPlaying) return;
    if (_particleSystem && !_particleSystem->isStopped()) return;
    // Cleared before Push so that one playing gives the object back only once, whether or not Push
    // ends in SetActive.
    _isPlaying = false;
    Push();
}

void Effect::RegisterTemplateType() {
    engine::ComponentRegistry::Register(
        "Effect",
        [](engine::GameObject& owner, const nlohmann::json&, std::string*) -> engine::Component* {
            return owner.AddComponent<Effect>();
        });
}
