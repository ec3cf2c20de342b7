/*
 * Links two template type names to functions that add the matching component to the object being
 * built and return it.
 */
#include "framework/FrameworkComponents.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "framework/AnimationCustom.h"
#include "framework/ButtonPress.h"

void RegisterFrameworkComponents() {
    using engine::ComponentRegistry;
    // This component takes no settings, so the JSON and the error text are ignored.
    ComponentRegistry::Register(
        "AnimationCustom",
        [](engine::GameObject& owner, const nlohmann::json&, std::string*) -> engine::Component* {
            return owner.AddComponent<AnimationCustom>();
        });
    ComponentRegistry::Register("ButtonPress",
                                [](engine::GameObject& owner, const nlohmann::json& properties,
                                   std::string* error) -> engine::Component* {
                                    auto* press = owner.AddComponent<ButtonPress>();
                                    // The component must exist before its fields can be filled; a
                                    // failed read is passed on as null.
                                    return press->Configure(properties, error) ? press : nullptr;
                                });
}
