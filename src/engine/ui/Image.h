#pragma once
// A picture in the interface, stretched over its RectTransform's rectangle; without a sprite
// it is a flat rectangle of its colour.
//
// Filled images show only a part: fillAmount (0..1) of the width from the left or right
// (Horizontal, fillOrigin 0 left / 1 right), of the height from the bottom or top (Vertical,
// 0 bottom / 1 top), or of a sweep around a point (Radial360 around the centre, starting at
// fillOrigin 0 bottom / 1 right / 2 top / 3 left; Radial180 around the middle of the edge
// 0 bottom / 1 left / 2 top / 3 right; Radial90 around the corner 0 bottom left / 1 top left /
// 2 top right / 3 bottom right), clockwise unless fillClockwise is false.
//
// Template JSON (every key optional):
//   {"type": "Image", "sprite": "Textures/bar", "color": "#FFFFFFFF", "raycastTarget": true,
//    "imageType": "Simple" | "Filled", "fillMethod": "Horizontal" | "Vertical" | "Radial90" |
//    "Radial180" | "Radial360", "fillOrigin": 0, "fillAmount": 1, "fillClockwise": true}
#include <memory>
#include <vector>

#include "engine/Input.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct Sprite;

class Image : public Graphic {
public:
    // The numbers of the usual engine enumerations; Sliced and Tiled draw as Simple.
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4
    };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;

    void DrawGraphic(CanvasDrawContext& context) override;

    // The shown part of a radial fill of `rect` as a fan: the centre, then the edge points in
    // sweep order (local coordinates). Empty when nothing shows.
    static std::vector<Vector2> RadialFan(const Rect& rect, FillMethod method, int origin,
                                          float amount, bool clockwise);
};

}  // namespace engine
