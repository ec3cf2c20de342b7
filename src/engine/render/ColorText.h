#pragma once
// HTML-style colour texts ("#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA") and the conversion of
// colours to SDL's 8-bit form.
#include <SDL.h>

#include <optional>
#include <string_view>

#include "engine/Math.h"

namespace engine {

// The colour written as '#' and 3, 4, 6 or 8 hexadecimal digits; nothing for any other text.
std::optional<Color> ParseHtmlColor(std::string_view text);

// 0..1 channels to 0..255, rounded and clamped.
SDL_Color ToSdlColor(Color color);
Uint8 ToByte(float channel);

}  // namespace engine
