#pragma once
// Keeps the buttons and numbers of a screen out of the bands a phone keeps for itself (a notch
// or camera cut-out at the top, a home bar at the bottom, rounded corners at the sides). For a
// screen whose root stretches over the whole canvas: its edges move in by the bands, and every
// part anchored to an edge moves with its edge.
#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace UISafeArea {

// The root's lower-left and upper-right offsets from the canvas corners, in canvas units.
struct Offsets {
    engine::Vector2 offsetMin;
    engine::Vector2 offsetMax;
};

// layoutWidth: the root's width in canvas units; the screen and its safe area in pixels, with
// the origin at the bottom left. The bottom edge rises by the band below the safe area and the
// top edge comes down by the band above it.
Offsets Compute(float layoutWidth, int screenWidth, int screenHeight, engine::Rect safeArea);

// Fits the root of `screen` to the running device's safe area, the first time only (`fitted`
// remembers it), so a screen keeps one layout for the whole run.
void FitOnce(engine::GameObject* screen, bool& fitted);

}  // namespace UISafeArea
