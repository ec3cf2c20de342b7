#include "engine/ui/UIHitTest.h"

#include <cstddef>
#include <limits>
#include <typeinfo>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// The hit test runs every fixed step while a finger is down and walks every interface object,
// so dynamic_cast's string compares on each component dominated it. For a given dynamic type
// and source subobject a cast always lands at the same offset, so each answer is remembered
// once: the same pointers as dynamic_cast, found with a pointer compare.
template <class T>
T* CachedCast(Component* component) {
    struct Entry {
        const std::type_info* type;
        std::ptrdiff_t from;  // the component's offset in its complete object
        std::ptrdiff_t to;    // the target's offset in it, or kNone
    };
    constexpr std::ptrdiff_t kNone = std::numeric_limits<std::ptrdiff_t>::min();
    thread_local std::vector<Entry> known;
    if (!component) return nullptr;
    auto* complete = static_cast<char*>(dynamic_cast<void*>(component));
    const std::type_info* type = &typeid(*component);
    const std::ptrdiff_t from = reinterpret_cast<char*>(component) - complete;
    for (const Entry& e : known)
        if (e.type == type && e.from == from)
            return e.to == kNone ? nullptr : reinterpret_cast<T*>(complete + e.to);
    T* cast = dynamic_cast<T*>(component);
    known.push_back({type, from, cast ? reinterpret_cast<char*>(cast) - complete : kNone});
    return cast;
}

template <class T>
T* CachedComponent(const GameObject& object) {
    for (const auto& c : object.components())
        if (T* t = CachedCast<T>(c.get())) return t;
    return nullptr;
}

// Reverse drawing order below `object`; stops at the first hit unless `all`.
bool Collect(GameObject& object, Vector2 world, bool all, std::vector<Graphic*>& out) {
    if (!object.activeInHierarchy()) return false;
    auto* mask = CachedComponent<RectMask2D>(object);
    const bool childrenVisible =
        !mask || !mask->IsActiveAndEnabled() || mask->ContainsWorldPoint(world);
    if (childrenVisible) {
        const auto& children = object.children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (Collect(**it, world, all, out) && !all) return true;
    }
    const auto& components = object.components();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        auto* g = CachedCast<Graphic>(it->get());
        if (!g || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        RectTransform* rt = g->rectTransform();
        if (!rt || !rt->ContainsWorldPoint(world)) continue;
        out.push_back(g);
        if (!all) return true;
    }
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
