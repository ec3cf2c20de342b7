#pragma once
// The service's small answers: one JSON object whose members are plain values.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Member name → text: strings as they are, numbers and booleans as their JSON text, null as
// nullopt.
using StringMap = std::map<std::string, std::optional<std::string>>;

// Throws std::runtime_error "JSON Parse Error" for anything but such an object (an empty text,
// an array, a nested object or array, bad JSON).
StringMap ParseFlatJson(std::string_view json);

}  // namespace Platform
