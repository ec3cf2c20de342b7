/*
 * Cuts a line of coloured runs into segments of one script and one bidirectional level, puts them
 * in left to right order, and sets up a font face to shape each. SegmentLine decodes the runs into
 * code points, gets their levels from FriBidi, lends neutral characters a neighbour's script, then
 * groups and reorders. Only whole segments move; the text inside each stays in logical order. A
 * ShapingScope is held while a segment is measured or drawn, and returns the face to its defaults
 * afterwards.
 */
#include "engine/render/TextShaping.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <string>

#include "engine/Utf8.h"

namespace engine {

// A script without a case here, like punctuation and digits, comes back as Common and can then
// take the script of its neighbours in ResolveScripts.
TextScript ScriptOf(char32_t c) {
    switch (hb_unicode_script(hb_unicode_funcs_get_default(), c)) {
        case HB_SCRIPT_LATIN:
            return TextScript::Latin;
        case HB_SCRIPT_GREEK:
            return TextScript::Greek;
        case HB_SCRIPT_CYRILLIC:
            return TextScript::Cyrillic;
        case HB_SCRIPT_HEBREW:
            return TextScript::Hebrew;
        case HB_SCRIPT_ARABIC:
            return TextScript::Arabic;
        case HB_SCRIPT_THAI:
            return TextScript::Thai;
        case HB_SCRIPT_HANGUL:
            return TextScript::Hangul;
        case HB_SCRIPT_HAN:
            return TextScript::Han;
        case HB_SCRIPT_HIRAGANA:
            return TextScript::Hiragana;
        case HB_SCRIPT_KATAKANA:
            return TextScript::Katakana;
        default:
            return TextScript::Common;
    }
}

bool IsCombiningMark(char32_t c) {
    // Thai's vowels above and below and its tone marks are marks of the Thai script itself.
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            // Its general category is Format, so the cases above don't catch it.
            return c == 0x200D;  // the zero-width joiner binds like a mark
    }
}

// Gives the four-letter ISO 15924 tag, or nullptr where the face's default script will do.
// ShapingScope leaves the face untouched for nullptr unless the text runs right to left.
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

// One code point of a line.
struct Unit {
    std::size_t run = 0;  // index of its colour run
    // Offset and length in bytes within the run's text, so the original UTF-8 can be sliced out
    // again.
    std::size_t begin = 0;
    std::size_t length = 0;
    char32_t code = 0;
    TextScript script = TextScript::Common;
    int level = 0;  // even: left to right
};

// Code points with their script; a mark takes the script of the character it sits on.
std::vector<Unit> Units(const std::vector<ColorRun>& runs) {
    std::vector<Unit> units;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string& t = runs[r].text;
        for (std::size_t i = 0; i < t.size();) {
            const Utf8Unit decoded = DecodeUtf8At(t, i);
            Unit u{r, i, decoded.length, decoded.code};
            // Looks at the last unit even across a run boundary, so a mark coloured differently
            // from its base still gets the base's script. A mark that opens the line has no base
            // and keeps its own.
            u.script =
                IsCombiningMark(u.code) && !units.empty() ? units.back().script : ScriptOf(u.code);
            units.push_back(u);
            i += decoded.length;
        }
    }
    return units;
}

std::vector<FriBidiChar> CodePoints(const std::vector<Unit>& units) {
    std::vector<FriBidiChar> codes;
    codes.reserve(units.size());
    for (const Unit& u : units) codes.push_back(static_cast<FriBidiChar>(u.code));
    return codes;
}

// Embedding levels from FriBiDi's implementation of the Unicode bidirectional algorithm
// (paragraph rules through I2, then L1 for the whitespace that ends the line).
void ResolveLevels(std::vector<Unit>& units, bool rightToLeft) {
    if (units.empty()) return;
    const std::vector<FriBidiChar> codes = CodePoints(units);
    const auto length = static_cast<FriBidiStrIndex>(codes.size());
    std::vector<FriBidiCharType> types(codes.size());
    std::vector<FriBidiBracketType> brackets(codes.size());
    std::vector<FriBidiLevel> levels(codes.size());
    fribidi_get_bidi_types(codes.data(), length, types.data());
    // Needs the types filled in just above.
    fribidi_get_bracket_types(codes.data(), length, types.data(), brackets.data());
    // The direction is given, not detected, so a wrapped line that happens to open with a Latin
    // word still follows its right-to-left paragraph.
    FriBidiParType direction = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    const int base = rightToLeft ? 1 : 0;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0) {
        for (Unit& u : units) u.level = base;  // out of memory: one run in the paragraph's way
        return;
    }
    for (std::size_t i = 0; i < units.size(); ++i) units[i].level = levels[i];
    // Walks back from the end and stops at the first character that is neither whitespace nor a
    // formatting control, so spaces inside the line keep their levels.
    for (std::size_t i = units.size(); i-- > 0 && FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(types[i]);)
        units[i].level = base;
}

// Script-neutral characters are shaped with the text of their level around them: the one
// before, else the one after.
void ResolveScripts(std::vector<Unit>& units) {
    // Going forward lets a script carry over several neutral characters: in "Привет, 12" the
    // comma, the space and both digits become Cyrillic one after another, and the line stays one
    // segment. A different level stops it, as such text can't share a segment.
    for (std::size_t i = 1; i < units.size(); ++i)
        if (units[i].script == TextScript::Common && units[i - 1].level == units[i].level)
            units[i].script = units[i - 1].script;
    // Going backward reaches the neutral characters with no script before them, such as the
    // bracket that opens "(Привет".
    for (std::size_t i = units.size(); i-- > 1;)
        if (units[i - 1].script == TextScript::Common && units[i - 1].level == units[i].level)
            units[i - 1].script = units[i].script;
}

}  // namespace

// The first strongly directional character decides. Digits and punctuation don't count, so "12
// שלום" is right to left; text without any letters, or empty text, gives false.
bool IsRightToLeftParagraph(const std::vector<ColorRun>& runs) {
    const std::vector<FriBidiChar> codes = CodePoints(Units(runs));
    std::vector<FriBidiCharType> types(codes.size());
    fribidi_get_bidi_types(codes.data(), static_cast<FriBidiStrIndex>(codes.size()), types.data());
    return fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size())) ==
           FRIBIDI_PAR_RTL;
}

std::vector<TextSegment> SegmentLine(const std::vector<ColorRun>& runs, bool rightToLeft) {
    std::vector<Unit> units = Units(runs);
    // Levels come first because ResolveScripts compares them.
    ResolveLevels(units, rightToLeft);
    ResolveScripts(units);

    std::vector<TextSegment> segments;
    std::vector<int> levels;
    for (const Unit& u : units) {
        const std::string_view bytes = std::string_view(runs[u.run].text).substr(u.begin, u.length);
        // Compares levels, not just directions: levels 0 and 2 both read left to right, but the
        // reordering below moves them differently.
        const bool joins = !segments.empty() && levels.back() == u.level &&
                           ShapingTag(segments.back().script) == ShapingTag(u.script);
        if (!joins) {
            segments.push_back({{}, u.script, u.level % 2 == 1});
            levels.push_back(u.level);
        }
        TextSegment& s = segments.back();
        if (s.script == TextScript::Common) s.script = u.script;
        // A colour change starts a new run but not a new segment, so the script and direction hold
        // across it.
        if (!s.runs.empty() && s.runs.back().color == runs[u.run].color)
            s.runs.back().text += bytes;
        else
            s.runs.push_back(ColorRun{std::string(bytes), runs[u.run].color});
    }

    // Rule L2: from the highest level down to 1, reverse every stretch at that level or above.
    const int highest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    // In a right-to-left paragraph, Hebrew, Latin, Hebrew have levels 1, 2, 1. Level 2 reverses
    // the Latin segment alone, which changes nothing; level 1 reverses all three, so the last
    // Hebrew segment stands leftmost and the Latin stays in the middle.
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
            // Levels move with their segments, since the next lower level reads them by the same
            // index.
            std::reverse(levels.begin() + static_cast<std::ptrdiff_t>(i),
                         levels.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
    return segments;
}

// Changes the face itself, so scopes on one face must not overlap: the inner one would end by
// setting the defaults, not the outer scope's values.
ShapingScope::ShapingScope(TTF_Font* face, const TextSegment& segment) {
    const char* tag = ShapingTag(segment.script);
    if (!face || (!tag && !segment.rightToLeft)) return;
    // Set only when the face is changed, which tells the destructor there is something to undo.
    m_face = face;
    TTF_SetFontDirection(face, segment.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(face, tag ? tag : "Zzzz");
}

// Without this reset, a Latin segment after an Arabic one would be shaped right to left, because
// the constructor returns early for it and sets nothing.
ShapingScope::~ShapingScope() {
    if (!m_face) return;
    // What a face opens with: left to right, script unknown ("Zzzz").
    TTF_SetFontDirection(m_face, TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(m_face, "Zzzz");
}

}  // namespace engine
