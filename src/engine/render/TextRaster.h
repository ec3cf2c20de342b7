#pragma once
// Turns a text into one picture: colour runs (ParseColorRuns), hard line breaks, wrapping at
// a width, line alignment. A line is cut into segments of one script and one direction
// (TextShaping.h), which stand left to right in bidirectional order; each segment is shaped
// by SDL_ttf's HarfBuzz with its script and direction, for measuring and drawing alike. Each
// colour run of a segment is rendered on its own and placed where the segment's text before it
// ends (which keeps the font's kerning); right to left, from the segment's right edge.
// Words wrap at spaces; Chinese and Japanese characters may break anywhere, and a word wider
// than the line is broken between characters, never between a character and its marks.
//
// Colours: untagged text takes the request's colour (its red, green and blue); a run's tag
// colour replaces it, tag alpha included. The text's own alpha is left to the draw tint, so
// fading a text never renders it again.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/SurfaceTexture.h"
#include "engine/ui/RichText.h"

namespace engine {

class Font;

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

struct TextRasterRequest {
    std::string text;
    Font* font = nullptr;
    int pixelSize = 16;  // the font's point size as rendered (one point = one pixel)
    Color color;         // alpha is not used here (see above)
    int wrapWidth = 0;   // pixels; 0 or less: lines break only at '\n'
    // Pixels; more than 0: a line wider than this is cut where a character ends and closes
    // with "…", the whole fitting this width.
    int ellipsisWidth = 0;
    TextAlign align = TextAlign::Left;
    float lineSpacing = 1.0f;
    bool richText = true;  // false: colour tags are shown as written

    // Same picture: compares the colour as 8-bit red, green and blue.
    bool SamePicture(const TextRasterRequest& other) const;
};

struct TextLine {
    std::vector<ColorRun> runs;  // logical order
    int width = 0;               // pixels, trailing spaces of a wrapped line left out
    bool rightToLeft = false;    // its paragraph's direction (its first letter's)
};

// Width of one line of runs as the rasteriser places them.
int RunsWidth(TTF_Font* face, const std::vector<ColorRun>& runs);
// Lines of the runs, measured with the face.
std::vector<TextLine> LayoutTextLines(TTF_Font* face, const std::vector<ColorRun>& runs,
                                      int wrapWidth);
// The line cut to its longest start that, with "…" after it (in the colour of the last
// character kept), is at most maxWidth wide; the line itself when it fits.
TextLine EllipsizeTextLine(TTF_Font* face, const TextLine& line, int maxWidth);

struct TextMetrics {
    int width = 0;
    int height = 0;
    int lines = 0;
};
// Size of the picture RasterizeText would make (0 × 0 for an empty text).
TextMetrics MeasureText(const TextRasterRequest& request);
// The picture (ARGB8888, transparent background); nullptr for an empty text or when the font
// can't render.
SDL_Surface* RasterizeText(const TextRasterRequest& request);

// One text's picture, rendered again only when what it shows changes. Renders() counts the
// renders of this cache; TotalRenders() those of every cache in the run.
class TextRasterCache {
public:
    SurfaceTexture* Get(const TextRasterRequest& request);
    void Invalidate() { m_valid = false; }
    int Renders() const { return m_renders; }
    static std::uint64_t TotalRenders();

private:
    TextRasterRequest m_key;
    bool m_valid = false;
    std::unique_ptr<SurfaceTexture> m_picture;
    int m_renders = 0;
};

}  // namespace engine
