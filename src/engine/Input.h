#pragma once
// Pointer, touch and back-key state for the current frame. Screen positions are in pixels with
// the origin at the bottom left (y up), as the game's camera conversions expect.
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    TouchPhase phase = TouchPhase::Began;
};

// Screen size and safe area of the running engine, in pixels.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
};

class Screen {
public:
    static int width();
    static int height();
    static Rect safeArea();
};

class InputState {
public:
    // Called by the engine first thing in a frame: the previous frame's edges end.
    void BeginFrame();

    // Event feed (SDL, a script, or tests). The primary pointer acts as finger 0.
    void PointerDown(Vector2 screenPos);
    void PointerMove(Vector2 screenPos);
    void PointerUp(Vector2 screenPos);
    void Back();

    bool PointerHeld() const { return m_pointerDown; }
    bool PointerDownThisFrame() const { return m_downThisFrame; }
    bool PointerUpThisFrame() const { return m_upThisFrame; }
    Vector2 PointerPosition() const { return m_pointerPos; }
    bool BackPressed() const { return m_backPressed; }
    const std::vector<Touch>& Touches() const { return m_touches; }

private:
    bool m_pointerDown = false;
    bool m_downThisFrame = false;
    bool m_upThisFrame = false;
    bool m_backPressed = false;
    Vector2 m_pointerPos;
    std::vector<Touch> m_touches;
};

// The engine-style static queries, answered from the running engine's state.
class Input {
public:
    static int touchCount();
    static Touch GetTouch(int index);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    // The back key (Escape on the desktop, the Android back key) went down this frame.
    static bool GetBackKeyDown();
};

}  // namespace engine
