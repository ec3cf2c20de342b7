#pragma once
// Pointer handling for the interface, once a frame in the engine's Events phase (after input
// is polled, before fixed steps and Update): lays out every canvas, then turns the primary
// pointer's down, moves and up into button presses, leaves, releases and clicks, and into
// scroll-view drags.
//
// A press goes to the nearest active Button at or above the topmost raycast-target graphic
// under the pointer (UIHitTest.h); if nothing there is a button, the press is swallowed. When
// the pointer then moves dragThreshold pixels or more from where it went down and a ScrollRect
// is at or above that graphic, the drag goes to the scroll view; a pressed button below it
// (on another object) is released without a click.
//
// Installed on the current engine by the first Canvas, Button or ScrollRect to wake, or by
// Install; one per engine.
#include "engine/Math.h"

namespace engine {

class Button;
class Engine;
class InputState;
class ScrollRect;

class UIEventSystem {
public:
    static void Install(Engine& engine);
    static void EnsureInstalled();
    static bool IsInstalled();

    // Pixels the pointer travels before a press becomes a drag.
    static float dragThreshold;

    static Button* pressedButton();
    static ScrollRect* draggedScrollRect();

    // One frame of pointer handling from this input state (what the hook runs).
    static void Process(const InputState& input);
};

}  // namespace engine
