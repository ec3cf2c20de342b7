/*
 * Draws a text as a picture rendered at its on-screen pixel size and scaled back to world units.
 * The cache renders again only when the request differs, so moving, scaling or fading the object
 * reuses the picture.
 */
#include "engine/render/TextMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/render/ViewRenderContext.h"

namespace engine {

std::shared_ptr<Font>& TextDefaults::font() {
    static std::shared_ptr<Font> f;
    return f;
}

void TextMesh::Draw(RenderContext& context) {
    auto* view = dynamic_cast<ViewRenderContext*>(&context);
    if (!view || text.empty() || color.a <= 0.0f) return;
    Font* f = font ? font.get() : TextDefaults::font().get();
    if (!f) return;

    const float em = fontSize * characterSize / 100.0f;  // world units
    const float ppu = view->PixelsPerWorldUnit();
    TextRasterRequest request;
    request.text = text;
    request.font = f;
    // An em of 0.5 units at 75 pixels per unit gives 37.5, rounded to 38.
    request.pixelSize = std::clamp(static_cast<int>(std::lround(em * ppu)), 1, 1024);
    request.color = color;
    request.align = alignment;
    request.lineSpacing = lineSpacing;
    request.richText = richText;
    SurfaceTexture* picture = m_cache.Get(request);
    if (!picture) return;

    const Transform& t = transform();
    const Vector3 scale = t.lossyScale();
    // Divides by the rounded size rather than using ppu, so rounding or clamping doesn't change
    // the text's world height.
    const float unitsPerPixel = em / static_cast<float>(request.pixelSize);
    const Vector2 size{picture->width() * unitsPerPixel * scale.x,
                       picture->height() * unitsPerPixel * scale.y};
    // Red, green and blue are already in the picture, so the tint carries only alpha.
    view->DrawPicture(*picture, t.position(), size, AnchorFraction(anchor), t.rotation(),
                      Color{1.0f, 1.0f, 1.0f, color.a});
}

}  // namespace engine
