#pragma once
// Reads the properties of a component in an object template, keeping the first problem as a
// one-line reason ("[Image] \"fillAmount\" must be a number"). Absent keys leave the target
// unchanged; a wrong type leaves it unchanged and marks the read as failed.
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "engine/Math.h"

namespace engine {

class Font;

class PropertyReader {
public:
    PropertyReader(const nlohmann::json& properties, std::string owner)
        : m_p(properties), m_owner(std::move(owner)) {}

    bool Has(const char* key) const { return m_p.is_object() && m_p.contains(key); }
    bool ok() const { return m_error.empty(); }
    // Copies the reason into `error` (when given) and answers ok().
    bool Finish(std::string* error) const;
    void Fail(const std::string& problem);

    void Float(const char* key, float& out);
    void Int(const char* key, int& out);
    void Bool(const char* key, bool& out);
    void String(const char* key, std::string& out);
    // [x, y] or {"x": …, "y": …}.
    void Vec2(const char* key, Vector2& out);
    // "#RRGGBB", "#RRGGBBAA" (and the short forms), or [r, g, b] / [r, g, b, a] in 0..1.
    void ColorValue(const char* key, Color& out);
    // A colour value in one of those forms; nullopt for anything else.
    static std::optional<Color> ParseColor(const nlohmann::json& value);
    // An asset key of a font ("Font/…"), resolved now; an unknown key fails the read.
    void FontKey(const char* key, std::shared_ptr<Font>& out);
    // A name from the table, or its number.
    template <class E>
    void Enum(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
        if (!Has(key)) return;
        const nlohmann::json& v = m_p[key];
        if (v.is_number_integer()) {
            int n = v.get<int>();
            for (auto& [name, value] : names)
                if (static_cast<int>(value) == n) {
                    out = value;
                    return;
                }
        } else if (v.is_string()) {
            const std::string s = v.get<std::string>();
            for (auto& [name, value] : names)
                if (s == name) {
                    out = value;
                    return;
                }
        }
        std::string list;
        for (auto& [name, value] : names) list += (list.empty() ? "" : ", ") + std::string(name);
        Fail(std::string("\"") + key + "\" must be one of " + list);
    }

private:
    const nlohmann::json& m_p;
    std::string m_owner;
    std::string m_error;
};

}  // namespace engine
