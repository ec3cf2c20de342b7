/*
 * Keeps one process-wide map from type name to factory: Register fills it, and Create looks a name
 * up and runs the factory found there. A type must be registered before a template that names it
 * is instantiated.
 */
#include "engine/assets/ComponentRegistry.h"

#include <map>

namespace engine {

namespace {
// Built on first use, so Register works however early it is called.
std::map<std::string, ComponentRegistry::Factory>& Table() {
    static std::map<std::string, ComponentRegistry::Factory> table;
    return table;
}
}  // namespace

void ComponentRegistry::Register(const std::string& type, Factory factory) {
    // Registering a name again replaces its earlier factory.
    Table()[type] = std::move(factory);
}

bool ComponentRegistry::Has(const std::string& type) {
    return Table().count(type) != 0;
}

Component* ComponentRegistry::Create(const std::string& type, GameObject& owner,
                                     const nlohmann::json& properties, std::string* error) {
    auto it = Table().find(type);
    if (it == Table().end()) {
        if (error) *error = "unknown component type '" + type + "'";
        return nullptr;
    }
    std::string reason;
    Component* c = it->second(owner, properties, &reason);
    // A factory that fails without giving a reason still yields a message naming the type.
    if (!c && error)
        *error = reason.empty() ? "component '" + type + "' could not be made" : reason;
    return c;
}

std::vector<std::string> ComponentRegistry::Types() {
    std::vector<std::string> out;
    for (auto& [name, f] : Table()) out.push_back(name);
    return out;
}

}  // namespace engine
