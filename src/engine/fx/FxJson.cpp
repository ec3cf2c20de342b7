/*
 * Shared helpers for reading effect JSON: they turn interpolation names and key lists into
 * KeyCurve data and put error messages into one form. Parsers return false on bad input and leave
 * it to the caller to add context and report it.
 */
#include "engine/fx/FxJson.h"

#include <optional>

#include "engine/render/PropertyReader.h"

namespace engine::fxjson {

// Returns false in every case so that a bool parser can write return Fail(...). A null error drops
// the message.
bool Fail(std::string* error, const char* owner, const std::string& reason) {
    if (error) *error = std::string("[") + owner + "] " + reason;
    return false;
}

bool ParseInterpolation(const json& value, Interpolation& out) {
    if (value == "linear")
        out = Interpolation::Linear;
    else if (value == "constant")
        out = Interpolation::Constant;
    else
        return false;
    return true;
}

// Replaces the keys already in out. On failure reason is set, and out may hold the keys read
// before the bad one, unsorted.
bool ParseKeys(const json& keys, int channels, bool allowColor, int single, KeyCurve& out,
               std::string& reason) {
    if (!keys.is_array() || keys.empty()) {
        reason = "'keys' must be a non-empty list of [time, values…]";
        return false;
    }
    out.channels = channels;
    out.keys.clear();
    for (const json& k : keys) {
        // The empty test must come before k[0], which is not bounds-checked on a const array.
        if (!k.is_array() || k.empty() || !k[0].is_number()) {
            reason = "a key must be [time, values…], got " + k.dump();
            return false;
        }
        Keyframe key;
        key.time = k[0].get<float>();
        const std::size_t values = k.size() - 1;
        if (allowColor && values == 1 && k[1].is_string()) {
            const std::optional<Color> c = PropertyReader::ParseColor(k[1]);
            if (!c) {
                reason = "bad colour in key " + k.dump();
                return false;
            }
            key.value = {c->r, c->g, c->b, c->a};
        } else if (values == static_cast<std::size_t>(channels) ||
                   (single > 0 && values == static_cast<std::size_t>(single))) {
            for (std::size_t i = 0; i < values; ++i) {
                if (!k[i + 1].is_number()) {
                    reason = "key values must be numbers, got " + k.dump();
                    return false;
                }
                key.value[i] = k[i + 1].get<float>();
            }
            // Runs only for the short form. With channels = 2 and single = 1, the key [0, 0.8]
            // gets value[1] = value[0] = 0.8; a full key skips the loop.
            for (std::size_t i = values; i < static_cast<std::size_t>(channels); ++i)
                key.value[i] = key.value[0];
        } else {
            reason = "a key needs the time and " + std::to_string(channels) + " value(s), got " +
                     k.dump();
            return false;
        }
        out.keys.push_back(key);
    }
    out.Sort();
    return true;
}

}  // namespace engine::fxjson
