/*
 * Parses one JSON object into a map of optional strings, with the same error for bad JSON and for
 * unsuitable shapes.
 */
#include "services/FlatJson.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Platform {

StringMap ParseFlatJson(std::string_view json) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error("JSON Parse Error");
    }
    if (!parsed.is_object()) throw std::runtime_error("JSON Parse Error");
    StringMap members;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        const nlohmann::json& v = it.value();
        // Null and strings count as primitive too, so they are tested first; dump() would turn
        // null into "null" and leave the quotes around strings.
        if (v.is_null())
            members[it.key()] = std::nullopt;
        else if (v.is_string())
            members[it.key()] = v.get<std::string>();
        else if (v.is_primitive())
            members[it.key()] = v.dump();
        else
            throw std::runtime_error("JSON Parse Error");
    }
    return members;
}

}  // namespace Platform
