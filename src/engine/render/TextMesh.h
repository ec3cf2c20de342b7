#pragma once
// Text in the world (the number on a ball). A line's em is fontSize × characterSize ÷ 100
// world units tall, so at characterSize 1 one font pixel is one sprite pixel (100 per unit).
// The text is rendered at the pixel size it has on screen under the camera that draws it
// (the object's scale is applied when drawing, so scale animations render nothing again) and
// kept until its text, font, size, colour (red, green, blue) or layout changes; alpha is a
// draw tint.
//
// anchor places the text block against the object's position (MiddleCenter: its centre is on
// it); alignment lines up the lines of a multi-line text inside the block.
//
// Template JSON (every key optional):
//   {"type": "TextMesh", "text": "12", "font": "Font/UmbaSans-Bold", "fontSize": 50,
//    "characterSize": 1, "color": "#FFFFFFFF", "anchor": "MiddleCenter",
//    "alignment": "Center", "lineSpacing": 1, "richText": true,
//    "sortingLayer": 0, "sortingOrder": 5}
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/Colorable.h"
#include "engine/render/Renderable.h"
#include "engine/render/TextAnchor.h"
#include "engine/render/TextRaster.h"

namespace engine {

class Font;

class TextMesh : public Renderable, public Colorable {
public:
    std::string text;
    std::shared_ptr<Font> font;  // none: TextDefaults::font
    int fontSize = 50;
    float characterSize = 1.0f;
    Color color = Color::white();
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlign alignment = TextAlign::Center;
    float lineSpacing = 1.0f;
    bool richText = true;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    void Draw(RenderContext& context) override;

    // Renders of this text's picture so far (cache misses).
    int RenderCount() const { return m_cache.Renders(); }
    // Forces the next draw to render the text again.
    void InvalidateCache() { m_cache.Invalidate(); }

private:
    TextRasterCache m_cache;
};

}  // namespace engine
