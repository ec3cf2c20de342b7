#pragma once
// What SDL_ttf's HarfBuzz shaper must be told about a piece of text, and in which order the
// pieces of a line stand. HarfBuzz shapes one script in one direction and does no
// bidirectional ordering, so a line is cut into segments of one script (HarfBuzz's script
// property) and one embedding level (FriBiDi's Unicode bidirectional algorithm, paragraph
// direction from the first strong letter), and the segments are put in display order.
//
// Latin and script-neutral text keep the face's default shaping: some fonts shape Latin
// differently under an explicit "Latn" (DejaVu kerns only there), and texts that rendered
// before must render the same.
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ui/RichText.h"

namespace engine {

enum class TextScript : std::uint8_t {
    Common,  // digits, spaces, punctuation, symbols; and marks before any letter
    Latin,
    Greek,
    Cyrillic,
    Hebrew,
    Arabic,
    Thai,
    Hangul,
    Han,
    Hiragana,
    Katakana,
};

TextScript ScriptOf(char32_t c);
// A mark drawn on the character before it (accents, Thai vowels above and below and tone
// marks, Arabic vowel signs; Unicode's mark categories): never separated from that character.
bool IsCombiningMark(char32_t c);
// The ISO 15924 tag SDL_ttf is given, or nullptr for the face's default shaping.
const char* ShapingTag(TextScript script);

// One piece shaped on its own: one script, one direction, its colour runs in logical order.
// A right-to-left segment draws its first run rightmost.
struct TextSegment {
    std::vector<ColorRun> runs;
    TextScript script = TextScript::Common;
    bool rightToLeft = false;
    bool operator==(const TextSegment&) const = default;
};

// Whether a paragraph reads right to left: its first letter is Arabic or Hebrew.
bool IsRightToLeftParagraph(const std::vector<ColorRun>& runs);
// The segments of one line of a paragraph of that direction, left to right on screen.
std::vector<TextSegment> SegmentLine(const std::vector<ColorRun>& runs, bool rightToLeft);

// Gives the face the segment's script and direction for as long as it lives, then the
// defaults again: faces are shared by every text of their font and size.
class ShapingScope {
public:
    ShapingScope(TTF_Font* face, const TextSegment& segment);
    ~ShapingScope();
    ShapingScope(const ShapingScope&) = delete;
    ShapingScope& operator=(const ShapingScope&) = delete;

private:
    TTF_Font* m_face = nullptr;  // null when the defaults were kept
};

}  // namespace engine
