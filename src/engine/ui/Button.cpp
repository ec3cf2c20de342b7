/*
 * Turns pointer steps into callback lists. PointerDown starts a press, and PointerExit, PointerUp
 * and CancelPress do nothing without one. The flags change before the callbacks run, so a callback
 * sees the new state and may destroy the button.
 */
#include "engine/ui/Button.h"

#include "engine/Object.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

void Invoke(const std::vector<std::function<void()>>& callbacks) {
    // A copy: a callback may add or remove callbacks, or destroy the list's owner.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::vector<std::function<void()>> copy = callbacks;
    for (const auto& fn : copy)
        if (fn) fn();
}

void Button::Awake() {
    UIEventSystem::EnsureInstalled();
}

void Button::OnDisable() {
    m_pressed = false;
    m_inside = false;
}

void Button::PointerDown() {
    m_pressed = true;
    m_inside = true;
    Invoke(onPress);
}

void Button::PointerExit() {
    if (!m_pressed || !m_inside) return;
    m_inside = false;
    Invoke(onLeave);
}

void Button::PointerUp(bool over) {
    if (!m_pressed) return;
    m_pressed = false;
    m_inside = false;
    Ref<Button> self(this);
    // Read before onRelease runs, so a callback that changes interactable there cannot alter this
    // click.
    const bool click = over && interactable;
    Invoke(onRelease);
    // An onRelease callback may have destroyed or deactivated the button, hence the second look.
    if (click && self && self->IsActiveAndEnabled()) Invoke(onClick);
}

void Button::Tap() {
    if (!IsActiveAndEnabled()) return;
    Ref<Button> self(this);
    PointerDown();
    if (self && self->IsActiveAndEnabled()) self->PointerUp(true);
}

void Button::CancelPress() {
    if (!m_pressed) return;
    m_pressed = false;
    m_inside = false;
    Invoke(onRelease);
}

}  // namespace engine
