#pragma once
// Keyboard and controller focus: the one button that Space, Enter or a controller's A taps.
//
// The buttons that can take focus are those a finger could tap now: active, interactable, not
// covered at their centre by anything else (a popup's backdrop covers the screen below it),
// and not full-screen touch areas (a play field made touchable is no button to move to). They
// are ordered by screen (a canvas's child) as the screens are drawn, and within a screen as
// one reads: top to bottom, left to right. A focus that stops being one of them moves to the
// default: the first of the topmost screen. Next and Previous walk all of them, round.
//
// `visible` says whether the focus should be drawn: on from the first focus key, off again
// when the pointer is used, so mouse and touch players never see it.
#include <vector>

#include "engine/Input.h"

namespace engine {

class Button;

class UIFocus {
public:
    static std::vector<Button*> Candidates();
    // The focused button, moved to the default first when it can no longer take focus; null
    // when no button can.
    static Button* Focused();
    static void Next() { Step(1); }
    static void Previous() { Step(-1); }
    // Taps the focused button; false when there is none.
    static bool TapFocused();
    // Where the focused button is on the screen (pixels, origin bottom left); empty without one.
    static Rect FocusedScreenRect();
    static void Clear();

    static inline bool visible = false;

private:
    static void Step(int step);
};

}  // namespace engine
