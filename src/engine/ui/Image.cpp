/*
 * Draws a sprite, or flat colour when there is none, inside the element's rectangle, whole or
 * partly filled. Whole images and straight fills go out as one quad, with rectangle and source cut
 * by the same fraction so the picture is not squeezed. Radial fills become a fan of points around
 * a centre, split into triangles whose texture coordinates follow from their place in the
 * rectangle.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/GameObject.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/render/ViewRenderContext.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// Where the ray from c at `degrees` leaves the rectangle (c inside or on its edge).
Vector2 EdgePoint(const Rect& r, Vector2 c, float degrees) {
    // Takes the nearest edge in the ray's direction. The 1e-6 limits skip an axis the ray barely
    // moves along, since the cosine of 90° is not exactly zero in floats.
    const Vector2 d{std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)};
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.x + r.width - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.x - c.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.y + r.height - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.y - c.y) / d.y);
    t = std::max(t, 0.0f);
    return {c.x + d.x * t, c.y + d.y * t};
}

}  // namespace

std::vector<Vector2> Image::RadialFan(const Rect& r, FillMethod method, int origin, float amount,
                                      bool clockwise) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f || r.width <= 0 || r.height <= 0) return {};
    // Wraps any origin into 0..3, negative ones too: -1 becomes 3, and 5 becomes 1.
    origin = ((origin % 4) + 4) % 4;
    const float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
    Vector2 center;
    float start = 0.0f, sweep = 360.0f;
    if (method == FillMethod::Radial90) {
        const Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        const float inward[4] = {45.0f, -45.0f, -135.0f, 135.0f};
        center = corners[origin];
        sweep = 90.0f;
        // inward points along the middle of the corner's quarter, and the sweep begins half a
        // quarter to one side. Origin 0, bottom left, clockwise: 45 + 45 = 90, so it starts up the
        // left edge and ends along the bottom.
        start = inward[origin] + (clockwise ? 45.0f : -45.0f);
    } else if (method == FillMethod::Radial180) {
        const Vector2 edges[4] = {
            {(x0 + x1) / 2, y0}, {x0, (y0 + y1) / 2}, {(x0 + x1) / 2, y1}, {x1, (y0 + y1) / 2}};
        const float inward[4] = {90.0f, 0.0f, -90.0f, 180.0f};
        center = edges[origin];
        sweep = 180.0f;
        start = inward[origin] + (clockwise ? 90.0f : -90.0f);
    } else {
        const float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
        center = {(x0 + x1) / 2, (y0 + y1) / 2};
        start = starts[origin];
    }
    const float dir = clockwise ? -1.0f : 1.0f;
    const float shown = sweep * amount;

    std::vector<std::pair<float, Vector2>> along;  // (angle travelled, corner)
    for (Vector2 k : {Vector2{x0, y0}, Vector2{x0, y1}, Vector2{x1, y1}, Vector2{x1, y0}}) {
        Vector2 v = k - center;
        if (v.SqrMagnitude() < 1e-8f) continue;
        // Angle from the start in the sweep's direction, wrapped into 0..360. In a square filled
        // from -90° clockwise by half, bottom left lies at 45, top left at 135 and top right at
        // 225; with 180 shown, the first two are kept.
        float travelled = (std::atan2(v.y, v.x) / kDegToRad - start) * dir;
        travelled = std::fmod(std::fmod(travelled, 360.0f) + 360.0f, 360.0f);
        // Corners right at either end are dropped because EdgePoint supplies those points; keeping
        // them would add slivers.
        if (travelled > 1e-4f && travelled < shown - 1e-4f) along.push_back({travelled, k});
    }
    std::sort(along.begin(), along.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Vector2> fan{center, EdgePoint(r, center, start)};
    for (auto& [angle, corner] : along) fan.push_back(corner);
    fan.push_back(EdgePoint(r, center, start + dir * shown));
    return fan;
}

void Image::DrawGraphic(CanvasDrawContext& dc) {
    RectTransform* rt = rectTransform();
    if (!rt || color.a <= 0.0f) return;
    const Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;

    SDL_Texture* texture = dc.view.White();
    SDL_Rect src{0, 0, 1, 1};
    float texW = 1, texH = 1;
    if (sprite && sprite->texture) {
        // May come back null, in which case nothing is drawn.
        texture = sprite->texture->ForRenderer(dc.view.Sdl(), dc.view.RendererLife());
        src = SDL_Rect{static_cast<int>(sprite->rect.x), static_cast<int>(sprite->rect.y),
                       static_cast<int>(sprite->rect.width), static_cast<int>(sprite->rect.height)};
        texW = static_cast<float>(sprite->texture->width());
        texH = static_cast<float>(sprite->texture->height());
    }
    if (!texture) return;
    const Affine2 m = transform().LocalToWorld();

    if (type != Type::Filled) {
        dc.view.DrawLocalRect(texture, &src, m, r, color);
        return;
    }
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0.0f) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        const bool horizontal = fillMethod == FillMethod::Horizontal;
        const bool fromFar = fillOrigin == 1;  // right, or top
        Rect part = r;
        // The source counts rows from the top, the rectangle from the bottom.
        float sx = static_cast<float>(src.x), sy = static_cast<float>(src.y);
        float sw = static_cast<float>(src.w), sh = static_cast<float>(src.h);
        // Rectangle and source must lose the same part. Filling 0.25 from the bottom of a 64-row
        // sprite keeps its last 16 rows, so sy moves down by 48; filling from the top leaves sy
        // alone.
        if (horizontal) {
            part.width = r.width * f;
            if (fromFar) part.x = r.x + r.width - part.width;
            if (fromFar) sx += sw * (1 - f);
            sw *= f;
        } else {
            part.height = r.height * f;
            if (fromFar) part.y = r.y + r.height - part.height;
            if (!fromFar) sy += sh * (1 - f);
            sh *= f;
        }
        // Rounded to whole pixels and kept at least one pixel wide and high, so a tiny fill still
        // has a source to show.
        SDL_Rect cut{static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)),
                     std::max(1, static_cast<int>(std::lround(sw))),
                     std::max(1, static_cast<int>(std::lround(sh)))};
        dc.view.DrawLocalRect(texture, &cut, m, part, color);
        return;
    }
    const std::vector<Vector2> fan = RadialFan(r, fillMethod, fillOrigin, f, fillClockwise);
    if (fan.size() < 3) return;
    std::vector<Vector2> world, uv;
    auto add = [&](Vector2 p) {
        world.push_back(m.Apply(p));
        // v is flipped because texture rows run downwards. Both are then mapped into the sprite's
        // part of the texture and divided by the texture size to reach 0..1.
        const float u = (p.x - r.x) / r.width, v = 1.0f - (p.y - r.y) / r.height;
        uv.push_back({(src.x + u * src.w) / texW, (src.y + v * src.h) / texH});
    };
    // Each neighbouring pair of outline points forms a triangle with the centre: a fan of 5 points
    // gives 3 triangles, 9 vertices.
    for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
        add(fan[0]);
        add(fan[i]);
        add(fan[i + 1]);
    }
    dc.view.DrawTriangles(texture, world, uv, color);
}

}  // namespace engine
