/*
 * Reads typed values from JSON into the caller's variables. A missing key leaves its variable
 * unchanged, and so does a value of the wrong kind, which is passed to Fail. Reading goes on after
 * a failure, so a caller can read all its keys and ask Finish once at the end.
 */
#include "engine/render/PropertyReader.h"

#include "engine/assets/AssetRefs.h"
#include "engine/render/ColorText.h"

namespace engine {

// On success `error` is not touched, so an old text in it stays.
bool PropertyReader::Finish(std::string* error) const {
    if (!m_error.empty() && error) *error = m_error;
    return m_error.empty();
}

void PropertyReader::Fail(const std::string& problem) {
    // Only the first problem is kept; later ones are dropped.
    if (m_error.empty()) m_error = "[" + m_owner + "] " + problem;
}

void PropertyReader::Float(const char* key, float& out) {
    if (!Has(key)) return;
    if (!m_p[key].is_number()) return Fail(std::string("\"") + key + "\" must be a number");
    out = m_p[key].get<float>();
}

void PropertyReader::Int(const char* key, int& out) {
    if (!Has(key)) return;
    // The JSON number 2 passes, but 2.0 is stored as floating point and is refused.
    if (!m_p[key].is_number_integer())
        return Fail(std::string("\"") + key + "\" must be a whole number");
    out = m_p[key].get<int>();
}

void PropertyReader::Bool(const char* key, bool& out) {
    if (!Has(key)) return;
    if (!m_p[key].is_boolean()) return Fail(std::string("\"") + key + "\" must be true or false");
    out = m_p[key].get<bool>();
}

void PropertyReader::String(const char* key, std::string& out) {
    if (!Has(key)) return;
    if (!m_p[key].is_string()) return Fail(std::string("\"") + key + "\" must be a text");
    out = m_p[key].get<std::string>();
}

void PropertyReader::Vec2(const char* key, Vector2& out) {
    if (!Has(key)) return;
    const nlohmann::json& v = m_p[key];
    // Both elements are tested before `out` is written, so [1, "a"] changes nothing.
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        out = {v[0].get<float>(), v[1].get<float>()};
        return;
    }
    if (v.is_object() && v.contains("x") && v.contains("y") && v["x"].is_number() &&
        v["y"].is_number()) {
        out = {v["x"].get<float>(), v["y"].get<float>()};
        return;
    }
    Fail(std::string("\"") + key + "\" must be [x, y]");
}

std::optional<Color> PropertyReader::ParseColor(const nlohmann::json& v) {
    if (v.is_string()) return ParseHtmlColor(v.get<std::string>());
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return std::nullopt;
    for (const auto& n : v)
        if (!n.is_number()) return std::nullopt;
    // [1, 0.5, 0] gets alpha 1. Channels are taken as written, without clamping.
    return Color{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                 v.size() == 4 ? v[3].get<float>() : 1.0f};
}

void PropertyReader::ColorValue(const char* key, Color& out) {
    if (!Has(key)) return;
    if (auto c = ParseColor(m_p[key])) {
        out = *c;
        return;
    }
    Fail(std::string("\"") + key + "\" must be \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
}

}  // namespace engine

namespace engine {

void PropertyReader::FontKey(const char* key, std::shared_ptr<Font>& out) {
    std::string name;
    String(key, name);
    // An absent key, an empty name or an earlier failure keeps the font already in `out`; a name
    // that isn't found leaves it null.
    if (name.empty() || !ok()) return;
    out = LoadFontNow(name);
    if (!out) Fail("font '" + name + "' not found");
}

}  // namespace engine
