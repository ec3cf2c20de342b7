#pragma once
// Which interface graphic is under a screen point (pixels, origin bottom left). A graphic is
// hit when it is a raycast target, active and enabled, its canvas is drawable, the point is
// inside its rectangle and inside every RectMask2D above it. Topmost first means the reverse
// of drawing order: the canvas drawn last (overlays above camera canvases, then by camera
// depth, sorting layer and sortingOrder), and within a canvas later siblings and children
// before what they cover.
#include <vector>

#include "engine/Math.h"

namespace engine {

class Graphic;

class UIHitTest {
public:
    static Graphic* Raycast(Vector2 screenPosition);
    static std::vector<Graphic*> RaycastAll(Vector2 screenPosition);
    static bool IsPointerOverUI(Vector2 screenPosition) {
        return Raycast(screenPosition) != nullptr;
    }
};

}  // namespace engine
