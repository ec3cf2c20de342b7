/*
 * Reads and writes the window's rectangle and full-screen flag as a small JSON file, and tests a
 * rectangle against the displays. Reading yields a geometry only if all four numbers are there and
 * usable, so a caller needs just one check.
 */
#include "engine/desktop/WindowGeometry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

std::optional<WindowGeometry> ReadWindowGeometry(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    // With exceptions off, broken text gives a discarded value, which fails the object test below.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto number = [&](const char* key) -> std::optional<int> {
        auto it = json.find(key);
        // 100.5 or "100" is refused, not converted.
        if (it == json.end() || !it->is_number_integer()) return std::nullopt;
        return it->get<int>();
    };
    const auto x = number("x"), y = number("y"), w = number("width"), h = number("height");
    // x and y may be negative: a display left of or above the main one has such coordinates.
    if (!x || !y || !w || !h || *w < 1 || *h < 1) return std::nullopt;
    WindowGeometry g;
    g.rect = {*x, *y, *w, *h};
    g.fullscreen = json.value("fullscreen", false);
    return g;
}

bool WriteWindowGeometry(const std::string& path, const WindowGeometry& g) {
    const nlohmann::json json = {{"x", g.rect.x},
                                 {"y", g.rect.y},
                                 {"width", g.rect.w},
                                 {"height", g.rect.h},
                                 {"fullscreen", g.fullscreen}};
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << json.dump() << '\n';
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (!ec) return true;
    std::error_code ignored;
    // A separate error code, as the outcome is already a failure whether or not this works.
    std::filesystem::remove(temporary, ignored);
    return false;
}

// Touching the edge counts as inside: on a display 1920 wide at x 0, a window 720 wide fits at x
// 1200 but not at 1201. One that spans two displays fits on neither.
bool FitsOnADisplay(const PixelRect& r, const std::vector<PixelRect>& displays) {
    for (const PixelRect& d : displays)
        if (r.x >= d.x && r.y >= d.y && r.x + r.w <= d.x + d.w && r.y + r.h <= d.y + d.h)
            return true;
    return false;
}

}  // namespace engine
