/*
 * Keeps one Box2D fixture in step with a collider's state and transforms. Enabling builds the
 * fixture on the body of the nearest live Rigidbody2D, or on a static body made here; disabling or
 * destroying removes it. The shape's placement relative to that body is held in m_frame, and a
 * stamp of the transforms behind it lets RefreshShape skip work when nothing relevant changed.
 * Setters alter a live fixture in place, except the trigger flag, which rebuilds it. Subclasses
 * supply the geometry through WriteShape.
 */
#include "engine/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Transform.h"

namespace engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
// Box2D rejects degenerate shapes; a collapsed scale keeps a sliver instead.
constexpr float kMinExtent = 1e-3f;

}  // namespace

// Covers a collider deleted while it still has a fixture; otherwise DestroyFixture returns at
// once.
Collider2D::~Collider2D() {
    DestroyFixture();
}

void Collider2D::OnEnable() {
    CreateFixture();
}
void Collider2D::OnDisable() {
    DestroyFixture();
}
void Collider2D::OnDestroy() {
    DestroyFixture();
}

// The search starts at the collider's own object, so a body there wins over one on a parent. Dead
// or retired bodies are passed over and the search goes on upwards.
Rigidbody2D* Collider2D::FindRigidbody() const {
    for (const GameObject* o = gameObject(); o; o = o->parent())
        for (auto& component : o->components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(component.get());
                rb && rb->IsAlive() && !rb->Retired())
                return rb;
    return nullptr;
}

void Collider2D::CreateFixture() {
    if (m_fixture || !gameObject()) return;
    Physics2D* physics = Physics2D::TryCurrent();
    if (!physics) return;
    Rigidbody2D* rb = FindRigidbody();
    b2Body* body = nullptr;
    if (rb) {
        rb->EnsureBody();
        body = rb->m_body;
    }
    // Also reached when a Rigidbody2D was found but has no body after EnsureBody; clearing rb
    // makes the rest treat the collider as static.
    if (!body) {
        rb = nullptr;
        Transform& t = transform();
        Vector3 p = t.position();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(p.x, p.y);
        def.angle = t.rotation() * kDegToRad;
        def.userData.pointer = static_cast<std::uintptr_t>(InstanceId());
        m_ownBody = physics->World().CreateBody(&def);
        if (!m_ownBody) {
            Log::Error("[Collider2D] body could not be created (world locked)");
            return;
        }
        // SyncOwnBody compares with these values, so an object that has not moved since creation
        // costs no SetTransform.
        m_syncedPosition = {p.x, p.y};
        m_syncedRotation = t.rotation();
        body = m_ownBody;
    }
    // ComputeFrame reads m_rigidbody to pick the body's object, so it must be set first.
    m_rigidbody = rb;
    m_frame = ComputeFrame();
    StampFrame();
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2Shape* shape = IsCircle() ? static_cast<b2Shape*>(&circle) : &polygon;
    WriteShape(*shape, m_frame);
    b2FixtureDef def;
    def.shape = shape;
    def.density = 1.0f;  // the body's mass is set, not derived; density only shapes inertia
    def.friction = m_material.friction;
    def.restitution = m_material.bounciness;
    def.isSensor = m_isTrigger;
    def.filter = physics->FilterFor(gameObject()->layer());
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    physics->Register(this);
    m_fixture = body->CreateFixture(&def);
    // Box2D gives no fixture while the world is locked; the registration, the body link and any
    // static body made above are then undone.
    if (!m_fixture) {
        physics->Unregister(this);
        m_rigidbody = nullptr;
        if (m_ownBody) physics->World().DestroyBody(m_ownBody);
        m_ownBody = nullptr;
        return;
    }
    if (rb) rb->Attach(this);
}

void Collider2D::DestroyFixture() {
    if (!m_fixture) return;
    Physics2D* physics = Physics2D::TryCurrent();
    if (!physics) {
        ForgetWorld();
        return;
    }
    b2Fixture* fixture = m_fixture;
    Rigidbody2D* rb = m_rigidbody;
    // Cleared before the Box2D calls, so code reached from them sees a collider that has no
    // fixture.
    m_fixture = nullptr;
    m_rigidbody = nullptr;
    // Box2D calls EndContact from here for touching pairs; the listener reads only ids.
    if (m_ownBody) {
        // Destroying a body destroys its fixtures as well, so the fixture gets no call of its own.
        physics->World().DestroyBody(m_ownBody);
        m_ownBody = nullptr;
    } else {
        fixture->GetBody()->DestroyFixture(fixture);
        if (rb) rb->Detach(this);
    }
    physics->Unregister(this);
}

// The rebuild searches for a body afresh, so the collider may end up on a different one than
// before.
void Collider2D::Reattach() {
    DestroyFixture();
    if (IsActiveAndEnabled()) CreateFixture();
}

void Collider2D::ForgetWorld() {
    m_fixture = nullptr;
    m_ownBody = nullptr;
    m_rigidbody = nullptr;
}

Collider2D::Frame Collider2D::ComputeFrame() const {
    Frame f;
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    f.scale = {std::fabs(s.x), std::fabs(s.y)};
    // Local transforms from the collider's object up to the body's object: exact, whatever
    // the world pose, so an unchanged hierarchy always gives an identical frame.
    const GameObject* bodyObject = m_rigidbody ? m_rigidbody->gameObject() : gameObject();
    Affine2 chain;
    float degrees = 0.0f;
    bool reached = false;
    for (const GameObject* o = gameObject(); o; o = o->parent()) {
        if (o == bodyObject) {
            reached = true;
            break;
        }
        const Transform& ot = o->transform();
        chain = Affine2::TRS(ot.localPosition(), ot.localRotation(), ot.localScale()) * chain;
        degrees += ot.localRotation();
    }
    // The body's object is not among the ancestors, as can happen after a change of parent. The
    // partial chain is dropped and the offset is placed as if the collider sat on the body's
    // object.
    if (!reached) {
        chain = Affine2{};
        degrees = 0.0f;
    }
    // A Box2D body has no scale, so the body object's scale is multiplied into the centre: a child
    // at local (2, 0) with no offset, under a body object of scale 3, gets its centre at (6, 0).
    Vector3 bs = bodyObject->transform().lossyScale();
    Affine2 bodyScale{bs.x, 0.0f, 0.0f, bs.y, 0.0f, 0.0f};
    f.center = (bodyScale * chain).Apply(m_offset);
    f.angle = degrees * kDegToRad;
    return f;
}

bool Collider2D::FrameStampHolds() const {
    if (m_frameLinks == 0) return false;
    const GameObject* bodyObject = m_rigidbody ? m_rigidbody->gameObject() : gameObject();
    bool bodyOrAbove = false;
    std::size_t i = 0;
    for (const GameObject* o = gameObject(); o; o = o->parent(), ++i) {
        if (i >= m_frameLinks) return false;
        const FrameLink& link = m_frameStamp[i];
        const Transform& t = o->transform();
        if (link.transform != &t) return false;
        bodyOrAbove = bodyOrAbove || o == bodyObject;
        // Below the body's object the whole transform version counts. From that object up only the
        // scale does, so a body that merely moves or turns does not force a new frame.
        if (bodyOrAbove ? !(link.scale == t.localScale()) : link.version != t.Version())
            return false;
    }
    // The chain must end at the stamped length, or a removed ancestor would go unnoticed.
    return i == m_frameLinks && bodyOrAbove;
}

void Collider2D::StampFrame() {
    m_frameLinks = 0;
    std::size_t i = 0;
    for (const GameObject* o = gameObject(); o; o = o->parent(), ++i) {
        // A ninth object in the chain leaves m_frameLinks at 0, so FrameStampHolds answers false
        // and the frame is computed each time.
        if (i == kFrameDepth) return;
        const Transform& t = o->transform();
        m_frameStamp[i] = FrameLink{&t, t.Version(), t.localScale()};
    }
    m_frameLinks = i;
}

void Collider2D::RefreshShape(bool force) {
    if (!m_fixture) return;
    if (!force && FrameStampHolds()) return;
    Frame frame = ComputeFrame();
    StampFrame();
    // The stamp can fail while the frame comes out equal, for instance under a new parent of the
    // same scale; the shape is then left alone.
    if (!force && frame == m_frame) return;
    m_frame = frame;
    // In place, so touching pairs carry on instead of ending and beginning again.
    WriteShape(*m_fixture->GetShape(), frame);
    b2Body* body = m_fixture->GetBody();
    body->SetTransform(body->GetPosition(), body->GetAngle());  // refits the broad phase
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    // The inertia depends on the shape, so the mass is applied again after the shape changes.
    if (m_rigidbody) m_rigidbody->ApplyMass();
}

void Collider2D::ShapeChanged() {
    RefreshShape(true);
}

// Expects a static body of its own: m_ownBody is used without a test.
void Collider2D::SyncOwnBody() {
    m_pose.Refresh(transform());
    const Vector3 p = m_pose.position();
    const float r = m_pose.rotation();
    if (p.x == m_syncedPosition.x && p.y == m_syncedPosition.y && r == m_syncedRotation) return;
    m_ownBody->SetTransform(b2Vec2(p.x, p.y), r * kDegToRad);
    m_syncedPosition = {p.x, p.y};
    m_syncedRotation = r;
}

// Box2D mixes friction and restitution when a contact is created and then keeps the result, so
// contacts that already exist need a reset to take up a new material. The fixture must exist.
void Collider2D::ResetContactMixing() {
    for (b2ContactEdge* e = m_fixture->GetBody()->GetContactList(); e; e = e->next) {
        b2Contact* c = e->contact;
        if (c->GetFixtureA() != m_fixture && c->GetFixtureB() != m_fixture) continue;
        c->ResetFriction();
        c->ResetRestitution();
    }
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    // A new fixture, so the pair ends as one kind and begins as the other.
    if (m_fixture) Reattach();
}

void Collider2D::SetOffset(Vector2 offset) {
    m_offset = offset;
    ShapeChanged();
}

void Collider2D::SetSharedMaterial(const PhysicsMaterial2D& material) {
    // Negative values become 0; Box2D takes the square root of the product of two frictions, which
    // must not be negative.
    m_material.friction = std::max(material.friction, 0.0f);
    m_material.bounciness = std::max(material.bounciness, 0.0f);
    if (!m_fixture) return;
    m_fixture->SetFriction(m_material.friction);
    m_fixture->SetRestitution(m_material.bounciness);
    ResetContactMixing();
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    return m_fixture && m_fixture->TestPoint(b2Vec2(worldPoint.x, worldPoint.y));
}

// --- Shapes ---

void CircleCollider2D::SetRadius(float radius) {
    m_radius = std::max(radius, 0.0f);
    ShapeChanged();
}

void CircleCollider2D::WriteShape(b2Shape& shape, const Frame& frame) const {
    auto& circle = static_cast<b2CircleShape&>(shape);
    circle.m_p.Set(frame.center.x, frame.center.y);
    // A circle cannot be stretched into an ellipse, so one axis decides: radius 0.5 at scale (2,
    // 3) gives 1.5.
    circle.m_radius = std::max(m_radius * std::max(frame.scale.x, frame.scale.y), kMinExtent);
}

void BoxCollider2D::SetSize(Vector2 size) {
    m_size = {std::fabs(size.x), std::fabs(size.y)};
    ShapeChanged();
}

void BoxCollider2D::WriteShape(b2Shape& shape, const Frame& frame) const {
    auto& box = static_cast<b2PolygonShape&>(shape);
    // SetAsBox takes half extents: a width of 2 at scale 3 gives 3, and a width of 0 gives the
    // minimum of 0.001.
    float hx = std::max(0.5f * m_size.x * frame.scale.x, kMinExtent);
    float hy = std::max(0.5f * m_size.y * frame.scale.y, kMinExtent);
    box.SetAsBox(hx, hy, b2Vec2(frame.center.x, frame.center.y), frame.angle);
}

}  // namespace engine
