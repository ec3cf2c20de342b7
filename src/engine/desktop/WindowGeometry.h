#pragma once
// Where the desktop window was and how big, kept in the data folder between runs. The window
// comes back there only when that rectangle lies wholly on one of the displays of this run, so
// a monitor unplugged since never leaves the window out of sight.
#include <optional>
#include <string>
#include <vector>

#include "engine/desktop/PictureFit.h"

namespace engine {

struct WindowGeometry {
    PixelRect rect;  // window units: position of the top left corner, size
    bool fullscreen = false;
    constexpr bool operator==(const WindowGeometry&) const = default;
};

// The file's name in the data folder.
inline constexpr const char* kWindowGeometryFile = "window.json";

// None when the file is missing, unreadable or not a geometry (sides below 1).
std::optional<WindowGeometry> ReadWindowGeometry(const std::string& path);
// Whole or not at all: written beside the file, then moved over it.
bool WriteWindowGeometry(const std::string& path, const WindowGeometry& geometry);
// The rectangle lies inside one of `displays` (their usable bounds).
bool FitsOnADisplay(const PixelRect& rect, const std::vector<PixelRect>& displays);

}  // namespace engine
