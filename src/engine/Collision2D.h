#pragma once
// What a component learns about a solid contact when it begins (OnCollisionEnter2D).
#include <array>

#include "engine/Math.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

struct ContactPoint2D {
    Vector2 point;         // world position, metres
    Vector2 normal;        // unit, pointing from the other collider towards the receiver's own
    float separation = 0;  // negative when the shapes overlap, metres
};

// Seen from the receiving side. Pointers are valid for the duration of the callback only.
struct Collision2D {
    Collider2D* collider = nullptr;         // the other collider
    Collider2D* otherCollider = nullptr;    // the receiver's own collider
    GameObject* gameObject = nullptr;       // the other collider's object
    Transform* transform = nullptr;         // the other collider's transform
    Rigidbody2D* rigidbody = nullptr;       // the other collider's body, null for a static one
    Rigidbody2D* otherRigidbody = nullptr;  // the receiver's own body, null for a static one
    Vector2 relativeVelocity;               // other body's velocity minus own, at the first touch
    int contactCount = 0;
    std::array<ContactPoint2D, 2> contacts{};

    const ContactPoint2D& GetContact(int index) const {
        return contacts[static_cast<std::size_t>(index < 0 ? 0 : (index > 1 ? 1 : index))];
    }
};

}  // namespace engine
