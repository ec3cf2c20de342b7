/*
 * Checks JSON properties and converts them to the values the effect components use. The property
 * readers treat a missing key as success and pass a wrong shape to Fail, so a caller can chain
 * them and stop at the first false. ColorValue and ParseKeys both rely on ParseColor, and
 * ParseKeys hands back a bare reason for its caller to prefix.
 */
#include "engine/fx/FxJson.h"

#include <cctype>
#include <cstdlib>

namespace engine::fxjson {

// Returns false with or without a place for the text, so a reader can report and leave in one
// return statement.
bool Fail(std::string* error, const char* owner, const std::string& reason) {
    if (error) *error = std::string("[") + owner + "] " + reason;
    return false;
}

bool Float(const json& props, const char* key, float& out, const char* owner, std::string* error) {
    auto it = props.find(key);
    if (it == props.end()) return true;
    if (!it->is_number()) return Fail(error, owner, std::string("'") + key + "' must be a number");
    out = it->get<float>();
    return true;
}

bool Int(const json& props, const char* key, int& out, const char* owner, std::string* error) {
    auto it = props.find(key);
    if (it == props.end()) return true;
    // A whole number written with a decimal point, such as 3.0, is parsed as a float and refused
    // here.
    if (!it->is_number_integer())
        return Fail(error, owner, std::string("'") + key + "' must be an integer");
    out = it->get<int>();
    return true;
}

bool Bool(const json& props, const char* key, bool& out, const char* owner, std::string* error) {
    auto it = props.find(key);
    if (it == props.end()) return true;
    if (!it->is_boolean())
        return Fail(error, owner, std::string("'") + key + "' must be true or false");
    out = it->get<bool>();
    return true;
}

bool String(const json& props, const char* key, std::string& out, const char* owner,
            std::string* error) {
    auto it = props.find(key);
    if (it == props.end()) return true;
    if (!it->is_string()) return Fail(error, owner, std::string("'") + key + "' must be a text");
    out = it->get<std::string>();
    return true;
}

// `out` is assigned after the last check, so a refused colour leaves the caller's value as it was.
bool ParseColor(const json& value, Color& out) {
    if (value.is_array()) {
        if (value.size() != 3 && value.size() != 4) return false;
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) return false;
            c[i] = value[i].get<float>();
        }
        out = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    if (!value.is_string()) return false;
    std::string hex = value.get<std::string>();
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    // strtol would stop quietly at a bad digit, so the digits are checked first. The cast is
    // needed because isxdigit is undefined for a negative char.
    for (char ch : hex)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    // Two hex digits starting at `i`, scaled to 0..1: "80" is 128, which gives about 0.502.
    auto byte = [&](std::size_t i) {
        return static_cast<float>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    out = Color{byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.0f};
    return true;
}

bool ColorValue(const json& props, const char* key, Color& out, const char* owner,
                std::string* error) {
    auto it = props.find(key);
    if (it == props.end()) return true;
    if (!ParseColor(*it, out))
        return Fail(error, owner,
                    std::string("'") + key + "' must be [r, g, b(, a)] in 0..1 or \"#RRGGBB(AA)\"");
    return true;
}

bool ParseInterpolation(const json& value, Interpolation& out) {
    // A value that is not a text compares unequal to both names and ends in false.
    if (value == "linear")
        out = Interpolation::Linear;
    else if (value == "constant")
        out = Interpolation::Constant;
    else
        return false;
    return true;
}

// `channels` must be at most 4, the size of Keyframe::value. The old keys are dropped before the
// new ones are checked, so a failure leaves the keys read up to then, unsorted.
bool ParseKeys(const json& keys, int channels, bool allowColor, int single, KeyCurve& out,
               std::string& reason) {
    if (!keys.is_array() || keys.empty()) {
        reason = "'keys' must be a non-empty list of [time, values…]";
        return false;
    }
    out.channels = channels;
    out.keys.clear();
    for (const json& k : keys) {
        if (!k.is_array() || k.empty() || !k[0].is_number()) {
            reason = "a key must be [time, values…], got " + k.dump();
            return false;
        }
        Keyframe key;
        key.time = k[0].get<float>();
        const std::size_t values = k.size() - 1;
        if (allowColor && values == 1 && k[1].is_string()) {
            Color c;
            if (!ParseColor(k[1], c)) {
                reason = "bad colour in key " + k.dump();
                return false;
            }
            key.value = {c.r, c.g, c.b, c.a};
        } else if (values == static_cast<std::size_t>(channels) ||
                   (single > 0 && values == static_cast<std::size_t>(single))) {
            for (std::size_t i = 0; i < values; ++i) {
                if (!k[i + 1].is_number()) {
                    reason = "key values must be numbers, got " + k.dump();
                    return false;
                }
                key.value[i] = k[i + 1].get<float>();
            }
            // Fills the remaining channels when `single` matched: with 2 channels and single 1,
            // [0, 3] gives 3, 3.
            for (std::size_t i = values; i < static_cast<std::size_t>(channels); ++i)
                key.value[i] = key.value[0];
        } else {
            reason = "a key needs the time and " + std::to_string(channels) + " value(s), got " +
                     k.dump();
            return false;
        }
        out.keys.push_back(key);
    }
    // Evaluate uses a binary search, so the keys must be in time order however they were listed.
    out.Sort();
    return true;
}

}  // namespace engine::fxjson
