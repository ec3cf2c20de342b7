#pragma once
// The one UTF-8 decoder of the game and its servers. Its rule for bad bytes: a byte that does
// not start a well-formed sequence (a stray continuation byte, a truncated sequence, an
// overlong form, a surrogate, a value past U+10FFFF) is one unit of its own that reads as
// U+FFFD, and decoding goes on with the next byte. So every byte belongs to exactly one unit,
// and text cut at units can be glued back byte for byte. Header-only: the game-service and
// game-backend check texts by the same rule without linking the engine.
#include <cstddef>
#include <string_view>

namespace engine {

struct Utf8Unit {
    char32_t code = 0;       // U+FFFD for a bad byte
    std::size_t length = 0;  // bytes taken, 1 to 4; 0 only at the end of the text
    bool valid = false;      // a well-formed sequence
};

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The unit that starts at text[pos]; {0, 0, false} when pos is at or past the end.
constexpr Utf8Unit DecodeUtf8At(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};
    const Utf8Unit bad{kReplacementCharacter, 1, false};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t lowest = 0;  // below it the form is overlong
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        lowest = 0x10000;
    } else {
        return bad;
    }
    if (pos + length > text.size()) return bad;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return bad;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return bad;
    return {code, length, true};
}

// Whether every unit of the text is well-formed: no byte would read as U+FFFD.
constexpr bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Unit unit = DecodeUtf8At(text, pos);
        if (!unit.valid) return false;
        pos += unit.length;
    }
    return true;
}

}  // namespace engine
