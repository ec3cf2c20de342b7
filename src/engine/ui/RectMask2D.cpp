/*
 * Turns the object's rectangle into a pixel clip, the bounding box of its projected corners, and
 * into a point test on the rectangle itself, so the two can differ once it is rotated.
 */
#include "engine/ui/RectMask2D.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

SDL_Rect RectMask2D::PixelRect(const RenderView& view) const {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return SDL_Rect{0, 0, view.outputWidth, view.outputHeight};
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Vector3& c : corners) {
        Vector2 p = view.WorldToPixels(c);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // Edges are rounded, not the size: 10.4 to 20.6 becomes 10 to 21, so masks sharing an edge
    // meet without a gap.
    const int x0 = static_cast<int>(std::lround(minX)), y0 = static_cast<int>(std::lround(minY));
    const int x1 = static_cast<int>(std::lround(maxX)), y1 = static_cast<int>(std::lround(maxY));
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool RectMask2D::ContainsWorldPoint(Vector2 world) const {
    auto* rt = GetComponent<RectTransform>();
    return !rt || rt->ContainsWorldPoint(world);
}

}  // namespace engine
