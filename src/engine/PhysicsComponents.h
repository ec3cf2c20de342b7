#pragma once
// Template names of the physics components: "Rigidbody2D", "CircleCollider2D", "BoxCollider2D".
namespace engine {
void RegisterPhysicsComponents();
}
