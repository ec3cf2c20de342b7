#pragma once
// Draws a sprite in the world at its object's position, rotation and scale. The sprite's size
// in world units is its pixel size ÷ its pixelsPerUnit (100), and its pivot sits at the
// object's position. flipX / flipY mirror the picture about the pivot.
//
// Template JSON (every key optional):
//   {"type": "SpriteRenderer", "sprite": "Textures/ball", "color": "#FF8800FF",
//    "flipX": false, "flipY": false, "sortingLayer": 0, "sortingOrder": 3}
//   ("order" is accepted for "sortingOrder")
#include <memory>

#include "engine/Math.h"
#include "engine/render/Colorable.h"
#include "engine/render/Renderable.h"

namespace engine {

struct Sprite;

class SpriteRenderer : public Renderable, public Colorable {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    void Draw(RenderContext& context) override;
    // World size of the drawn sprite (scale and flips included; flips give negative sizes).
    Vector2 WorldSize() const;
};

}  // namespace engine
