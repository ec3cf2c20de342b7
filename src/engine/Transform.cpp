/*
 * Does the 2D matrix math and derives world position, rotation and scale from an object's local
 * values by walking up its parents on every call. The links between objects live in GameObject, so
 * reparenting and sibling order go through SetParentInternal. World setters convert into the
 * parent's space and end in the local setters, which raise m_version. That counter covers the
 * object's own changes: moving a parent through these setters does not raise it in the children.
 * Depth stays outside the matrix; z positions add up along the chain.
 */
#include "engine/Transform.h"

#include <cmath>
#include <numbers>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

// The right-hand matrix acts first. If this one moves by (10, 0) and o scales by 2, the point (1,
// 0) lands at x = 12; in the other order it would be 22.
Affine2 Affine2::operator*(const Affine2& o) const {
    return Affine2{a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                   b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    // A scale near 0 flattens the plane and has no inverse, so a default matrix is returned
    // instead of dividing. The determinant is an area factor: a scale of 1e-7 on both axes gives
    // 1e-14 and falls under the limit.
    if (std::fabs(det) < 1e-12f) return Affine2{};
    float inv = 1.0f / det;
    Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
    // The move is undone through the inverted linear part: for scale 2 and tx 10, r.a is 0.5 and
    // r.tx is -5, so 12 maps back to 1.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// Scales first, then rotates, then moves. At 90 degrees and scale 1 the local x axis becomes (0,
// 1), a counter-clockwise turn with y up.
Affine2 Affine2::TRS(Vector2 t, float degrees, Vector2 s) {
    float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    float cs = std::cos(rad), sn = std::sin(rad);
    return Affine2{cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

Transform* Transform::parent() const {
    return m_owner->m_parent ? &m_owner->m_parent->m_transform : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* newParent = parent ? parent->m_owner : nullptr;
    // Setting the same parent again changes nothing, not even the place among the siblings.
    if (newParent == m_owner->m_parent) return;
    // Refuse cycles: an object can't become a child of its own descendant.
    for (GameObject* p = newParent; p; p = p->m_parent)
        if (p == m_owner) return;
    // The world values must be read before relinking, because afterwards these calls would walk
    // the new parent's chain.
    Vector3 worldPos = position();
    float worldRot = rotation();
    Vector3 worldScale = lossyScale();
    m_owner->SetParentInternal(newParent, -1);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Divides out the new parent's scale: a world scale of 4 under a parent of 2 becomes 2
        // locally. Where the parent's scale is 0, the world value is stored as it is.
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        SetLocalScale({ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z});
    }
    // Needed when worldPositionStays is false: no setter ran, yet the world placement may have
    // changed.
    ++m_version;
}

int Transform::childCount() const {
    return static_cast<int>(m_owner->m_children.size());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &m_owner->m_children[static_cast<std::size_t>(index)]->m_transform;
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* o = m_owner->Find(path);
    return o ? &o->m_transform : nullptr;
}

int Transform::GetSiblingIndex() const {
    // Root objects have no parent list, so their order is looked up in the scene.
    const auto& list =
        m_owner->m_parent ? m_owner->m_parent->m_children : m_owner->GetScene().RootObjects();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == m_owner) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    // Goes straight to SetParentInternal, as SetParent returns early for an unchanged parent.
    m_owner->SetParentInternal(m_owner->m_parent, index);
}
void Transform::SetAsLastSibling() {
    m_owner->SetParentInternal(m_owner->m_parent, -1);
}
void Transform::SetAsFirstSibling() {
    m_owner->SetParentInternal(m_owner->m_parent, 0);
}

void Transform::SetLocalPosition(Vector3 p) {
    m_localPosition = p;
    ++m_version;
}
void Transform::SetLocalRotation(float degrees) {
    m_localRotation = degrees;
    ++m_version;
}
void Transform::SetLocalScale(Vector3 s) {
    m_localScale = s;
    ++m_version;
}

Affine2 Transform::LocalToWorld() const {
    Affine2 local = Affine2::TRS(m_localPosition, m_localRotation, m_localScale);
    // Recurses to the root; the parent's matrix stands on the left so that the local one acts
    // first.
    const Transform* p = parent();
    return p ? p->LocalToWorld() * local : local;
}

Vector3 Transform::position() const {
    const Transform* p = parent();
    if (!p) return m_localPosition;
    // An object's own rotation and scale do not move its origin, so the parent's matrix is enough:
    // under a parent at x 10 with scale 2, local x 3 gives 16.
    Vector2 w = p->LocalToWorld().Apply(m_localPosition);
    return {w.x, w.y, p->position().z + m_localPosition.z};
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = parent();
    if (!p) {
        SetLocalPosition(world);
        return;
    }
    Vector2 local = p->LocalToWorld().Inverse().Apply(world);
    SetLocalPosition({local.x, local.y, world.z - p->position().z});
}

float Transform::rotation() const {
    const Transform* p = parent();
    // Angles are added without wrapping, so 270 under 180 answers 450.
    return p ? p->rotation() + m_localRotation : m_localRotation;
}

void Transform::SetRotation(float degrees) {
    const Transform* p = parent();
    SetLocalRotation(p ? degrees - p->rotation() : degrees);
}

Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    if (!p) return m_localScale;
    Vector3 ps = p->lossyScale();
    // Multiplies axis by axis and ignores rotation. Under a parent scaled (2, 1), a child of scale
    // 1 turned by 90 degrees answers (2, 1), although its x axis has length 1 in LocalToWorld.
    return {ps.x * m_localScale.x, ps.y * m_localScale.y, ps.z * m_localScale.z};
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector2 w = LocalToWorld().Apply(local);
    // Local z is added unscaled, which matches how position() adds up depth.
    return {w.x, w.y, position().z + local.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector2 l = LocalToWorld().Inverse().Apply(world);
    return {l.x, l.y, world.z - position().z};
}

}  // namespace engine
