/*
 * Turns a label into a rendered picture and draws it as a quad inside the element's rectangle.
 * DrawGraphic works in two units: it asks m_cache for a picture in screen pixels, then converts
 * the picture's size back to canvas units to place it. GetPreferredSize fills a similar request
 * but only measures it, so it does not touch the cache. Both take their font from UsedFont, which
 * falls back to the default when none is set.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/render/ViewRenderContext.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Relies on TextAnchor running left, centre, right within each row and on TextAlign using the same
// order: value 5 gives 5 % 3 = 2, the third alignment.
TextAlign ColumnOf(TextAnchor a) {
    return static_cast<TextAlign>(static_cast<int>(a) % 3);
}
}  // namespace

Font* Text::UsedFont() const {
    return font ? font.get() : TextDefaults::font().get();
}

void Text::DrawGraphic(CanvasDrawContext& dc) {
    RectTransform* rt = rectTransform();
    Font* f = UsedFont();
    if (!rt || !f || text.empty() || color.a <= 0.0f || fontSize <= 0) return;
    const Rect r = rt->rect();

    TextRasterRequest request;
    request.text = text;
    request.font = f;
    // At fontSize 40 and 1.33 pixels per unit this gives 53 pixels, so unitsPerPixel is 40 / 53
    // and a 300-unit rectangle wraps at 397 pixels.
    request.pixelSize =
        std::clamp(static_cast<int>(std::lround(fontSize * dc.pixelsPerCanvasUnit)), 1, 1024);
    // Canvas units per picture pixel, from the size actually rendered.
    const float unitsPerPixel = static_cast<float>(fontSize) / request.pixelSize;
    if (horizontalOverflow == HorizontalOverflow::Wrap && r.width > 0)
        request.wrapWidth = std::max(1, static_cast<int>(std::floor(r.width / unitsPerPixel)));
    request.color = color;
    request.align = ColumnOf(alignment);
    request.lineSpacing = lineSpacing;
    request.richText = richText;

    SurfaceTexture* picture = m_cache.Get(request);
    if (!picture) return;
    SDL_Texture* texture = picture->For(dc.view);
    if (!texture) return;
    const float w = picture->width() * unitsPerPixel;
    const float h = picture->height() * unitsPerPixel;
    const Vector2 at = AnchorFraction(alignment);
    // The free space is shared out by the anchor fraction: 200 units of width, 120 of text and a
    // fraction of 0.5 leave 40 on the left. Text larger than the rectangle makes the space
    // negative and sticks out.
    const Rect block{r.x + (r.width - w) * at.x, r.y + (r.height - h) * at.y, w, h};
    if (shadowColor.a > 0.0f) {
        const Rect shadow{block.x + shadowDistance.x, block.y + shadowDistance.y, w, h};
        dc.view.DrawLocalRect(texture, nullptr, transform().LocalToWorld(), shadow,
                              Color{shadowColor.r, shadowColor.g, shadowColor.b,
                                    shadowColor.a * color.a});
    }
    // White, because the picture already carries the text colour; only alpha is applied here.
    dc.view.DrawLocalRect(texture, nullptr, transform().LocalToWorld(), block,
                          Color{1.0f, 1.0f, 1.0f, color.a});
}

Vector2 Text::GetPreferredSize() const {
    Font* f = UsedFont();
    if (!f || text.empty() || fontSize <= 0) return {};
    TextRasterRequest request;
    request.text = text;
    request.font = f;
    // One pixel per canvas unit, so the measured pixels can be returned as canvas units.
    request.pixelSize = fontSize;
    request.lineSpacing = lineSpacing;
    request.richText = richText;
    const TextMetrics m = MeasureText(request);
    return {static_cast<float>(m.width), static_cast<float>(m.height)};
}

}  // namespace engine
