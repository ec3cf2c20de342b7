/*
 * Draws a text as one cached picture. DrawGraphic builds a raster request in output pixels, lets
 * FitToWidth choose a smaller size when bestFit is on, takes the picture from m_cache and converts
 * its size back to canvas units to place it. GetPreferredSize goes its own way, measuring without
 * the cache, wrapping or best fit.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/render/ViewRenderContext.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Relies on TextAnchor being numbered in rows of three, with the columns in TextAlign's order.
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

    auto toPixels = [&](int size) {
        // At 1.5 pixels per unit a size of 40 becomes 60. The lower bound of 1 keeps the division
        // for unitsPerPixel away from zero.
        return std::clamp(static_cast<int>(std::lround(size * dc.pixelsPerCanvasUnit)), 1, 1024);
    };
    TextRasterRequest request;
    request.text = text;
    request.font = f;
    request.pixelSize = toPixels(fontSize);
    // Canvas units per picture pixel, from the size actually rendered.
    const float unitsPerPixel = static_cast<float>(fontSize) / request.pixelSize;
    const int boxWidth = std::max(1, static_cast<int>(std::floor(r.width / unitsPerPixel)));
    if (horizontalOverflow == HorizontalOverflow::Wrap && r.width > 0) request.wrapWidth = boxWidth;
    request.color = color;
    request.align = ColumnOf(alignment);
    request.lineSpacing = lineSpacing;
    request.richText = richText;
    m_drawnCut = false;
    // The smaller of the two sizes is the minimum, because std::clamp in FitToWidth needs its
    // lower bound not above the upper.
    if (bestFit && r.width > 0)
        FitToWidth(request, std::min(request.pixelSize, toPixels(bestFitMinSize)), boxWidth);
    m_drawnFontSize = request.pixelSize * unitsPerPixel;

    SurfaceTexture* picture = m_cache.Get(request);
    if (!picture) return;
    const float w = picture->width() * unitsPerPixel;
    const float h = picture->height() * unitsPerPixel;
    m_drawnSize = {w, h};
    const Vector2 at = AnchorFraction(alignment);
    // A picture larger than the rectangle gives a negative difference and hangs over: width 100,
    // picture 140 and fraction 0.5 start it 20 units before the left edge.
    const Rect block{r.x + (r.width - w) * at.x, r.y + (r.height - h) * at.y, w, h};
    if (shadowColor.a > 0.0f) {
        const Rect shadow{block.x + shadowDistance.x, block.y + shadowDistance.y, w, h};
        dc.view.DrawLocalPicture(
            *picture, transform().LocalToWorld(), shadow,
            Color{shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * color.a});
    }
    // White, because the picture already carries the text's colour; only alpha is applied here.
    dc.view.DrawLocalPicture(*picture, transform().LocalToWorld(), block,
                             Color{1.0f, 1.0f, 1.0f, color.a});
}

void Text::FitToWidth(TextRasterRequest& request, int minPixels, int boxWidth) {
    request.wrapWidth = 0;
    request.ellipsisWidth = boxWidth;
    const int maxPixels = request.pixelSize;
    // A pixelSize of 0 marks a fit that was never computed.
    if (m_fit.text != request.text || m_fit.font != request.font || m_fit.maxPixels != maxPixels ||
        m_fit.minPixels != minPixels || m_fit.boxWidth != boxWidth ||
        m_fit.richText != request.richText || m_fit.pixelSize == 0) {
        TextRasterRequest measure = request;
        measure.ellipsisWidth = 0;
        auto width = [&measure](int pixels) {
            measure.pixelSize = pixels;
            return MeasureText(measure).width;
        };
        int pixels = maxPixels;
        const int full = width(pixels);
        // For example, a width of 600 at 60 pixels in a box of 450 starts the search at 45. The
        // product is taken in long long so that it cannot overflow int.
        if (full > boxWidth) {
            // Widths grow about in proportion to the size: start from that guess, then step to
            // the largest size that fits.
            pixels =
                std::clamp(static_cast<int>(static_cast<long long>(maxPixels) * boxWidth / full),
                           minPixels, maxPixels);
            while (pixels > minPixels && width(pixels) > boxWidth) --pixels;
            while (pixels < maxPixels && width(pixels + 1) <= boxWidth) ++pixels;
        }
        // cut becomes true only when the text is too wide even at minPixels.
        m_fit = Fit{request.text, request.font,     maxPixels, minPixels,
                    boxWidth,     request.richText, pixels,    width(pixels) > boxWidth};
    }
    request.pixelSize = m_fit.pixelSize;
    m_drawnCut = m_fit.cut;
}

Vector2 Text::GetPreferredSize() const {
    Font* f = UsedFont();
    if (!f || text.empty() || fontSize <= 0) return {};
    TextRasterRequest request;
    request.text = text;
    request.font = f;
    // One pixel per canvas unit, so the metrics need no conversion.
    request.pixelSize = fontSize;
    request.lineSpacing = lineSpacing;
    request.richText = richText;
    const TextMetrics m = MeasureText(request);
    return {static_cast<float>(m.width), static_cast<float>(m.height)};
}

}  // namespace engine
