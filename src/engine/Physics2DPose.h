#pragma once
// The world pose of an object as the physics world reads and writes it around each step, kept
// while no transform on the object's chain changes. Every local edit of a transform bumps its
// version, so comparing the chain's versions (no trigonometry) tells whether the pose is still
// the one computed; the values are computed exactly as Transform computes them, so reading
// them here instead gives the same numbers.
#include <array>
#include <cstdint>

#include "engine/Transform.h"

namespace engine {

class TransformPose {
public:
    // Brings the pose up to date with `t`; nearly free when nothing on its chain changed.
    void Refresh(const Transform& t);
    Vector3 position() const { return m_position; }
    float rotation() const { return m_rotation; }
    // Sets the world position's x and y (z stays) when `move`, and the world rotation when
    // `turn`, with the arithmetic of Transform::SetPosition and SetRotation.
    void Write(Transform& t, bool move, Vector2 position, bool turn, float degrees);

private:
    struct Link {
        const Transform* transform = nullptr;
        std::uint32_t version = 0;
    };
    // Deeper chains are computed every time.
    static constexpr std::size_t kDepth = 8;

    bool ChainMatches(const Transform& t) const;
    void Stamp(const Transform& t);
    void ComputeOwn(const Transform& t);

    std::array<Link, kDepth> m_chain{};  // the object first, then its ancestors
    std::size_t m_links = 0;             // 0: nothing kept
    bool m_hasParent = false;
    Affine2 m_parent;         // the parent's LocalToWorld
    Affine2 m_parentInverse;  // and its inverse
    float m_parentZ = 0;
    float m_parentRotation = 0;
    Vector3 m_position;
    float m_rotation = 0;
};

}  // namespace engine
