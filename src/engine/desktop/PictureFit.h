#pragma once
// Where the game's picture sits in a window of another shape: the largest rectangle of the
// picture's aspect that fits, centred, so a portrait game stays whole with bars at the sides
// (or above and below) instead of being stretched or cut.
namespace engine {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;  // top left origin, y down (the window's pixels)
    constexpr bool operator==(const PixelRect&) const = default;
};

// `outW` × `outH`: the drawable's pixels; `aspectW` : `aspectH`: the picture's shape. Sides are
// at least 1 pixel; a non-positive aspect fills the whole output.
PixelRect FitPicture(int outW, int outH, int aspectW, int aspectH);

}  // namespace engine
