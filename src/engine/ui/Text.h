#pragma once
// Text in the interface, laid out inside its RectTransform's rectangle: wrapped at the
// rectangle's width (unless horizontalOverflow is Overflow), placed by alignment, lines
// spaced by the font's line skip × lineSpacing. Lines may run past the rectangle's height.
// fontSize is in canvas units. Colour tags ("<color=#RRGGBB>…</color>", RichText.h) colour
// runs of the text when richText is on.
//
// The picture is rendered at the size the text has on screen and kept until the text, font,
// size, colour (red, green, blue), alignment or wrapping width changes; alpha and the object's
// scale are applied when drawing.
//
// Best fit keeps texts that must not break (numbers, addresses) on one line inside the
// rectangle's width: each line is laid out whole, at fontSize when it fits, else at the largest
// size down to bestFitMinSize that fits; a line too wide even then is cut where a character
// ends and closes with "…".
//
// Template JSON (every key optional):
//   {"type": "Text", "text": "Hello", "font": "Font/UmbaSans-Bold", "fontSize": 40,
//    "color": "#363D5AFF", "alignment": "MiddleCenter", "lineSpacing": 1, "richText": true,
//    "horizontalOverflow": "Wrap" | "Overflow", "raycastTarget": true,
//    "shadowColor": "#00000080", "shadowDistance": [3, -3],
//    "bestFit": false, "bestFitMinSize": 10}
#include <memory>
#include <string>

#include "engine/render/TextAnchor.h"
#include "engine/render/TextRaster.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Font;

class Text : public Graphic {
public:
    enum class HorizontalOverflow { Wrap = 0, Overflow = 1 };

    std::string text;
    std::shared_ptr<Font> font;  // none: TextDefaults::font
    int fontSize = 40;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    bool richText = true;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    // A drop shadow keeps light labels readable over light parts of the play field: the same
    // picture drawn first in this colour (its alpha times the text's), shadowDistance canvas
    // units away. Alpha 0 (the default) draws none.
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2 shadowDistance{3.0f, -3.0f};
    bool bestFit = false;
    int bestFitMinSize = 10;  // canvas units

    void DrawGraphic(CanvasDrawContext& context) override;
    // The size the text takes in canvas units, on one line per '\n' (no wrapping).
    Vector2 GetPreferredSize() const;

    int RenderCount() const { return m_cache.Renders(); }
    void InvalidateCache() { m_cache.Invalidate(); }
    // What the last draw showed: the font size in canvas units (below fontSize when best fit
    // shrank the text) and whether a line was cut; 0 and false before the first draw.
    float DrawnFontSize() const { return m_drawnFontSize; }
    bool DrawnCut() const { return m_drawnCut; }
    // The size of the last picture drawn, in canvas units (zero before the first).
    Vector2 DrawnSize() const { return m_drawnSize; }

private:
    // The best-fit size of a request, found again only when what decides it changes.
    struct Fit {
        std::string text;
        Font* font = nullptr;
        int maxPixels = 0, minPixels = 0, boxWidth = 0;
        bool richText = true;
        int pixelSize = 0;
        bool cut = false;
    };

    Font* UsedFont() const;
    void FitToWidth(TextRasterRequest& request, int minPixels, int boxWidth);

    TextRasterCache m_cache;
    Fit m_fit;
    float m_drawnFontSize = 0.0f;
    bool m_drawnCut = false;
    Vector2 m_drawnSize;
};

}  // namespace engine
