#pragma once
// Placeholder until the Box2D world lands: no bodies, no contacts.
namespace engine {
class Engine;
class Physics2D {
public:
    explicit Physics2D(Engine&) {}
    void Step(float) {}
    void DeliverContacts() {}
};
}  // namespace engine
