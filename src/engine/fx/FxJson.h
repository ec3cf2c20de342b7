#pragma once
// Reading template properties of the effect components. Each reader leaves `out` unchanged
// when the key is absent and answers false with a reason ("[Owner] 'key' must be …") when the
// value has the wrong shape.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Math.h"
#include "engine/fx/KeyCurve.h"

namespace engine::fxjson {

using nlohmann::json;

bool Fail(std::string* error, const char* owner, const std::string& reason);

bool Float(const json& props, const char* key, float& out, const char* owner, std::string* error);
bool Int(const json& props, const char* key, int& out, const char* owner, std::string* error);
bool Bool(const json& props, const char* key, bool& out, const char* owner, std::string* error);
bool String(const json& props, const char* key, std::string& out, const char* owner,
            std::string* error);
// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
bool ParseColor(const json& value, Color& out);
bool ColorValue(const json& props, const char* key, Color& out, const char* owner,
                std::string* error);
// "linear" or "constant".
bool ParseInterpolation(const json& value, Interpolation& out);
// Keys written as [time, v0, v1, …] with exactly `channels` values, or [time, "#RRGGBBAA"] when
// `allowColor`. `single` (when positive) also accepts that many values and repeats the first
// (a uniform scale written as [t, s]).
bool ParseKeys(const json& keys, int channels, bool allowColor, int single, KeyCurve& out,
               std::string& reason);

}  // namespace engine::fxjson
