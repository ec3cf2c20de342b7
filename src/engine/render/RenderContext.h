#pragma once
// Drawing primitives for Renderables, in world units through the main camera.
#include <SDL.h>

#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

class Texture;

class RenderContext {
public:
    virtual ~RenderContext() = default;
    virtual SDL_Renderer* Sdl() = 0;
    // Draws `source` (pixels of the texture, origin top left) as a quad of `worldSize` units,
    // rotated by `degrees` about `pivot` (0..1 of the quad) which sits at `worldPosition`.
    virtual void DrawTexture(Texture& texture, const Rect& source, Vector2 worldPosition,
                             Vector2 worldSize, Vector2 pivot, float degrees, Color tint) = 0;
    // A filled rectangle in world units (debug shapes, flat panels).
    virtual void FillRect(Vector2 worldCenter, Vector2 worldSize, Color color) = 0;
    // World units to screen pixels (origin top left, y down), through the main camera.
    virtual Vector2 WorldToPixels(Vector2 world) const = 0;
    virtual float PixelsPerWorldUnit() const = 0;
};

}  // namespace engine
