#pragma once
// The one UTF-8 decoder of the game. Its rule for bad bytes: a byte that does not start a
// well-formed sequence (a stray continuation byte, a truncated sequence, an overlong form, a
// surrogate, a value past U+10FFFF) is one unit of its own that reads as U+FFFD, and decoding
// goes on with the next byte. So every byte belongs to exactly one unit, and text cut at
// units can be glued back byte for byte.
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
Utf8Unit DecodeUtf8At(std::string_view text, std::size_t pos);

}  // namespace engine
