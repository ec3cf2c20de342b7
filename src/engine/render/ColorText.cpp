/*
 * Turns hexadecimal colour texts into float channels and float channels into bytes. Both
 * directions use 255 as full scale, so a parsed channel converts back to the same byte.
 */
#include "engine/render/ColorText.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view text) {
    if (text.size() < 2 || text[0] != '#') return std::nullopt;
    text.remove_prefix(1);
    const std::size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    int digits[8];
    for (std::size_t i = 0; i < n; ++i)
        if ((digits[i] = HexDigit(text[i])) < 0) return std::nullopt;
    // Alpha keeps this 1 when the text has only three channels.
    float channels[4] = {1, 1, 1, 1};
    const bool shortForm = n <= 4;
    const std::size_t count = shortForm ? n : n / 2;
    for (std::size_t c = 0; c < count; ++c) {
        // Times 17 doubles a digit: 8 becomes 136, which is 0x88, just as "88" gives 8 * 16 + 8.
        int v = shortForm ? digits[c] * 17 : digits[2 * c] * 16 + digits[2 * c + 1];
        channels[c] = static_cast<float>(v) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

Uint8 ToByte(float channel) {
    // Clamping comes before the cast so that 1.2 gives 255 and doesn't wrap; 0.5 gives 127.5,
    // rounded to 128.
    return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdlColor(Color c) {
    return SDL_Color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

}  // namespace engine
