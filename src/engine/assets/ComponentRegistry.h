#pragma once
// Components named by type in object templates ("type": "SpriteRenderer") are made here.
// Each module registers its own types from an explicit registration function (static
// registration would be dropped by the linker from a static library).
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class Component;
class GameObject;

class ComponentRegistry {
public:
    // Adds the component to `owner` and applies `properties` (the template's JSON object for
    // it, without "type"). Unknown property keys are ignored; a bad value is reported through
    // `error` and the factory returns nullptr (the component may already be added).
    using Factory = std::function<Component*(GameObject& owner, const nlohmann::json& properties,
                                             std::string* error)>;

    static void Register(const std::string& type, Factory factory);
    static bool Has(const std::string& type);
    // nullptr with a reason for an unknown type or a failing factory.
    static Component* Create(const std::string& type, GameObject& owner,
                             const nlohmann::json& properties, std::string* error);
    static std::vector<std::string> Types();
};

}  // namespace engine
