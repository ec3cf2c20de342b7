#pragma once
// Colour runs of a text with colour tags: "<color=#RRGGBB>…</color>" and "<color=#RRGGBBAA>…"
// (also the 3- and 4-digit forms, and the value in quotes). Tags nest; a closing tag ends the
// innermost open one. A tag that isn't well formed, a closing tag with nothing open and an
// opening tag that is never closed are ordinary text, shown as written. Every other tag is
// text too.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct ColorRun {
    std::string text;
    // The tag's colour; none means the text's own colour.
    std::optional<Color> color;
    bool operator==(const ColorRun&) const = default;
};

// Runs in order, without empty runs; neighbours of the same colour are merged.
std::vector<ColorRun> ParseColorRuns(std::string_view text);

// The text without its (well-formed, matched) colour tags.
std::string StripColorTags(std::string_view text);

}  // namespace engine
