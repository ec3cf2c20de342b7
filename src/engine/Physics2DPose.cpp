/*
 * Keeps an object's world pose ready by caching its parent's values together with the version of
 * each transform on the chain. Refresh returns at once while that stamped chain still matches;
 * otherwise it recomputes the parent's part, then the object's own, and stamps again. Write
 * refreshes first, because it needs the parent's inverse to turn a world target into local values.
 */
#include "engine/Physics2DPose.h"

namespace engine {

bool TransformPose::ChainMatches(const Transform& t) const {
    std::size_t i = 0;
    for (const Transform* x = &t; x; x = x->parent(), ++i)
        if (i >= m_links || m_chain[i].transform != x || m_chain[i].version != x->Version())
            return false;
    // Matching links are not enough: a chain now shorter than the stamped one must fail too.
    return i == m_links;
}

void TransformPose::Stamp(const Transform& t) {
    std::size_t i = 0;
    for (const Transform* x = &t; x; x = x->parent(), ++i) {
        // A ninth transform means the chain doesn't fit, and zero links force the next Refresh to
        // compute.
        if (i == kDepth) {
            m_links = 0;
            return;
        }
        m_chain[i] = Link{x, x->Version()};
    }
    m_links = i;
}

// As Transform::position() and rotation(), from the parent's values.
void TransformPose::ComputeOwn(const Transform& t) {
    const Vector3 local = t.localPosition();
    if (!m_hasParent) {
        m_position = local;
        m_rotation = t.localRotation();
        return;
    }
    const Vector2 w = m_parent.Apply(local);
    m_position = {w.x, w.y, m_parentZ + local.z};
    m_rotation = m_parentRotation + t.localRotation();
}

void TransformPose::Refresh(const Transform& t) {
    if (m_links > 0 && ChainMatches(t)) return;
    const Transform* p = t.parent();
    m_hasParent = p != nullptr;
    if (p) {
        m_parent = p->LocalToWorld();
        m_parentInverse = m_parent.Inverse();
        m_parentZ = p->position().z;
        m_parentRotation = p->rotation();
    }
    ComputeOwn(t);
    Stamp(t);
}

void TransformPose::Write(Transform& t, bool move, Vector2 position, bool turn, float degrees) {
    Refresh(t);
    if (move) {
        if (m_hasParent) {
            const Vector2 local = m_parentInverse.Apply(position);
            t.SetLocalPosition({local.x, local.y, m_position.z - m_parentZ});
        } else {
            t.SetLocalPosition({position.x, position.y, m_position.z});
        }
    }
    if (turn) t.SetLocalRotation(m_hasParent ? degrees - m_parentRotation : degrees);
    // Only the object's own values changed, and by this hand: the parent's still hold.
    ComputeOwn(t);
    // Takes over the version the setters above bumped, so the next Refresh doesn't recompute the
    // parent's part.
    if (m_links > 0) m_chain[0].version = t.Version();
}

}  // namespace engine
