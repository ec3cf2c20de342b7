#pragma once
// The rectangle of the world a camera (or an overlay canvas) shows, and its mapping onto an
// output of pixels (origin top left, y down, as SDL draws).
#include "engine/Math.h"

namespace engine {

struct RenderView {
    Vector2 center;
    float halfWidth = 5.0f;
    float halfHeight = 5.0f;
    int outputWidth = 1;
    int outputHeight = 1;

    float PixelsPerUnitX() const { return outputWidth / (2.0f * halfWidth); }
    float PixelsPerUnitY() const { return outputHeight / (2.0f * halfHeight); }
    Vector2 WorldToPixels(Vector2 w) const {
        return {(w.x - (center.x - halfWidth)) * PixelsPerUnitX(),
                ((center.y + halfHeight) - w.y) * PixelsPerUnitY()};
    }
    // Screen pixels with the origin bottom left (the engine's input convention) to world.
    Vector2 ScreenToWorld(Vector2 s) const {
        return {center.x + (s.x / outputWidth - 0.5f) * 2.0f * halfWidth,
                center.y + (s.y / outputHeight - 0.5f) * 2.0f * halfHeight};
    }
    Vector2 WorldToScreen(Vector2 w) const {
        return {((w.x - center.x) / (2.0f * halfWidth) + 0.5f) * outputWidth,
                ((w.y - center.y) / (2.0f * halfHeight) + 0.5f) * outputHeight};
    }
};

}  // namespace engine
