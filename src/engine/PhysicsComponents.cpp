/*
 * Teaches the component registry to build a rigidbody and two collider shapes from JSON
 * properties. Each factory fills local variables that start at the defaults, checks them, adds the
 * component to the object and passes the values on through its setters. A null result tells the
 * caller that the properties were refused, with the reason left to the reader's Finish.
 */
#include "engine/PhysicsComponents.h"

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/render/PropertyReader.h"

namespace engine {

namespace {

// Properties every collider shares; applied before the shape so the fixture is made once.
void ReadCollider(PropertyReader& r, Collider2D& c) {
    // Starts from the collider's current values and hands them to the reader as the values to
    // overwrite.
    bool trigger = c.isTrigger();
    r.Bool("isTrigger", trigger);
    Vector2 offset = c.offset();
    r.Vec2("offset", offset);
    PhysicsMaterial2D material = c.sharedMaterial();
    r.Float("friction", material.friction);
    r.Float("bounciness", material.bounciness);
    // After a read error the trigger, offset and material stay as they were; the factory's closing
    // Finish settles the result.
    if (!r.ok()) return;
    c.SetIsTrigger(trigger);
    c.SetOffset(offset);
    c.SetSharedMaterial(material);
}

}  // namespace

void RegisterPhysicsComponents() {
    ComponentRegistry::Register(
        "Rigidbody2D",
        [](GameObject& o, const nlohmann::json& p, std::string* error) -> Component* {
            PropertyReader r(p, "Rigidbody2D");
            RigidbodyType2D type = RigidbodyType2D::Dynamic;
            r.Enum("bodyType", type,
                   {{"Dynamic", RigidbodyType2D::Dynamic},
                    {"Kinematic", RigidbodyType2D::Kinematic},
                    {"Static", RigidbodyType2D::Static}});
            float gravityScale = 1.0f, mass = 1.0f, drag = 0.0f, angularDrag = 0.05f;
            bool simulated = true, freezeRotation = false, freezeX = false, freezeY = false;
            bool continuous = false;
            r.Float("gravityScale", gravityScale);
            r.Float("mass", mass);
            r.Float("drag", drag);
            r.Float("angularDrag", angularDrag);
            r.Bool("simulated", simulated);
            r.Bool("freezeRotation", freezeRotation);
            r.Bool("freezePositionX", freezeX);
            r.Bool("freezePositionY", freezeY);
            r.Bool("continuous", continuous);
            // Finish runs before AddComponent, so refused properties leave no Rigidbody2D on the
            // object.
            if (!r.Finish(error)) return nullptr;
            auto* body = o.AddComponent<Rigidbody2D>();
            // These setters store the value and also pass it to the Box2D body if there is one, so
            // it doesn't matter whether AddComponent has already created the body.
            body->SetBodyType(type);
            body->SetGravityScale(gravityScale);
            body->SetMass(mass);
            body->SetDrag(drag);
            body->SetAngularDrag(angularDrag);
            body->SetSimulated(simulated);
            // The flags are gathered first and set in one call, since SetConstraints replaces the
            // whole set: three separate calls would keep just the last flag.
            int constraints = 0;
            if (freezeX) constraints |= static_cast<int>(RigidbodyConstraints2D::FreezePositionX);
            if (freezeY) constraints |= static_cast<int>(RigidbodyConstraints2D::FreezePositionY);
            if (freezeRotation)
                constraints |= static_cast<int>(RigidbodyConstraints2D::FreezeRotation);
            body->SetConstraints(static_cast<RigidbodyConstraints2D>(constraints));
            body->SetCollisionDetectionMode(continuous ? CollisionDetectionMode2D::Continuous
                                                       : CollisionDetectionMode2D::Discrete);
            return body;
        });
    ComponentRegistry::Register(
        "CircleCollider2D",
        [](GameObject& o, const nlohmann::json& p, std::string* error) -> Component* {
            PropertyReader r(p, "CircleCollider2D");
            float radius = 0.5f;
            r.Float("radius", radius);
            // Checked before AddComponent, so a bad radius adds no collider. Zero passes; -0.5 is
            // refused.
            if (!r.ok() || radius < 0) {
                // The range message is for a radius that was read properly; after a read error the
                // reader already has its reason.
                if (r.ok()) r.Fail("\"radius\" must not be negative");
                r.Finish(error);
                return nullptr;
            }
            auto* c = o.AddComponent<CircleCollider2D>();
            ReadCollider(r, *c);
            c->SetRadius(radius);
            // Finish has to wait until here because ReadCollider takes further properties from the
            // same reader.
            return r.Finish(error) ? c : nullptr;
        });
    ComponentRegistry::Register(
        "BoxCollider2D",
        [](GameObject& o, const nlohmann::json& p, std::string* error) -> Component* {
            PropertyReader r(p, "BoxCollider2D");
            Vector2 size{1, 1};
            r.Vec2("size", size);
            // One negative side is enough to refuse the box: {2, -1} fails, while {2, 0} passes.
            if (!r.ok() || size.x < 0 || size.y < 0) {
                if (r.ok()) r.Fail("\"size\" must not be negative");
                r.Finish(error);
                return nullptr;
            }
            auto* c = o.AddComponent<BoxCollider2D>();
            ReadCollider(r, *c);
            c->SetSize(size);
            return r.Finish(error) ? c : nullptr;
        });
}

}  // namespace engine
