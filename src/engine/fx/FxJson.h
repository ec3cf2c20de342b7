#pragma once
// Reading the effect components' own template values (interpolations and key lists); plain
// properties are read with PropertyReader. Reasons read "[Owner] …".
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Math.h"
#include "engine/fx/KeyCurve.h"

namespace engine::fxjson {

using nlohmann::json;

bool Fail(std::string* error, const char* owner, const std::string& reason);

// "linear" or "constant".
bool ParseInterpolation(const json& value, Interpolation& out);
// Keys written as [time, v0, v1, …] with exactly `channels` values, or [time, "#RRGGBBAA"] when
// `allowColor`. `single` (when positive) also accepts that many values and repeats the first
// (a uniform scale written as [t, s]).
bool ParseKeys(const json& keys, int channels, bool allowColor, int single, KeyCurve& out,
               std::string& reason);

}  // namespace engine::fxjson
