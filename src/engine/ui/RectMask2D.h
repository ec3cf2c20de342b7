#pragma once
// Clips the drawing of everything below its object to its RectTransform's rectangle (as seen
// on the screen, so axis-aligned), and hides the parts outside it from the hit test (a
// scroll view's viewport). Template JSON: {"type": "RectMask2D"}.
#include <SDL.h>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/RenderView.h"

namespace engine {

class RectMask2D : public Component {
public:
    // The clip in output pixels (origin top left) for a view.
    SDL_Rect PixelRect(const RenderView& view) const;
    bool ContainsWorldPoint(Vector2 world) const;
};

}  // namespace engine
