/*
 * Works out which buttons the focus may rest on and moves it among them. Each query walks the live
 * canvases again with Collect, filters with Focusable and sorts in FindAll, so the remembered
 * button is the only selection kept between calls. Step, TapFocused and FocusedScreenRect all go
 * through Focused first, which may replace that button, so even reading the focus can move it.
 */
#include "engine/ui/UIFocus.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIHitTest.h"

namespace engine {

namespace {

// Areas covering this share of the screen are touch areas, not buttons.
constexpr float kTouchAreaShare = 0.9f;

Ref<Button>& FocusRef() {
    static Ref<Button> focused;
    return focused;
}

// Starts at the object itself. An inactive or disabled button is passed over and the climb goes on
// to its ancestors.
Button* ButtonAbove(GameObject* object) {
    for (GameObject* o = object; o; o = o->parent())
        if (auto* b = o->GetComponent<Button>(); b && b->IsActiveAndEnabled()) return b;
    return nullptr;
}

// The raycast comes last because it walks the canvases. Without an engine the screen area is 0 and
// the touch-area test is skipped; on a 1000 by 2000 screen a 1000 by 1900 button is refused, being
// over nine tenths of 2,000,000 pixels.
bool Focusable(Button& button) {
    if (!button.interactable || !button.IsActiveAndEnabled()) return false;
    auto* rect = button.gameObject()->GetComponent<RectTransform>();
    if (!rect) return false;
    const Rect r = rect->GetScreenRect();
    if (r.width <= 0 || r.height <= 0) return false;
    Engine* engine = Engine::TryCurrent();
    const float screen = engine ? float(engine->ScreenWidth()) * float(engine->ScreenHeight()) : 0;
    if (screen > 0 && r.width * r.height >= kTouchAreaShare * screen) return false;
    // The hit is often a label or icon inside the button, so it is the button above the hit that
    // must be this one.
    Graphic* hit = UIHitTest::Raycast({r.x + r.width / 2, r.y + r.height / 2});
    return hit && ButtonAbove(hit->gameObject()) == &button;
}

struct Found {
    Button* button;
    GameObject* screen;  // the canvas's child it belongs to
};

// The canvas passes null, so each of its children becomes the screen for everything below it; a
// button on the canvas object itself keeps a null screen.
void Collect(GameObject& object, GameObject* screen, std::vector<Found>& out) {
    if (!object.activeInHierarchy()) return;
    for (const auto& component : object.components())
        if (auto* b = dynamic_cast<Button*>(component.get()); b && Focusable(*b))
            out.push_back({b, screen});
    for (const auto& child : object.children()) Collect(*child, screen ? screen : child, out);
}

// Screens in drawing order; within a screen, reading order: rows from the top (rows an 80th
// of the screen high, so a checkbox and its label share one), left to right in a row.
std::vector<Found> FindAll() {
    std::vector<Found> out;
    for (Canvas* canvas : Canvas::Ordered())
        if (canvas->IsActiveAndEnabled()) Collect(*canvas->gameObject(), nullptr, out);
    std::vector<GameObject*> screens;
    for (const Found& f : out)
        if (std::find(screens.begin(), screens.end(), f.screen) == screens.end())
            screens.push_back(f.screen);
    Engine* engine = Engine::TryCurrent();
    // At least one pixel, as the row height is a divisor below.
    const float row = std::max(engine ? float(engine->ScreenHeight()) / 80.0f : 24.0f, 1.0f);
    const auto key = [&](const Found& f) {
        const Rect r = f.button->gameObject()->GetComponent<RectTransform>()->GetScreenRect();
        const auto screen = std::find(screens.begin(), screens.end(), f.screen) - screens.begin();
        // y grows upwards, so the row is negated to put higher ones first. With rows of 10 pixels,
        // centres at 405 and 409 share row 40, and one at 411 is in row 41 and comes earlier.
        return std::make_tuple(screen, -std::floor((r.y + r.height / 2) / row), r.x + r.width / 2);
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](const Found& a, const Found& b) { return key(a) < key(b); });
    return out;
}

}  // namespace

std::vector<Button*> UIFocus::Candidates() {
    std::vector<Button*> out;
    for (const Found& f : FindAll()) out.push_back(f.button);
    return out;
}

Button* UIFocus::Focused() {
    const std::vector<Found> all = FindAll();
    Ref<Button>& focused = FocusRef();
    const auto same = [&](const Found& f) { return f.button == focused.Get(); };
    if (focused && std::any_of(all.begin(), all.end(), same)) return focused.Get();
    if (all.empty()) {
        focused.Reset();
        return nullptr;
    }
    // The list ends with the screen drawn last, so its last entry names the topmost screen.
    GameObject* top = all.back().screen;
    const auto first =
        std::find_if(all.begin(), all.end(), [&](const Found& f) { return f.screen == top; });
    focused = Ref<Button>(first->button);
    return first->button;
}

void UIFocus::Step(int step) {
    Button* current = Focused();
    const std::vector<Button*> all = Candidates();
    if (!current || all.empty()) return;
    const auto at = std::find(all.begin(), all.end(), current);
    const int n = static_cast<int>(all.size());
    const int index = static_cast<int>(at - all.begin());
    // The remainder of a negative number is negative in C++, hence the added n: from index 0 of 3,
    // a step of -1 gives -1, then 2, the last button.
    FocusRef() = Ref<Button>(all[static_cast<std::size_t>(((index + step) % n + n) % n)]);
}

bool UIFocus::TapFocused() {
    Button* button = Focused();
    if (!button) return false;
    button->Tap();
    return true;
}

Rect UIFocus::FocusedScreenRect() {
    Button* button = Focused();
    auto* rect = button ? button->gameObject()->GetComponent<RectTransform>() : nullptr;
    return rect ? rect->GetScreenRect() : Rect{};
}

void UIFocus::Clear() {
    FocusRef().Reset();
    visible = false;
}

}  // namespace engine
