#pragma once
// The 2D physics world over Box2D, and the delivery of its contacts to components.
//
// Each fixed step the engine calls Step, then DeliverContacts:
//   Step: bodies whose transform game code moved are teleported, shapes follow scale changes,
//         position freezes and MovePosition are applied, the world advances, then dynamic and
//         kinematic bodies write their pose back to their transforms;
//   DeliverContacts: OnTriggerEnter2D / Stay2D / Exit2D and OnCollisionEnter2D go to every
//         component of both objects, ordered by the colliders' instance ids.
// Box2D's listener only records; nothing changes the world inside its step, so a callback may
// activate, destroy, move or reconfigure anything.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Collision2D.h"
#include "engine/Math.h"
#include "engine/Object.h"

class b2World;
struct b2Filter;

namespace engine {

class Collider2D;
class Component;
class Engine;
class GameObject;
class Rigidbody2D;

class Physics2D {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    explicit Physics2D(Engine& engine);
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // The world of the running engine; null before it exists and once it is gone.
    static Physics2D* TryCurrent();

    void Step(float fixedDeltaTime);
    void DeliverContacts();

    // Metres per second squared; default (0, -9.81).
    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);
    // Whether objects on layers a and b (0..31) may touch; symmetric, all allowed by default.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    // Box2D's category and mask bits for a fixture on `layer` under this world's matrix.
    // Layers 0..14 have a category each; 15..31 share the last one, whose pairs the contact
    // filter then settles exactly.
    b2Filter FilterFor(int layer) const;

    b2World& World() { return *m_world; }
    // Collider pairs currently touching or owed an exit callback.
    std::size_t ContactPairCount() const { return m_pairs.size(); }

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    class Listener;
    class Filter;

    using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // lower collider id first

    // Seen at the first touch of a solid pair, oriented from key.first to key.second.
    struct TouchInfo {
        int pointCount = 0;
        std::array<Vector2, 2> points{};
        std::array<float, 2> separations{};
        Vector2 normal;  // from the first collider towards the second
        Vector2 firstVelocity;
        Vector2 secondVelocity;
    };
    struct Event {
        bool begin = false;
        PairKey key;
        Ref<Collider2D> first;
        Ref<Collider2D> second;
        bool trigger = false;
        TouchInfo info;
    };
    struct Pair {
        Ref<Collider2D> first;
        Ref<Collider2D> second;
        int touching = 0;       // Box2D contacts currently touching
        bool trigger = false;   // kind of the current touch
        bool began = false;     // a touch started since the last delivery
        bool broken = false;    // the reported touch ended since the last delivery
        bool reported = false;  // an enter was delivered for the current touch
        bool reportedTrigger = false;
        TouchInfo info;
    };

    void Register(Collider2D* collider);
    void Unregister(Collider2D* collider);
    void Register(Rigidbody2D* body);
    void Unregister(Rigidbody2D* body);
    // Whether the body takes part in the steps (its Box2D body is enabled).
    void SetStepping(Rigidbody2D* body, bool stepping);
    bool ShouldCollide(const Collider2D& a, const Collider2D& b) const;
    void RefilterAll();
    void OnLayerChanged(GameObject* object);
    void ApplyEvents();

    static bool CanReceive(const GameObject* object);
    template <class Fn>
    void Notify(const Ref<Collider2D>& own, const Ref<Collider2D>& other, Fn&& fn);
    void DeliverTrigger(Pair& pair, int kind);
    void DeliverCollision(Pair& pair);

    Engine& m_engine;
    std::unique_ptr<b2World> m_world;
    std::unique_ptr<Listener> m_listener;
    std::unique_ptr<Filter> m_filter;
    std::array<std::uint32_t, kLayerCount> m_ignore{};  // bit b of row a: layers a, b ignore
    // Colliders with a fixture and rigidbodies with a body, in id order: the order the step
    // walks them in, so the same game replays the same world.
    std::vector<Collider2D*> m_colliders;
    std::vector<Rigidbody2D*> m_bodies;
    // The enabled ones, which the step's own work walks: pooled objects keep their bodies
    // switched off, and they far outnumber those in play.
    std::vector<Rigidbody2D*> m_stepping;
    std::vector<Event> m_events;
    std::map<PairKey, Pair> m_pairs;
    std::vector<Ref<Component>> m_receivers;  // scratch, used as a stack by Notify
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace engine
