#pragma once
// A body moved by the physics world. Its colliders are the Collider2D components on its own
// object and on descendants that have no nearer Rigidbody2D.
//
// Units: metres, seconds, kilograms; rotations and angular velocities in degrees (the transform's
// unit), counter-clockwise positive.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Physics2DPose.h"

class b2Body;

namespace engine {

class Collider2D;
class Physics2D;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };
enum class CollisionDetectionMode2D { Discrete = 0, Continuous = 1 };

enum class RigidbodyConstraints2D : int {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody2D : public Component {
public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return m_type; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return m_type == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool kinematic) {
        SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
    }

    // Metres per second. Writing it wakes the body.
    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    // Degrees per second.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    float gravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale);
    // Kilograms; set as given, never derived from the colliders' area. Default 1.
    float mass() const { return m_mass; }
    void SetMass(float kilograms);
    // Linear and angular damping, per second.
    float drag() const { return m_drag; }
    void SetDrag(float drag);
    float angularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag);

    // Off: the body neither moves nor touches anything; its colliders stay attached.
    bool simulated() const { return m_simulated; }
    void SetSimulated(bool simulated);

    RigidbodyConstraints2D constraints() const { return m_constraints; }
    void SetConstraints(RigidbodyConstraints2D constraints);
    bool freezeRotation() const {
        return HasConstraint(m_constraints, RigidbodyConstraints2D::FreezeRotation);
    }
    void SetFreezeRotation(bool freeze);

    // Continuous also sweeps against other moving bodies (static ones are always swept).
    CollisionDetectionMode2D collisionDetectionMode() const { return m_detection; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);

    // World pose of the body; without a body, the transform's.
    Vector2 position() const;
    float rotation() const;
    // Teleports at once, the transform with it.
    void SetPosition(Vector2 position);
    void SetRotation(float degrees);
    // Moves during the next physics step, by velocity, so contacts along the way are seen.
    // A kinematic body lands exactly on the target; a dynamic one can be stopped by contacts
    // and travels at most 2 m per step.
    void MovePosition(Vector2 position);
    void MoveRotation(float degrees);

    // Force: newtons, acting over the next physics step only (dv = F / m * step).
    // Impulse: newton-seconds, at once (dv = I / m). Dynamic bodies only.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }

    // The Box2D body; null until awoken and after destruction. Engine-internal.
    b2Body* Body() const { return m_body; }
    const std::vector<Collider2D*>& AttachedColliders() const { return m_colliders; }

    // The body is made on Awake, switched off on OnDisable and back on on OnEnable, and
    // destroyed on OnDestroy; colliders it carried move to the next body up, or their own.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Collider2D;
    friend class Physics2D;

    void EnsureBody();
    void DestroyBody();
    void UpdateEnabled();
    void ApplyMass();
    void AdoptColliders();
    void Attach(Collider2D* collider);
    void Detach(Collider2D* collider);
    void ForgetWorld();  // the world is going away: drop every Box2D pointer
    bool Retired() const { return m_retired; }

    // Transform <-> body, around each step.
    void SyncFromTransform();
    void BeforeStep(float step);
    void AfterStep();
    void WriteToTransform();

    b2Body* m_body = nullptr;
    std::vector<Collider2D*> m_colliders;
    RigidbodyType2D m_type = RigidbodyType2D::Dynamic;
    Vector2 m_velocity;           // kept while there is no body
    float m_angularVelocity = 0;  // degrees per second, kept while there is no body
    float m_gravityScale = 1.0f;
    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_simulated = true;
    bool m_retired = false;
    RigidbodyConstraints2D m_constraints = RigidbodyConstraints2D::None;
    CollisionDetectionMode2D m_detection = CollisionDetectionMode2D::Discrete;

    // The object's world pose, kept between steps while its transforms stay as they were.
    TransformPose m_pose;
    // The transform pose physics last wrote or read; a difference means game code moved it.
    Vector2 m_syncedPosition;
    float m_syncedRotation = 0;
    // The body pose at that moment, so an unmoved body writes nothing.
    Vector2 m_bodyPosition;
    float m_bodyAngle = 0;

    bool m_hasMove = false;
    Vector2 m_moveTarget;
    bool m_hasMoveRotation = false;
    float m_moveRotationTarget = 0;
    // State held across one step.
    Vector2 m_savedVelocity;
    float m_savedAngularVelocity = 0;
    bool m_gravitySuspended = false;
    bool m_angularSuspended = false;
    Vector2 m_frozenPosition;
};

}  // namespace engine
