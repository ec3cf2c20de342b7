/*
 * Cuts a line of coloured text into pieces the shaper can take and puts them in screen order. Runs
 * are decoded into units, each a code point with a script and a bidirectional type; levels are
 * resolved first, then scripts, since a character only borrows a script from a neighbour of its
 * own level. Units that agree in level and shaping tag are joined into segments, which are then
 * reordered by level. A scope object applies a segment's settings to the shared font face and puts
 * the defaults back when it ends.
 */
#include "engine/render/TextShaping.h"

#include <algorithm>
#include <string>

namespace engine {

// The high bits of the lead byte give the length: 0xE4 >> 4 is 0xE, so three bytes. Bytes that
// can't lead a sequence count as one, so a scan over malformed text still moves forward.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// The size alone picks the bit layout; the bytes aren't validated. E4 B8 AD gives 0x4000 + 0xE00 +
// 0x2D = 0x4E2D.
char32_t DecodeUtf8(std::string_view s) {
    // Plain char may be signed, and bytes from 0x80 up would then turn negative before the masks
    // and shifts.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    switch (s.size()) {
        case 0:
            return 0;
        case 1:
            return b(0);
        case 2:
            return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
        case 3:
            return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
        default:
            return ((b(0) & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) |
                   (b(3) & 0x3Fu);
    }
}

namespace {

bool In(char32_t c, char32_t low, char32_t high) {
    return c >= low && c <= high;
}

}  // namespace

// Works by block ranges, and whatever matches none is Common, including full-width digits and
// general combining accents. The order of the tests matters where ranges overlap.
TextScript ScriptOf(char32_t c) {
    if (c < 0x80)
        return In(c, 'A', 'Z') || In(c, 'a', 'z') ? TextScript::Latin : TextScript::Common;
    // The multiplication and division signs lie inside the accented Latin range but are symbols,
    // so they stay Common.
    if ((In(c, 0x00C0, 0x024F) && c != 0x00D7 && c != 0x00F7) || In(c, 0x1E00, 0x1EFF) ||
        In(c, 0x2C60, 0x2C7F) || In(c, 0xA720, 0xA7FF) || In(c, 0xFF21, 0xFF3A) ||
        In(c, 0xFF41, 0xFF5A))
        return TextScript::Latin;
    if (In(c, 0x0370, 0x03FF) || In(c, 0x1F00, 0x1FFF)) return TextScript::Greek;
    if (In(c, 0x0400, 0x052F) || In(c, 0x1C80, 0x1C8F) || In(c, 0x2DE0, 0x2DFF) ||
        In(c, 0xA640, 0xA69F))
        return TextScript::Cyrillic;
    if (In(c, 0x0590, 0x05FF) || In(c, 0xFB1D, 0xFB4F)) return TextScript::Hebrew;
    if (In(c, 0x0600, 0x06FF) || In(c, 0x0750, 0x077F) || In(c, 0x08A0, 0x08FF) ||
        In(c, 0xFB50, 0xFDFF) || In(c, 0xFE70, 0xFEFC))
        return TextScript::Arabic;
    if (In(c, 0x0E00, 0x0E7F)) return TextScript::Thai;
    if (In(c, 0x1100, 0x11FF) || In(c, 0x3130, 0x318F) || In(c, 0xA960, 0xA97F) ||
        In(c, 0xAC00, 0xD7FF))
        return TextScript::Hangul;
    // The prolonged sound mark and the middle dot go with either kana.
    if (c == 0x30FB || c == 0x30FC) return TextScript::Common;
    if (In(c, 0x3041, 0x3096) || In(c, 0x309D, 0x309F)) return TextScript::Hiragana;
    if (In(c, 0x30A1, 0x30FF) || In(c, 0x31F0, 0x31FF) || In(c, 0xFF66, 0xFF9D))
        return TextScript::Katakana;
    if (In(c, 0x2E80, 0x2FDF) || In(c, 0x3005, 0x3007) || In(c, 0x3021, 0x3029) ||
        In(c, 0x3038, 0x303B) || In(c, 0x3400, 0x4DBF) || In(c, 0x4E00, 0x9FFF) ||
        In(c, 0xF900, 0xFAFF) || In(c, 0x20000, 0x3FFFF))
        return TextScript::Han;
    return TextScript::Common;
}

// The zero-width joiner (U+200D) and the variation selectors (U+FE00 to U+FE0F) are included as
// well, so they too stay attached to the character before them.
bool IsCombiningMark(char32_t c) {
    return In(c, 0x0300, 0x036F) || In(c, 0x0483, 0x0489) || In(c, 0x0591, 0x05BD) || c == 0x05BF ||
           In(c, 0x05C1, 0x05C2) || In(c, 0x05C4, 0x05C5) || c == 0x05C7 || In(c, 0x0610, 0x061A) ||
           In(c, 0x064B, 0x065F) || c == 0x0670 || In(c, 0x06D6, 0x06DC) || In(c, 0x06DF, 0x06E4) ||
           In(c, 0x06E7, 0x06E8) || In(c, 0x06EA, 0x06ED) || In(c, 0x08D3, 0x08E1) ||
           In(c, 0x08E3, 0x08FF) || c == 0x0E31 || In(c, 0x0E34, 0x0E3A) || In(c, 0x0E47, 0x0E4E) ||
           In(c, 0x1AB0, 0x1AFF) || In(c, 0x1DC0, 0x1DFF) || c == 0x200D || In(c, 0x20D0, 0x20FF) ||
           In(c, 0x302A, 0x302F) || In(c, 0x3099, 0x309A) || In(c, 0xFE00, 0xFE0F) ||
           In(c, 0xFE20, 0xFE2F);
}

// Latin and Common both give nullptr, which lets SegmentLine keep them together in one segment.
const char* ShapingTag(TextScript script) {
    switch (script) {
        case TextScript::Common:
        case TextScript::Latin:
            return nullptr;
        case TextScript::Greek:
            return "Grek";
        case TextScript::Cyrillic:
            return "Cyrl";
        case TextScript::Hebrew:
            return "Hebr";
        case TextScript::Arabic:
            return "Arab";
        case TextScript::Thai:
            return "Thai";
        case TextScript::Hangul:
            return "Hang";
        case TextScript::Han:
            return "Hani";
        case TextScript::Hiragana:
            return "Hira";
        case TextScript::Katakana:
            return "Kana";
    }
    return nullptr;
}

namespace {

// Bidirectional types, reduced: strong left-to-right, strong right-to-left, numbers (which
// read left to right wherever they stand) and neutrals.
enum class Bidi : std::uint8_t { L, R, Number, Neutral };

// One code point of a line.
struct Unit {
    std::size_t run = 0;  // index of its colour run
    // Offset and length are in bytes of that run's text.
    std::size_t begin = 0;
    std::size_t length = 0;
    TextScript script = TextScript::Common;
    Bidi type = Bidi::Neutral;
    int level = 0;  // even: left to right
};

bool IsDigit(char32_t c) {
    return In(c, '0', '9') || In(c, 0x0660, 0x0669) || In(c, 0x06F0, 0x06F9) ||
           In(c, 0xFF10, 0xFF19);
}

// Digits are tested first because the Arabic-Indic ones lie inside the Arabic block and would
// otherwise count as right-to-left letters.
Bidi TypeOf(char32_t c, TextScript script) {
    if (IsDigit(c)) return Bidi::Number;
    if (script == TextScript::Arabic || script == TextScript::Hebrew)
        return c == 0x060C ? Bidi::Neutral : Bidi::R;  // the Arabic comma separates, like ','
    return script == TextScript::Common ? Bidi::Neutral : Bidi::L;
}

// Code points with their script and type; a mark takes those of the character it sits on.
std::vector<Unit> Units(const std::vector<ColorRun>& runs) {
    std::vector<Unit> units;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string& t = runs[r].text;
        for (std::size_t i = 0; i < t.size();) {
            const std::size_t n =
                std::min(Utf8Length(static_cast<unsigned char>(t[i])), t.size() - i);
            const char32_t c = DecodeUtf8(std::string_view(t).substr(i, n));
            Unit u{r, i, n};
            if (IsCombiningMark(c) && !units.empty()) {
                u.script = units.back().script;
                u.type = units.back().type;
            } else {
                u.script = ScriptOf(c);
                u.type = TypeOf(c, u.script);
            }
            units.push_back(u);
            i += n;
        }
    }
    return units;
}

// Levels as UAX #9 gives them to text without embeddings: rules W2/W7 for numbers, N1/N2 for
// neutrals, I1/I2 for the levels.
void ResolveLevels(std::vector<Unit>& units, bool rightToLeft) {
    const int base = rightToLeft ? 1 : 0;
    const Bidi outside = rightToLeft ? Bidi::R : Bidi::L;
    // A number after left-to-right text (or at the start of a left-to-right paragraph) is part
    // of it; otherwise it stands in the right-to-left text around it.
    Bidi lastStrong = outside;
    for (Unit& u : units) {
        if (u.type == Bidi::L || u.type == Bidi::R)
            lastStrong = u.type;
        else if (u.type == Bidi::Number && lastStrong == Bidi::L)
            u.type = Bidi::L;
    }
    const auto levelOf = [&](Bidi type) {
        // Left-to-right text inside a right-to-left paragraph needs an even level above the base
        // of 1, hence 2.
        if (type == Bidi::L) return base == 0 ? 0 : 2;
        return type == Bidi::R ? 1 : 2;
    };
    // Neutrals between two sides of one direction take it (numbers count as right to left
    // here); between different ones, the paragraph's.
    const auto side = [](Bidi type) { return type == Bidi::Number ? Bidi::R : type; };
    for (std::size_t i = 0; i < units.size();) {
        if (units[i].type != Bidi::Neutral) {
            units[i].level = levelOf(units[i].type);
            ++i;
            continue;
        }
        // A stretch of neutrals is taken whole, so the unit before it and the unit after it, where
        // they exist, are never neutral themselves.
        std::size_t end = i;
        while (end < units.size() && units[end].type == Bidi::Neutral) ++end;
        const Bidi before = i == 0 ? outside : side(units[i - 1].type);
        const Bidi after = end == units.size() ? outside : side(units[end].type);
        const int level = before == after ? levelOf(before) : base;
        for (std::size_t k = i; k < end; ++k) units[k].level = level;
        i = end;
    }
}

// Script-neutral characters are shaped with the text of their level around them: the one
// before, else the one after.
void ResolveScripts(std::vector<Unit>& units) {
    for (std::size_t i = 1; i < units.size(); ++i)
        if (units[i].script == TextScript::Common && units[i - 1].level == units[i].level)
            units[i].script = units[i - 1].script;
    for (std::size_t i = units.size(); i-- > 1;)
        if (units[i - 1].script == TextScript::Common && units[i - 1].level == units[i].level)
            units[i - 1].script = units[i].script;
}

}  // namespace

// Digits and punctuation are passed over, so "12" followed by a Hebrew word still reads right to
// left. Text without any letters reads left to right.
bool IsRightToLeftParagraph(const std::vector<ColorRun>& runs) {
    for (const Unit& u : Units(runs))
        if (u.type == Bidi::L || u.type == Bidi::R) return u.type == Bidi::R;
    return false;
}

// The direction is passed in, not found here, because a wrapped line may start with a letter of
// the other direction than its paragraph. The segments hold copies of the text and don't depend on
// the runs afterwards.
std::vector<TextSegment> SegmentLine(const std::vector<ColorRun>& runs, bool rightToLeft) {
    std::vector<Unit> units = Units(runs);
    ResolveLevels(units, rightToLeft);
    ResolveScripts(units);

    std::vector<TextSegment> segments;
    std::vector<int> levels;
    for (const Unit& u : units) {
        const std::string_view bytes = std::string_view(runs[u.run].text).substr(u.begin, u.length);
        // Levels are compared, not just directions: a number after Hebrew has level 2 and a Latin
        // letter right behind it level 0. Both read left to right, yet they are ordered
        // differently.
        const bool joins = !segments.empty() && levels.back() == u.level &&
                           ShapingTag(segments.back().script) == ShapingTag(u.script);
        if (!joins) {
            segments.push_back({{}, u.script, u.level % 2 == 1});
            levels.push_back(u.level);
        }
        TextSegment& s = segments.back();
        // A segment that began with digits or punctuation takes the first real script that joins
        // it. As the tags are equal, that can only be Latin.
        if (s.script == TextScript::Common) s.script = u.script;
        if (!s.runs.empty() && s.runs.back().color == runs[u.run].color)
            s.runs.back().text += bytes;
        else
            s.runs.push_back(ColorRun{std::string(bytes), runs[u.run].color});
    }

    // Rule L2: from the highest level down to 1, reverse every stretch at that level or above.
    const int highest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    // For levels 0, 1, 2 (Latin, Hebrew, number) the pass at 2 reverses the number alone and the
    // pass at 1 swaps Hebrew and number, giving Latin, number, Hebrew on screen. Runs inside a
    // segment keep their logical order.
    for (int level = highest; level >= 1; --level) {
        for (std::size_t i = 0; i < segments.size();) {
            if (levels[i] < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < segments.size() && levels[end] >= level) ++end;
            std::reverse(segments.begin() + static_cast<std::ptrdiff_t>(i),
                         segments.begin() + static_cast<std::ptrdiff_t>(end));
            // The levels move along with their segments, or the next lower pass would look at the
            // wrong ones.
            std::reverse(levels.begin() + static_cast<std::ptrdiff_t>(i),
                         levels.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
    return segments;
}

ShapingScope::ShapingScope(TTF_Font* face, const TextSegment& segment) {
    const char* tag = ShapingTag(segment.script);
    // Returning here leaves m_face null, so the destructor won't touch the face either.
    if (!face || (!tag && !segment.rightToLeft)) return;
    m_face = face;
    TTF_SetFontDirection(face, segment.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    // A right-to-left segment can lack a tag, for example the spaced dash of "1 - 2" in a Hebrew
    // line. It gets the direction with an unknown script.
    TTF_SetFontScriptName(face, tag ? tag : "Zzzz");
}

// Resets to the defaults, not to the settings found at construction, so two scopes on one face
// must not overlap.
ShapingScope::~ShapingScope() {
    if (!m_face) return;
    // What a face opens with: left to right, script unknown ("Zzzz").
    TTF_SetFontDirection(m_face, TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(m_face, "Zzzz");
}

}  // namespace engine
