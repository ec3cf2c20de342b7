/*
 * Finds graphics under a screen point by walking canvases, children and components in reverse
 * drawing order. Raycast and RaycastAll share Cast and Collect and differ in the `all` flag:
 * without it the walk ends at the first hit, with it every hit is gathered, topmost first.
 */
#include "engine/ui/UIHitTest.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Reverse drawing order below `object`; stops at the first hit unless `all`.
bool Collect(GameObject& object, Vector2 world, bool all, std::vector<Graphic*>& out) {
    if (!object.activeInHierarchy()) return false;
    auto* mask = object.GetComponent<RectMask2D>();
    // A disabled mask does not clip. Outside an active one the children are skipped, but graphics
    // on the mask's own object are still tested below.
    const bool childrenVisible =
        !mask || !mask->IsActiveAndEnabled() || mask->ContainsWorldPoint(world);
    if (childrenVisible) {
        // Children are drawn over their parent, so they are tested before the object's own
        // graphics.
        const auto& children = object.children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (Collect(**it, world, all, out) && !all) return true;
    }
    const auto& components = object.components();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        auto* g = dynamic_cast<Graphic*>(it->get());
        if (!g || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        RectTransform* rt = g->rectTransform();
        if (!rt || !rt->ContainsWorldPoint(world)) continue;
        out.push_back(g);
        if (!all) return true;
    }
    // Also reached after hits when `all` is set; callers then rely on `out`, not on this result.
    return false;
}

std::vector<Graphic*> Cast(Vector2 screen, bool all) {
    std::vector<Graphic*> out;
    std::vector<Canvas*> canvases = Canvas::Ordered();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* c = *it;
        // The point is converted for each canvas separately, as canvases may use different
        // cameras.
        if (Collect(*c->gameObject(), c->ScreenToWorld(screen), all, out) && !all) break;
    }
    return out;
}

}  // namespace

Graphic* UIHitTest::Raycast(Vector2 screen) {
    std::vector<Graphic*> hit = Cast(screen, false);
    return hit.empty() ? nullptr : hit.front();
}

std::vector<Graphic*> UIHitTest::RaycastAll(Vector2 screen) {
    return Cast(screen, true);
}

}  // namespace engine
