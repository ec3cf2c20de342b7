/*
 * Follows one pointer from press to release and turns it into button and scroll-view calls.
 * Install hooks Process into the engine's Events phase; Process drops deactivated targets, then
 * handles down, movement and up in that order, so a press and release within one frame still
 * works. The press, the possible drag target and the start position live in one static
 * PointerState shared by the queries and Process. Its targets are held as Ref because callbacks
 * may destroy them.
 */
#include "engine/ui/UIEventSystem.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIHitTest.h"

namespace engine {

float UIEventSystem::dragThreshold = 10.0f;

namespace {

struct PointerState {
    // Expires with the engine's hooks, so the next engine gets a fresh state and hook.
    std::weak_ptr<int> hookToken;
    Ref<Button> press;
    Ref<ScrollRect> dragTarget;
    Vector2 pressPosition;
    bool dragging = false;
};

PointerState& State() {
    static PointerState s;
    return s;
}

// Goes from the object up through its parents. A disabled handler does not block the search; the
// next one above gets the pointer instead.
template <class T>
T* HandlerAbove(GameObject* object) {
    for (GameObject* o = object; o; o = o->parent())
        if (auto* t = o->GetComponent<T>(); t && t->IsActiveAndEnabled()) return t;
    return nullptr;
}

Button* ButtonUnder(Vector2 screen) {
    Graphic* g = UIHitTest::Raycast(screen);
    return g ? HandlerAbove<Button>(g->gameObject()) : nullptr;
}

}  // namespace

void UIEventSystem::Install(Engine& engine) {
    PointerState& s = State();
    // A live token means a hook is already in place, so repeated calls do nothing.
    if (!s.hookToken.expired()) return;
    s = PointerState{};
    auto token = std::make_shared<int>(0);
    s.hookToken = token;
    // The lambda's copy becomes the only owner of the token once Install returns. When the engine
    // drops its hooks, the token expires with them.
    engine.AddHook(Engine::Phase::Events, [token, &engine](float) { Process(engine.GetInput()); });
}

void UIEventSystem::EnsureInstalled() {
    if (Engine* e = Engine::TryCurrent()) Install(*e);
}

bool UIEventSystem::IsInstalled() {
    return !State().hookToken.expired();
}

Button* UIEventSystem::pressedButton() {
    return State().press.Get();
}

ScrollRect* UIEventSystem::draggedScrollRect() {
    return State().dragging ? State().dragTarget.Get() : nullptr;
}

void UIEventSystem::Process(const InputState& input) {
    PointerState& s = State();
    // Layout comes first so the hit tests below see this frame's rectangles.
    Canvas::UpdateAllLayouts();
    const Vector2 pos = input.PointerPosition();

    // Deactivated targets drop out without callbacks (their OnDisable reset them).
    if (s.press && !s.press->IsActiveAndEnabled()) s.press.Reset();
    if (s.dragTarget && !s.dragTarget->IsActiveAndEnabled()) {
        s.dragTarget.Reset();
        s.dragging = false;
    }

    if (input.PointerDownThisFrame()) {
        Graphic* g = UIHitTest::Raycast(pos);
        GameObject* hit = g ? g->gameObject() : nullptr;
        s.press = HandlerAbove<Button>(hit);
        s.dragTarget = HandlerAbove<ScrollRect>(hit);
        s.pressPosition = pos;
        s.dragging = false;
        if (Button* b = s.press.Get()) b->PointerDown();
    }

    // The release frame is included, so a drag that first passes the threshold there still begins,
    // and a running one receives its last position.
    if (input.PointerHeld() || input.PointerUpThisFrame()) {
        ScrollRect* scroll = s.dragTarget.Get();
        // Distance is measured from the press, not from the last frame: a move of (6, 8) has
        // length 10 and reaches the default threshold.
        if (scroll && !s.dragging && (pos - s.pressPosition).Magnitude() >= dragThreshold) {
            s.dragging = true;
            Button* b = s.press.Get();
            if (b && b->gameObject() != scroll->gameObject()) {
                // Cleared before the callback, so pressedButton() is already null while
                // CancelPress runs.
                s.press.Reset();
                b->CancelPress();
            }
            if (Ref<ScrollRect> alive(scroll); alive) {
                alive->BeginDrag(pos);
                // BeginDrag may run code that destroys the scroll view, so the Ref is tested
                // again.
                if (alive) alive->Drag(pos);
            }
        } else if (scroll && s.dragging) {
            scroll->Drag(pos);
        }
        if (Button* b = s.press.Get()) {
            if (ButtonUnder(pos) == b)
                b->PointerEnter();
            else
                b->PointerExit();
        }
    }

    if (input.PointerUpThisFrame()) {
        // Targets are copied and the state cleared before any callback, so handlers see no press
        // or drag in progress. The Ref copy also covers a click handler that destroys the scroll
        // view before EndDrag.
        Ref<Button> press = s.press;
        Ref<ScrollRect> drag = s.dragging ? s.dragTarget : Ref<ScrollRect>();
        s.press.Reset();
        s.dragTarget.Reset();
        s.dragging = false;
        if (Button* b = press.Get()) b->PointerUp(ButtonUnder(pos) == b);
        if (ScrollRect* r = drag.Get()) r->EndDrag();
    }
}

}  // namespace engine
