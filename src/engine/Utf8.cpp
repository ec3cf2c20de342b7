/*
 * Decodes the single UTF-8 unit at a position: the lead byte fixes the length and the first
 * payload bits, each continuation byte adds six more, and the range check runs last on the
 * finished value.
 */
#include "engine/Utf8.h"

namespace engine {

Utf8Unit DecodeUtf8At(std::string_view text, std::size_t pos) {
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
    // E2 82 AC builds 0x2, 0x82, then 0x20AC, above its 0x800 floor; E0 80 80 builds 0 and is
    // refused as overlong.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return bad;
    return {code, length, true};
}

}  // namespace engine
