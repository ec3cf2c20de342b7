#include "engine/render/TextRaster.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Log.h"
#include "engine/Utf8.h"
#include "engine/assets/Font.h"
#include "engine/render/ColorText.h"
#include "engine/render/TextShaping.h"

namespace engine {

namespace {

// Kept outside the caches, so renders of a cache that has been destroyed still count.
std::uint64_t g_totalRenders = 0;

// One code point of a line and the colour it is shown in.
struct Glyph {
    std::string bytes;
    std::optional<Color> color;
    char32_t code = 0;
};

// The no-break space (U+00A0) is not among these, so it neither offers a break nor gets trimmed at
// a line's end.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Scripts written without spaces between words: a line may break between any two characters.
bool BreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Thai vowels written before the consonant they follow in speech: they open a cluster.
bool IsLeadingVowel(char32_t c) {
    return c >= 0x0E40 && c <= 0x0E44;
}

// A line may break before glyph i only where a character and its marks end.
bool ClusterStartsAt(const std::vector<Glyph>& g, std::size_t i) {
    if (i == 0 || i >= g.size()) return true;
    return !IsCombiningMark(g[i].code) && !IsLeadingVowel(g[i - 1].code);
}

// Splits runs into hard lines of glyphs.
std::vector<std::vector<Glyph>> HardLines(const std::vector<ColorRun>& runs) {
    std::vector<std::vector<Glyph>> lines(1);
    for (const ColorRun& run : runs) {
        const std::string& t = run.text;
        for (std::size_t i = 0; i < t.size();) {
            const Utf8Unit unit = DecodeUtf8At(t, i);
            Glyph g{t.substr(i, unit.length), run.color, unit.code};
            i += unit.length;
            if (g.code == '\n') {
                lines.emplace_back();
                continue;
            }
            if (g.code == '\r') continue;
            lines.back().push_back(std::move(g));
        }
    }
    return lines;
}

// Turns glyphs [from, to) back into runs. Neighbours of one colour are merged, so they are shaped
// and rendered as one string and keep the kerning between them.
std::vector<ColorRun> ToRuns(const std::vector<Glyph>& glyphs, std::size_t from, std::size_t to) {
    std::vector<ColorRun> runs;
    for (std::size_t i = from; i < to; ++i) {
        if (!runs.empty() && runs.back().color == glyphs[i].color)
            runs.back().text += glyphs[i].bytes;
        else
            runs.push_back(ColorRun{glyphs[i].bytes, glyphs[i].color});
    }
    return runs;
}

int TextWidth(TTF_Font* face, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(face, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Width of a segment's runs placed one after another, with its shaping already set on the
// face: a run starts where the segment's text before it ends, which keeps the font's kerning.
int ShapedSegmentWidth(TTF_Font* face, const TextSegment& segment) {
    std::string before;
    int width = 0;
    for (const ColorRun& r : segment.runs) {
        if (r.text.empty()) continue;
        width = TextWidth(face, before) + TextWidth(face, r.text);
        before += r.text;
    }
    return width;
}

int LineWidth(TTF_Font* face, const std::vector<ColorRun>& runs, bool rightToLeft) {
    int width = 0;
    for (const TextSegment& segment : SegmentLine(runs, rightToLeft)) {
        // Lives for one pass of the loop, so the face is back at its defaults before the next
        // segment sets its own shaping.
        ShapingScope shaping(face, segment);
        width += ShapedSegmentWidth(face, segment);
    }
    return width;
}

// Unpremultiplied "over": src onto dst, both ARGB8888; the runs of a line barely overlap, but
// where glyph boxes do, neither loses its pixels.
void Composite(SDL_Surface* src, SDL_Surface* dst, int x0, int y0) {
    SDL_LockSurface(src);
    for (int y = 0; y < src->h; ++y) {
        const int dy = y0 + y;
        if (dy < 0 || dy >= dst->h) continue;
        const auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                        y * src->pitch);
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int x = 0; x < src->w; ++x) {
            const int dx = x0 + x;
            if (dx < 0 || dx >= dst->w) continue;
            const Uint32 sp = s[x];
            const Uint32 sa = sp >> 24;
            if (sa == 0) continue;
            const Uint32 dp = d[dx];
            const Uint32 da = dp >> 24;
            if (sa == 255 || da == 0) {
                d[dx] = sp;
                continue;
            }
            // out = s·sa + d·da·(1 − sa), divided by the resulting alpha.
            const Uint32 dw = da * (255 - sa) / 255;
            const Uint32 oa = sa + dw;
            auto mix = [&](int shift) {
                Uint32 sc = (sp >> shift) & 0xFF, dc = (dp >> shift) & 0xFF;
                return ((sc * sa + dc * dw) / oa) << shift;
            };
            d[dx] = (oa << 24) | mix(16) | mix(8) | mix(0);
        }
    }
    SDL_UnlockSurface(src);
}

}  // namespace

bool TextRasterRequest::SamePicture(const TextRasterRequest& o) const {
    return font == o.font && pixelSize == o.pixelSize && ToByte(color.r) == ToByte(o.color.r) &&
           ToByte(color.g) == ToByte(o.color.g) && ToByte(color.b) == ToByte(o.color.b) &&
           wrapWidth == o.wrapWidth && ellipsisWidth == o.ellipsisWidth && align == o.align &&
           lineSpacing == o.lineSpacing && richText == o.richText && text == o.text;
}

// Takes the direction from these runs alone and doesn't split at '\n', so it suits a single line.
int RunsWidth(TTF_Font* face, const std::vector<ColorRun>& runs) {
    return LineWidth(face, runs, IsRightToLeftParagraph(runs));
}

// Wraps greedily: a line takes pieces between break opportunities for as long as it fits. With "aa
// bb" the pieces end at 3 and 5; if all five glyphs are too wide, "aa" is emitted with its space
// trimmed and "bb" starts the next line.
std::vector<TextLine> LayoutTextLines(TTF_Font* face, const std::vector<ColorRun>& runs,
                                      int wrapWidth) {
    std::vector<TextLine> out;
    // Every line of a paragraph reads in the paragraph's direction, wrapped or not.
    bool rightToLeft = false;
    // Reads rightToLeft by reference, so the direction has to be set for each hard line before
    // anything is measured or emitted.
    auto emit = [&](const std::vector<Glyph>& g, std::size_t from, std::size_t to, bool trim) {
        if (trim)
            while (to > from && IsSpace(g[to - 1].code)) --to;
        TextLine line;
        line.runs = ToRuns(g, from, to);
        line.width = LineWidth(face, line.runs, rightToLeft);
        line.rightToLeft = rightToLeft;
        out.push_back(std::move(line));
    };
    // Trailing spaces are left out of the measure, so a word that just fits isn't pushed down by
    // the space after it.
    auto width = [&](const std::vector<Glyph>& g, std::size_t from, std::size_t to) {
        while (to > from && IsSpace(g[to - 1].code)) --to;
        return LineWidth(face, ToRuns(g, from, to), rightToLeft);
    };

    for (const std::vector<Glyph>& g : HardLines(runs)) {
        rightToLeft = IsRightToLeftParagraph(ToRuns(g, 0, g.size()));
        // Unwrapped lines keep their trailing spaces, and an empty line still yields a line so
        // that it takes up height.
        if (wrapWidth <= 0 || g.empty()) {
            emit(g, 0, g.size(), false);
            continue;
        }
        // Break opportunities: after a run of spaces, and around characters that break anywhere.
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < g.size(); ++i) {
            const bool last = i + 1 == g.size();
            // Only the last of several spaces ends a piece, so the spaces stay with the word
            // before them and are trimmed if the line breaks there.
            const bool spaceEnds = IsSpace(g[i].code) && (last || !IsSpace(g[i + 1].code));
            const bool cjk = BreaksAnywhere(g[i].code) && (last || !IsSpace(g[i + 1].code));
            const bool beforeCjk = !last && BreaksAnywhere(g[i + 1].code);
            if (last || ((spaceEnds || cjk || beforeCjk) && ClusterStartsAt(g, i + 1)))
                ends.push_back(i + 1);
        }
        std::size_t lineStart = 0, lineEnd = 0;
        for (std::size_t tokenEnd : ends) {
            // The whole line is measured again with each new piece instead of adding widths,
            // because kerning and shaping depend on neighbours. The first piece is taken
            // unmeasured; the loop below splits it if it is too wide.
            if (lineEnd == lineStart || width(g, lineStart, tokenEnd) <= wrapWidth) {
                lineEnd = tokenEnd;
            } else {
                emit(g, lineStart, lineEnd, true);
                lineStart = lineEnd;
                lineEnd = tokenEnd;
            }
            // A piece wider than the line on its own: break it between characters, never
            // between a character and its marks.
            auto nextCut = [&](std::size_t i) {
                do ++i;
                while (!ClusterStartsAt(g, i));
                return i;
            };
            while (width(g, lineStart, lineEnd) > wrapWidth) {
                std::size_t cut = nextCut(lineStart);
                // A single cluster wider than the line is left whole and sticks out; cutting here
                // would gain nothing and the loop would not end.
                if (cut >= lineEnd) break;
                for (std::size_t next = nextCut(cut);
                     next < lineEnd && width(g, lineStart, next) <= wrapWidth; next = nextCut(next))
                    cut = next;
                emit(g, lineStart, cut, true);
                lineStart = cut;
            }
        }
        emit(g, lineStart, lineEnd, true);
    }
    return out;
}

TextLine EllipsizeTextLine(TTF_Font* face, const TextLine& line, int maxWidth) {
    if (line.width <= maxWidth) return line;
    const std::vector<std::vector<Glyph>> hard = HardLines(line.runs);
    const std::vector<Glyph>& g = hard.front();
    // A font without the ellipsis character gets three full stops.
    const std::string mark = TTF_GlyphIsProvided32(face, 0x2026) ? "\u2026" : "...";
    auto cutAt = [&](std::size_t n) {
        std::vector<ColorRun> runs = ToRuns(g, 0, n);
        const std::optional<Color> color =
            n > 0 ? g[n - 1].color : (g.empty() ? std::nullopt : g.front().color);
        if (!runs.empty() && runs.back().color == color)
            runs.back().text += mark;
        else
            runs.push_back(ColorRun{mark, color});
        return runs;
    };
    // The widths grow with every character, so the first start that overflows ends the search.
    std::size_t keep = 0;
    for (std::size_t n = 1; n < g.size(); ++n) {
        if (!ClusterStartsAt(g, n)) continue;
        if (LineWidth(face, cutAt(n), line.rightToLeft) > maxWidth) break;
        keep = n;
    }
    while (keep > 0 && IsSpace(g[keep - 1].code)) --keep;
    TextLine out;
    out.runs = cutAt(keep);
    out.width = LineWidth(face, out.runs, line.rightToLeft);
    out.rightToLeft = line.rightToLeft;
    return out;
}

namespace {

struct Prepared {
    // Borrowed from the font: nothing here closes it.
    TTF_Font* face = nullptr;
    std::vector<TextLine> lines;
    int width = 0;
    int height = 0;
    int skip = 0;
};

bool Prepare(const TextRasterRequest& r, Prepared& p) {
    if (r.text.empty() || !r.font) return false;
    p.face = r.font->Face(std::max(1, r.pixelSize));
    if (!p.face) return false;
    std::vector<ColorRun> runs =
        r.richText ? ParseColorRuns(r.text) : std::vector<ColorRun>{ColorRun{r.text, {}}};
    p.lines = LayoutTextLines(p.face, runs, r.wrapWidth);
    if (r.ellipsisWidth > 0)
        for (TextLine& line : p.lines) line = EllipsizeTextLine(p.face, line, r.ellipsisWidth);
    for (const TextLine& l : p.lines) p.width = std::max(p.width, l.width);
    p.skip = static_cast<int>(std::lround(TTF_FontLineSkip(p.face) * r.lineSpacing));
    p.height = static_cast<int>(p.lines.size() - 1) * p.skip + TTF_FontHeight(p.face);
    return p.width > 0 && p.height > 0;
}

}  // namespace

TextMetrics MeasureText(const TextRasterRequest& request) {
    Prepared p;
    if (!Prepare(request, p)) return {};
    return {p.width, p.height, static_cast<int>(p.lines.size())};
}

// The surface is handed over to the caller and not remembered here.
SDL_Surface* RasterizeText(const TextRasterRequest& r) {
    Prepared p;
    if (!Prepare(r, p)) return nullptr;
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Alpha 0 everywhere also makes the first glyph pixel at any place a plain copy in Composite.
    SDL_FillRect(out, nullptr, 0);
    SDL_LockSurface(out);
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        const TextLine& line = p.lines[i];
        int x0 = 0;
        // The picture is as wide as its widest line, so the offset is never negative: a line of 60
        // in a picture of 100 starts at 20 centred and at 40 aligned right.
        if (r.align == TextAlign::Center) x0 = (p.width - line.width) / 2;
        if (r.align == TextAlign::Right) x0 = p.width - line.width;
        const int y = static_cast<int>(i) * p.skip;
        int x = x0;
        for (const TextSegment& segment : SegmentLine(line.runs, line.rightToLeft)) {
            // Measured and drawn with the same shaping, so the pieces meet where measured.
            ShapingScope shaping(p.face, segment);
            const int segmentWidth = ShapedSegmentWidth(p.face, segment);
            std::string before;
            for (const ColorRun& run : segment.runs) {
                if (run.text.empty()) continue;
                Color c = run.color ? *run.color : Color{r.color.r, r.color.g, r.color.b, 1.0f};
                SDL_Surface* glyphs =
                    TTF_RenderUTF8_Blended(p.face, run.text.c_str(), ToSdlColor(c));
                // Taken before this run joins the text before it. A run that renders nothing is
                // still added, so later runs keep their distance.
                const int offset = TextWidth(p.face, before);
                before += run.text;
                if (!glyphs) continue;  // e.g. a run of spaces only
                if (glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
                    SDL_Surface* converted =
                        SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
                    SDL_FreeSurface(glyphs);
                    glyphs = converted;
                    if (!glyphs) continue;
                }
                // Right to left, the segment's first run stands at its right edge.
                const int runX =
                    segment.rightToLeft ? x + segmentWidth - offset - glyphs->w : x + offset;
                Composite(glyphs, out, runX, y);
                SDL_FreeSurface(glyphs);
            }
            x += segmentWidth;
        }
    }
    SDL_UnlockSurface(out);
    return out;
}

SurfaceTexture* TextRasterCache::Get(const TextRasterRequest& request) {
    if (m_valid && m_key.SamePicture(request)) return m_picture.get();
    m_key = request;
    m_valid = true;
    SDL_Surface* s = RasterizeText(request);
    ++m_renders;
    ++g_totalRenders;
    m_picture = s ? std::make_unique<SurfaceTexture>(s) : nullptr;
    // A text's picture is mostly empty margin around its glyphs; only what shows is blended.
    if (m_picture) m_picture->Trim();
    return m_picture.get();
}

std::uint64_t TextRasterCache::TotalRenders() {
    return g_totalRenders;
}

}  // namespace engine
