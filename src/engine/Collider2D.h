#pragma once
// Shapes that touch: a collider owns one Box2D fixture on the body of the Rigidbody2D on its
// object or nearest ancestor; with none, it owns a static body of its own. Shapes scale with the
// object's lossy scale. The fixture exists while the collider is active and enabled.
#include <array>
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Physics2DPose.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace engine {

class Physics2D;
class Rigidbody2D;

// Mixing between two colliders: friction sqrt(a * b), bounciness max(a, b).
struct PhysicsMaterial2D {
    float friction = 0.4f;
    float bounciness = 0.0f;
};

class Collider2D : public Component {
public:
    ~Collider2D() override;

    // A trigger reports overlaps (OnTrigger*2D) and pushes nothing.
    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger);
    // Centre of the shape in the object's local space (scaled with it).
    Vector2 offset() const { return m_offset; }
    void SetOffset(Vector2 offset);
    const PhysicsMaterial2D& sharedMaterial() const { return m_material; }
    void SetSharedMaterial(const PhysicsMaterial2D& material);
    float friction() const { return m_material.friction; }
    float bounciness() const { return m_material.bounciness; }

    // The body carrying this collider; null when it has a static body of its own or none yet.
    Rigidbody2D* attachedRigidbody() const { return m_rigidbody; }
    // Whether a world point lies inside the shape (false without a fixture).
    bool OverlapPoint(Vector2 worldPoint) const;

    // The Box2D fixture; null while inactive or disabled. Engine-internal.
    b2Fixture* Fixture() const { return m_fixture; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Placement of the shape in its body's frame: centre and angle (radians) of the offset
    // point, and the object's absolute lossy scale.
    struct Frame {
        Vector2 center;
        float angle = 0;
        Vector2 scale{1, 1};
        bool operator==(const Frame&) const = default;
    };
    // Writes the shape for the frame into a fresh shape (create) or the fixture's own (update).
    virtual bool IsCircle() const = 0;
    virtual void WriteShape(b2Shape& shape, const Frame& frame) const = 0;
    // The shape's own parameters changed: rebuild in place.
    void ShapeChanged();

private:
    friend class Physics2D;
    friend class Rigidbody2D;

    Rigidbody2D* FindRigidbody() const;
    void CreateFixture();
    void DestroyFixture();
    void Reattach();
    void ForgetWorld();
    Frame ComputeFrame() const;
    // Whether the transforms ComputeFrame reads are as they were at the last StampFrame: local
    // values below the body's object, and scales from it up. Keeps the per-step check free of
    // trigonometry for colliders that did not change.
    bool FrameStampHolds() const;
    void StampFrame();
    // Called before each step: follows scale and child-offset changes.
    void RefreshShape(bool force);
    void SyncOwnBody();
    void ResetContactMixing();

    bool m_isTrigger = false;
    Vector2 m_offset;
    PhysicsMaterial2D m_material;

    b2Fixture* m_fixture = nullptr;
    b2Body* m_ownBody = nullptr;  // static body when no Rigidbody2D carries this
    Rigidbody2D* m_rigidbody = nullptr;
    Frame m_frame;
    struct FrameLink {
        const Transform* transform = nullptr;
        std::uint32_t version = 0;  // below the body's object
        Vector3 scale;              // the body's object and above
    };
    static constexpr std::size_t kFrameDepth = 8;  // deeper chains are computed every step
    std::array<FrameLink, kFrameDepth> m_frameStamp{};
    std::size_t m_frameLinks = 0;  // 0: nothing kept
    TransformPose m_pose;          // own body: the object's world pose
    Vector2 m_syncedPosition;      // own body: transform pose last read
    float m_syncedRotation = 0;
};

class CircleCollider2D : public Collider2D {
public:
    // Metres, before scale (scaled by the larger of |scale.x|, |scale.y|). Default 0.5.
    float radius() const { return m_radius; }
    void SetRadius(float radius);

protected:
    bool IsCircle() const override { return true; }
    void WriteShape(b2Shape& shape, const Frame& frame) const override;

private:
    float m_radius = 0.5f;
};

class BoxCollider2D : public Collider2D {
public:
    // Full width and height in metres, before scale. Default 1 x 1.
    Vector2 size() const { return m_size; }
    void SetSize(Vector2 size);

protected:
    bool IsCircle() const override { return false; }
    void WriteShape(b2Shape& shape, const Frame& frame) const override;

private:
    Vector2 m_size{1.0f, 1.0f};
};

}  // namespace engine
