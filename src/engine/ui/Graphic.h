#pragma once
// Base of what a canvas draws (Image, Text): a colour, and whether the hit test sees it.
// Graphics need a RectTransform on their object; they draw inside its rectangle.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Colorable.h"

namespace engine {

class Canvas;
class RectTransform;
class ViewRenderContext;

struct CanvasDrawContext {
    ViewRenderContext& view;
    const Canvas& canvas;
    // Output pixels per canvas unit where the canvas is drawn (texts render at this scale).
    float pixelsPerCanvasUnit;
};

class Graphic : public Component, public Colorable {
public:
    Color color = Color::white();
    // Seen by UIHitTest (and so by buttons and scroll views), whatever its alpha.
    bool raycastTarget = true;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    RectTransform* rectTransform() const;

    // Draws the graphic; called by its canvas once per rendered frame while active and
    // enabled. Must not change the scene.
    virtual void DrawGraphic(CanvasDrawContext& context) = 0;
};

}  // namespace engine
