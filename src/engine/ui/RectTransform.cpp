/*
 * Computes an element's size from its parent's rectangle and its anchors, and keeps m_anchored and
 * the Transform's local position in step. Sync is the centre: it first takes in a position changed
 * from outside, then writes back the reference plus m_anchored. Setters therefore sync before they
 * change a field and reapply afterwards, which also refreshes the elements below. World and screen
 * queries first sync the chain of ancestors, since a stale parent would misplace the result.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

// Ancestors first, then the element itself.
void SyncChain(const RectTransform& rt) {
    std::vector<const RectTransform*> chain;
    for (GameObject* o = rt.gameObject(); o; o = o->parent())
        if (auto* r = o->GetComponent<RectTransform>()) chain.push_back(r);
    // The chain was gathered from the element upwards, so it is walked backwards: a parent has to
    // be placed before its child's world matrix is read.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Sync();
}
}  // namespace

Rect RectTransform::ParentRect() const {
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    if (auto* prt = p ? p->GetComponent<RectTransform>() : nullptr) return prt->rect();
    return Rect{};
}

Vector2 RectTransform::size() const {
    // An element driven by a canvas takes the canvas's size; its own anchors and sizeDelta are
    // ignored.
    if (m_drivenBy) return m_drivenBy->size();
    const Rect pr = ParentRect();
    // With a parent 400 wide, anchors 0.25 to 0.75 and a sizeDelta of 20, the width is 400 × 0.5 +
    // 20 = 220.
    return Mul({pr.width, pr.height}, m_anchorMax - m_anchorMin) + m_sizeDelta;
}

Rect RectTransform::rect() const {
    const Vector2 s = size();
    return Rect{-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference() const {
    const Rect pr = ParentRect();
    const Vector2 a = Lerp(m_anchorMin, m_anchorMax, m_pivot);
    return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

void RectTransform::Sync() const {
    if (m_drivenBy || !gameObject()) return;
    const Vector2 ref = AnchorReference();
    const Vector3 lp = transform().localPosition();
    // The first pass has no earlier placement to compare with, so it adopts the Transform's
    // position unless one was given.
    if (!m_applied) {
        if (!m_positionGiven) m_anchored = Vector2{lp.x, lp.y} - ref;
    } else if (lp.x != m_appliedLocal.x || lp.y != m_appliedLocal.y) {
        // Moved from outside: the move is a new anchored position.
        m_anchored = Vector2{lp.x, lp.y} - m_lastReference;
    }
    // A move is measured from the old reference, under which it was made: x placed at 120 for
    // reference 100 and moved to 150 gives 50, and a new reference of 200 then puts it at 250.
    const Vector2 want = ref + m_anchored;
    if (want.x != lp.x || want.y != lp.y) transform().SetLocalPosition({want.x, want.y, lp.z});
    m_appliedLocal = want;
    m_lastReference = ref;
    m_applied = true;
}

namespace {
// Elements below plain objects still follow their own parents.
void SyncBelow(const GameObject& object) {
    for (GameObject* child : object.children()) {
        // Inactive branches are skipped and keep their old placement until a later Sync reaches
        // them.
        if (!child->activeInHierarchy()) continue;
        if (auto* rt = child->GetComponent<RectTransform>())
            rt->SyncTree();
        else
            SyncBelow(*child);
    }
}
}  // namespace

void RectTransform::SyncTree() const {
    Sync();
    if (gameObject()) SyncBelow(*gameObject());
}

void RectTransform::Reapply() {
    // A setter used while there is no object finds Sync doing nothing; the flag keeps the first
    // real Sync from overwriting m_anchored.
    m_positionGiven = true;
    SyncTree();
}

Vector2 RectTransform::anchoredPosition() const {
    Sync();
    return m_anchored;
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Mul(m_sizeDelta, m_pivot);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Mul(m_sizeDelta, Vector2{1, 1} - m_pivot);
}

void RectTransform::SetAnchorMin(Vector2 v) {
    Sync();
    m_anchorMin = v;
    Reapply();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    Sync();
    m_anchorMax = v;
    Reapply();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    Sync();
    m_sizeDelta = v;
    Reapply();
}

void RectTransform::SetPivot(Vector2 v) {
    Sync();
    m_pivot = v;
    Reapply();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    Sync();
    m_anchored = v;
    Reapply();
}

void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 offset = v - offsetMin();
    m_sizeDelta -= offset;
    // Keeps the upper-right corner still. With pivot 0.5, sizeDelta 100 and position 0, moving
    // offsetMin from -50 to -70 gives sizeDelta 120 and position -10, so offsetMax remains 50.
    m_anchored += Mul(offset, Vector2{1, 1} - m_pivot);
    Reapply();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 offset = v - offsetMax();
    m_sizeDelta += offset;
    m_anchored += Mul(offset, m_pivot);
    Reapply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float value) {
    Sync();
    const Rect pr = ParentRect();
    // The part that comes from the anchors is taken off: for a size of 250 under a parent of 400
    // with anchors 0 to 0.5, sizeDelta becomes 50.
    if (axis == Axis::Horizontal)
        m_sizeDelta.x = value - pr.width * (m_anchorMax.x - m_anchorMin.x);
    else
        m_sizeDelta.y = value - pr.height * (m_anchorMax.y - m_anchorMin.y);
    Reapply();
}

void RectTransform::InitLayout(Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta,
                               Vector2 pivot, const Vector2* anchoredPosition) {
    m_anchorMin = anchorMin;
    m_anchorMax = anchorMax;
    m_sizeDelta = sizeDelta;
    m_pivot = pivot;
    // Makes the next Sync count as the first one; nothing is placed here.
    m_applied = false;
    m_positionGiven = anchoredPosition != nullptr;
    if (anchoredPosition) m_anchored = *anchoredPosition;
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    SyncChain(*this);
    const Rect r = rect();
    const Affine2 m = transform().LocalToWorld();
    const float z = transform().position().z;
    const Vector2 local[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) {
        Vector2 w = m.Apply(local[i]);
        corners[i] = {w.x, w.y, z};
    }
}

bool RectTransform::ContainsWorldPoint(Vector2 world) const {
    SyncChain(*this);
    const Rect r = rect();
    // Tested in local space, which covers rotation and scale; points on the border count as
    // inside.
    const Vector2 p = transform().LocalToWorld().Inverse().Apply(world);
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

Rect RectTransform::GetScreenRect() const {
    Canvas* c = canvas();
    if (!c) return Rect{};
    Vector3 corners[4];
    GetWorldCorners(corners);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Vector3& w : corners) {
        Vector2 s = c->WorldToScreen(w);
        minX = std::min(minX, s.x);
        minY = std::min(minY, s.y);
        maxX = std::max(maxX, s.x);
        maxY = std::max(maxY, s.y);
    }
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Canvas* c = canvas();
    return c && ContainsWorldPoint(c->ScreenToWorld(screen));
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    // The walk goes on to the root and overwrites found, so among nested canvases the topmost is
    // returned.
    for (GameObject* o = gameObject(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

}  // namespace engine
