/*
 * Makes the effect components creatable by type name, through one factory template that adds the
 * component and then configures it.
 */
#include "engine/fx/FxComponents.h"

#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/fx/Animation.h"
#include "engine/fx/Animator.h"
#include "engine/fx/ParticleSystem.h"

namespace engine {

namespace {
template <class T>
ComponentRegistry::Factory FactoryOf() {
    // T must derive from Component and have a Configure that returns bool; false becomes a null
    // result.
    return [](GameObject& owner, const nlohmann::json& props, std::string* error) -> Component* {
        T* c = owner.AddComponent<T>();
        return c->Configure(props, error) ? c : nullptr;
    };
}
}  // namespace

void RegisterFxComponents() {
    ComponentRegistry::Register("ParticleSystem", FactoryOf<ParticleSystem>());
    ComponentRegistry::Register("Animation", FactoryOf<Animation>());
    ComponentRegistry::Register("Animator", FactoryOf<Animator>());
}

}  // namespace engine
