/*
 * Ties a component to one Box2D body and keeps the body's pose and the object's transform in
 * agreement. Around the world's advance, BeforeStep takes in transform edits and turns requested
 * moves into velocities, and AfterStep restores what was borrowed for them and writes the new pose
 * back. Two remembered poses make this work: the synced one is what the transform last read, the
 * body one what Box2D last held, so a change on either side can be told apart. Settings are also
 * kept in fields, so they can be changed before a body exists and outlive it.
 */
#include "engine/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <numbers>

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/Transform.h"

namespace engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
// Box2D replaces a dynamic body's zero mass with 1 kg, so SetMass stops at this small value
// instead.
constexpr float kMinMass = 1e-4f;

b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

Vector2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

}  // namespace

Rigidbody2D::~Rigidbody2D() {
    // Normally done in OnDestroy; a component never awoken can still have been given a body
    // by a collider below it.
    m_retired = true;
    DestroyBody();
}

// Colliders below may already have fixtures on another body by now, so once this body exists they
// are moved over to it.
void Rigidbody2D::Awake() {
    EnsureBody();
    AdoptColliders();
}

void Rigidbody2D::OnEnable() {
    // Tries again in case there was no physics world at Awake; with a body in place it returns at
    // once.
    EnsureBody();
    UpdateEnabled();
}

void Rigidbody2D::OnDisable() {
    UpdateEnabled();
}

void Rigidbody2D::OnDestroy() {
    // From here on EnsureBody refuses, so nothing that runs during DestroyBody can give this
    // component a new body.
    m_retired = true;
    DestroyBody();
}

void Rigidbody2D::EnsureBody() {
    if (m_body || m_retired || !gameObject()) return;
    Physics2D* physics = Physics2D::TryCurrent();
    if (!physics) return;
    Transform& t = transform();
    Vector3 position = t.position();
    float rotation = t.rotation();
    b2BodyDef def;
    def.type = ToB2(m_type);
    def.position.Set(position.x, position.y);
    def.angle = rotation * kDegToRad;
    // Velocities set before the body existed, or saved by DestroyBody, take effect here. The
    // angular one is kept in degrees per second, while Box2D wants radians.
    def.linearVelocity.Set(m_velocity.x, m_velocity.y);
    def.angularVelocity = freezeRotation() ? 0.0f : m_angularVelocity * kDegToRad;
    def.linearDamping = m_drag;
    def.angularDamping = m_angularDrag;
    def.gravityScale = m_gravityScale;
    def.fixedRotation = freezeRotation();
    def.bullet = m_detection == CollisionDetectionMode2D::Continuous;
    def.enabled = false;  // switched on by OnEnable once the component is live
    def.userData.pointer = static_cast<std::uintptr_t>(InstanceId());
    m_body = physics->World().CreateBody(&def);
    if (!m_body) {
        Log::Error("[Rigidbody2D] body could not be created (world locked)");
        return;
    }
    // Both remembered poses start at the creation pose, so the first sync and the first write-back
    // find no difference unless something really moved.
    m_syncedPosition = {position.x, position.y};
    m_syncedRotation = rotation;
    m_bodyPosition = m_syncedPosition;
    m_bodyAngle = def.angle;
    physics->Register(this);
    ApplyMass();
}

void Rigidbody2D::DestroyBody() {
    if (!m_body) return;
    Physics2D* physics = Physics2D::TryCurrent();
    if (!physics) {
        ForgetWorld();
        return;
    }
    // The list is emptied before the loop, so a Detach during it finds nothing: it can't disturb
    // the iteration or recompute the mass of a body about to go.
    std::vector<Collider2D*> carried;
    carried.swap(m_colliders);
    for (Collider2D* c : carried) c->DestroyFixture();
    physics->Unregister(this);
    // Must be read before the body is destroyed; velocity() and angularVelocity() answer from
    // these fields afterwards.
    m_velocity = FromB2(m_body->GetLinearVelocity());
    m_angularVelocity = m_body->GetAngularVelocity() * kRadToDeg;
    physics->World().DestroyBody(m_body);
    m_body = nullptr;
    // Colliders that stay live move to the next body up, or a static one of their own.
    for (Collider2D* c : carried)
        if (c->IsActiveAndEnabled()) c->CreateFixture();
}

// Used when the world is gone and its bodies with it: pointers are dropped without touching Box2D,
// and the velocity fields keep the values last stored in them.
void Rigidbody2D::ForgetWorld() {
    m_body = nullptr;
    m_colliders.clear();
}

// The one place that switches the body on or off. It needs both an active, enabled component and
// m_simulated, and it keeps the world's stepping list in line with the body's state.
void Rigidbody2D::UpdateEnabled() {
    if (!m_body) return;
    bool on = IsActiveAndEnabled() && m_simulated;
    if (m_body->IsEnabled() == on) return;
    // Enter the broad phase where the object is now, not where it was switched off.
    if (on) SyncFromTransform();
    m_body->SetEnabled(on);
    if (Physics2D* physics = Physics2D::TryCurrent()) physics->SetStepping(this, on);
}

void Rigidbody2D::ApplyMass() {
    if (!m_body || m_retired || m_body->GetType() != b2_dynamicBody) return;
    // Fixtures have density 1: Box2D's mass data is then the area, with the right centre and
    // inertia shape; scale it to the set mass.
    m_body->ResetMassData();
    float area = 0.0f;
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData md;
        f->GetMassData(&md);
        area += md.mass;
    }
    b2MassData data;
    // Box2D gives the inertia about the body's origin and takes it back in the same form, so one
    // factor is enough: with two 1 x 1 boxes the area is 2, and a set mass of 5 scales the inertia
    // by 2.5.
    m_body->GetMassData(&data);
    if (area > 0.0f) {
        data.I *= m_mass / area;
    } else {
        // With no fixture area there is no shape to derive inertia from; the mass sits at the
        // origin and forces can't spin the body.
        data.center.SetZero();
        data.I = 0.0f;
    }
    data.mass = m_mass;
    m_body->SetMassData(&data);
}

// Moves over the colliders at or below this object that have a fixture on another body but whose
// FindRigidbody now yields this one. Those without a fixture are passed over.
void Rigidbody2D::AdoptColliders() {
    if (!m_body || !gameObject()) return;
    for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>())
        if (c->m_fixture && c->m_rigidbody != this && c->FindRigidbody() == this) c->Reattach();
}

// A new shape changes the total area and the centre, so the mass data is worked out again; Detach
// does the same for a shape that leaves.
void Rigidbody2D::Attach(Collider2D* collider) {
    m_colliders.push_back(collider);
    ApplyMass();
}

void Rigidbody2D::Detach(Collider2D* collider) {
    auto it = std::find(m_colliders.begin(), m_colliders.end(), collider);
    if (it == m_colliders.end()) return;
    m_colliders.erase(it);
    ApplyMass();
}

void Rigidbody2D::SyncFromTransform() {
    if (!m_body) return;
    m_pose.Refresh(transform());
    const Vector3 p = m_pose.position();
    const float r = m_pose.rotation();
    // Exact comparison works because WriteToTransform stores what the transform reads back, so an
    // untouched transform gives the very same numbers.
    if (p.x == m_syncedPosition.x && p.y == m_syncedPosition.y && r == m_syncedRotation) return;
    float angle = r * kDegToRad;
    m_body->SetTransform(b2Vec2(p.x, p.y), angle);
    // SetTransform leaves a sleeping body asleep, and it would then hang at its new place without
    // falling.
    if (m_body->GetType() != b2_staticBody) m_body->SetAwake(true);
    m_syncedPosition = {p.x, p.y};
    m_syncedRotation = r;
    // Recording the teleport as the body's pose keeps WriteToTransform from taking it for movement
    // by the simulation.
    m_bodyPosition = m_syncedPosition;
    m_bodyAngle = angle;
}

void Rigidbody2D::BeforeStep(float step) {
    if (!m_body || !m_body->IsEnabled()) return;
    SyncFromTransform();
    // The solver doesn't move static bodies by velocity, so a requested move becomes a teleport
    // here.
    if (m_type == RigidbodyType2D::Static) {
        if (m_hasMove) SetPosition(m_moveTarget);
        if (m_hasMoveRotation) SetRotation(m_moveRotationTarget);
        m_hasMove = m_hasMoveRotation = false;
        return;
    }
    const b2Vec2 before = m_body->GetLinearVelocity();
    b2Vec2 v = before;
    if (m_hasMove) {
        m_savedVelocity = FromB2(before);
        b2Vec2 delta = b2Vec2(m_moveTarget.x, m_moveTarget.y) - m_body->GetPosition();
        // The velocity that covers the distance in one step: 0.1 m with a step of 0.02 s gives 5
        // m/s. The body's own velocity is saved above and comes back in AfterStep.
        v = (1.0f / step) * delta;
        // Gravity would add h^2 g and miss the target.
        if (m_type == RigidbodyType2D::Dynamic) {
            m_body->SetGravityScale(0.0f);
            m_gravitySuspended = true;
        }
    }
    // Comes after the move, so a frozen axis wins over MovePosition: with X frozen, a target up
    // and to the right moves the body up only.
    if (HasConstraint(m_constraints, RigidbodyConstraints2D::FreezePositionX)) v.x = 0.0f;
    if (HasConstraint(m_constraints, RigidbodyConstraints2D::FreezePositionY)) v.y = 0.0f;
    if (v != before) m_body->SetLinearVelocity(v);
    if (m_hasMoveRotation && !freezeRotation()) {
        m_savedAngularVelocity = m_body->GetAngularVelocity();
        m_body->SetAngularVelocity((m_moveRotationTarget * kDegToRad - m_body->GetAngle()) / step);
        m_angularSuspended = true;
    }
    // The request can be cleared already because m_angularSuspended tells AfterStep to restore the
    // spin; m_hasMove must stay set until then.
    m_hasMoveRotation = false;
    // Taken after the sync, so a frozen body moved by game code is held at its new place, not its
    // old one.
    m_frozenPosition = FromB2(m_body->GetPosition());
}

void Rigidbody2D::AfterStep() {
    if (!m_body || !m_body->IsEnabled() || m_type == RigidbodyType2D::Static) return;
    if (m_hasMove) {
        // Brings back the velocity from before the move; otherwise the body would coast on at the
        // speed used to reach the target.
        m_body->SetLinearVelocity(b2Vec2(m_savedVelocity.x, m_savedVelocity.y));
        m_hasMove = false;
        // Nothing stops a kinematic body, but Box2D caps a step's travel (2 m) and rounds:
        // land it exactly.
        const b2Vec2 target(m_moveTarget.x, m_moveTarget.y);
        if (m_type == RigidbodyType2D::Kinematic && m_body->GetPosition() != target)
            m_body->SetTransform(target, m_body->GetAngle());
    }
    if (m_gravitySuspended) {
        m_body->SetGravityScale(m_gravityScale);
        m_gravitySuspended = false;
    }
    if (m_angularSuspended) {
        m_body->SetAngularVelocity(m_savedAngularVelocity);
        m_angularSuspended = false;
    }
    // Box2D has no position lock: contacts may still have pushed the body along a frozen axis.
    const bool freezeX = HasConstraint(m_constraints, RigidbodyConstraints2D::FreezePositionX);
    const bool freezeY = HasConstraint(m_constraints, RigidbodyConstraints2D::FreezePositionY);
    if (freezeX || freezeY) {
        b2Vec2 v = m_body->GetLinearVelocity();
        b2Vec2 p = m_body->GetPosition();
        const b2Vec2 v0 = v, p0 = p;
        if (freezeX) {
            v.x = 0.0f;
            p.x = m_frozenPosition.x;
        }
        if (freezeY) {
            v.y = 0.0f;
            p.y = m_frozenPosition.y;
        }
        // Each value is written back just when freezing changed it, which spares an undisturbed
        // body a needless SetTransform.
        if (v != v0) m_body->SetLinearVelocity(v);
        if (p != p0) m_body->SetTransform(p, m_body->GetAngle());
    }
    WriteToTransform();
}

void Rigidbody2D::WriteToTransform() {
    const b2Vec2& p = m_body->GetPosition();
    const float angle = m_body->GetAngle();
    // Compared with the body's own last pose, not the transform's, since conversion through a
    // parent or to degrees can round and would look like movement.
    const bool moved = p.x != m_bodyPosition.x || p.y != m_bodyPosition.y;
    const bool turned = angle != m_bodyAngle;
    if (!moved && !turned) return;
    // Passing the two flags separately leaves the rotation of a body that merely slid free of
    // rounding, and likewise the position of one that merely turned.
    m_pose.Write(transform(), moved, {p.x, p.y}, turned, angle * kRadToDeg);
    // Remember what the transform reads back, so only game code's edits count as moves.
    const Vector3 back = m_pose.position();
    m_syncedPosition = {back.x, back.y};
    m_syncedRotation = m_pose.rotation();
    m_bodyPosition = {p.x, p.y};
    m_bodyAngle = angle;
}

// --- Properties ---

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (m_type == type) return;
    m_type = type;
    if (!m_body) return;
    // Drops a pending MovePosition and any suspension, and the next line puts the set gravity
    // scale back, so AfterStep has no linear state from the old type to restore.
    m_gravitySuspended = m_angularSuspended = m_hasMove = false;
    m_body->SetGravityScale(m_gravityScale);
    m_body->SetType(ToB2(type));
    // SetType makes Box2D recompute the mass from the fixtures, so the set mass has to be applied
    // again.
    ApplyMass();
}

Vector2 Rigidbody2D::velocity() const {
    return m_body ? FromB2(m_body->GetLinearVelocity()) : m_velocity;
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    // The simulation doesn't update this field; it answers for the velocity while there is no body
    // and seeds the next one.
    m_velocity = velocity;
    if (m_body) m_body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::angularVelocity() const {
    return m_body ? m_body->GetAngularVelocity() * kRadToDeg : m_angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    // Box2D's fixed rotation only zeroes the inertia; a spin set by hand would still turn it.
    m_angularVelocity = freezeRotation() ? 0.0f : degreesPerSecond;
    if (m_body) m_body->SetAngularVelocity(m_angularVelocity * kDegToRad);
}

void Rigidbody2D::SetGravityScale(float scale) {
    m_gravityScale = scale;
    if (!m_body || m_gravitySuspended) return;
    m_body->SetGravityScale(scale);
    if (m_body->GetType() == b2_dynamicBody) m_body->SetAwake(true);
}

void Rigidbody2D::SetMass(float kilograms) {
    m_mass = std::max(kilograms, kMinMass);
    ApplyMass();
}

void Rigidbody2D::SetDrag(float drag) {
    // Negative damping would speed the body up, so it is raised to 0.
    m_drag = std::max(drag, 0.0f);
    if (m_body) m_body->SetLinearDamping(m_drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    m_angularDrag = std::max(drag, 0.0f);
    if (m_body) m_body->SetAngularDamping(m_angularDrag);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (m_simulated == simulated) return;
    m_simulated = simulated;
    UpdateEnabled();
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
    m_constraints = constraints;
    if (!m_body) return;
    if (m_body->IsFixedRotation() != freezeRotation()) {
        m_body->SetFixedRotation(freezeRotation());  // resets the mass data
        ApplyMass();
    }
    // Clears the speed along frozen axes at once, so velocity() reads 0 there without waiting for
    // a step.
    b2Vec2 v = m_body->GetLinearVelocity();
    if (HasConstraint(constraints, RigidbodyConstraints2D::FreezePositionX)) v.x = 0.0f;
    if (HasConstraint(constraints, RigidbodyConstraints2D::FreezePositionY)) v.y = 0.0f;
    m_body->SetLinearVelocity(v);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    // Changes the rotation bit alone: with X and rotation frozen, passing false leaves X frozen.
    int bits =
        static_cast<int>(m_constraints) & ~static_cast<int>(RigidbodyConstraints2D::FreezeRotation);
    if (freeze) bits |= static_cast<int>(RigidbodyConstraints2D::FreezeRotation);
    SetConstraints(static_cast<RigidbodyConstraints2D>(bits));
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    m_detection = mode;
    if (m_body) m_body->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

Vector2 Rigidbody2D::position() const {
    // Answers from the body, so an edit made directly on the transform shows here after the next
    // sync.
    if (m_body) return FromB2(m_body->GetPosition());
    return gameObject() ? Vector2(transform().position()) : Vector2{};
}

float Rigidbody2D::rotation() const {
    if (m_body) return m_body->GetAngle() * kRadToDeg;
    return gameObject() ? transform().rotation() : 0.0f;
}

void Rigidbody2D::SetPosition(Vector2 position) {
    if (!gameObject()) return;
    Transform& t = transform();
    // Goes through the transform, keeping its z, and lets the sync teleport the body, so both
    // sides and the remembered poses agree at once.
    t.SetPosition(Vector3{position.x, position.y, t.position().z});
    SyncFromTransform();
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!gameObject()) return;
    transform().SetRotation(degrees);
    SyncFromTransform();
}

void Rigidbody2D::MovePosition(Vector2 position) {
    if (!m_body) {
        SetPosition(position);
        return;
    }
    // Just records the target for BeforeStep; a later call before the step replaces it. Without a
    // body the move happens immediately instead.
    m_hasMove = true;
    m_moveTarget = position;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!m_body) {
        SetRotation(degrees);
        return;
    }
    m_hasMoveRotation = true;
    m_moveRotationTarget = degrees;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!m_body || m_type != RigidbodyType2D::Dynamic) return;
    // An impulse changes the velocity at once: 6 N s on 2 kg adds 3 m/s. A force acts over the
    // coming step: 6 N on 2 kg for 0.02 s adds 0.06 m/s.
    if (mode == ForceMode2D::Impulse)
        m_body->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
    else
        m_body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Rigidbody2D::Sleep() {
    // Box2D also zeroes the velocities and pending forces of a body put to sleep, so waking it
    // doesn't resume the motion.
    if (m_body) m_body->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (m_body) m_body->SetAwake(true);
}

bool Rigidbody2D::IsSleeping() const {
    // A missing or switched-off body counts as not sleeping.
    return m_body && m_body->IsEnabled() && !m_body->IsAwake();
}

}  // namespace engine
