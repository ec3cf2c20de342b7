#pragma once
// A pressable interface element. The event system (UIEventSystem.h) finds the button as the
// nearest Button at or above the topmost raycast-target graphic under the pointer.
//
//   onPress   the pointer went down on the button;
//   onLeave   the pointer, still down, moved off the button (once per time it leaves);
//   onRelease the pointer went up after pressing the button, wherever it is then (or a scroll
//             view took the drag over);
//   onClick   after onRelease, when the pointer is up over the same button and the button is
//             interactable.
// Only onClick depends on interactable, as with the usual engine's buttons: a locked button
// still reports press, leave and release to the feedback that listens for them.
// Callbacks may change or destroy anything, the button included. Deactivating a pressed
// button drops the press without callbacks.
//
// Template JSON: {"type": "Button", "interactable": true}
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Callbacks.h"

namespace engine {

class Button : public Component {
public:
    using Callbacks = std::vector<std::function<void()>>;

    bool interactable = true;
    Callbacks onPress;
    Callbacks onRelease;
    Callbacks onLeave;
    Callbacks onClick;

    bool IsPressed() const { return m_pressed; }
    // A press and a release over the button at once, as a tap on it would give (keyboard and
    // controller confirmation); nothing while it is inactive.
    void Tap();

    void Awake() override;
    void OnDisable() override;

private:
    friend class UIEventSystem;
    void PointerDown();
    void PointerExit();
    void PointerEnter() { m_inside = true; }
    void PointerUp(bool over);
    // Released without a click: a scroll view took the pointer over.
    void CancelPress();

    bool m_pressed = false;
    bool m_inside = false;
};

}  // namespace engine
