/*
 * Runs a Box2D world for the scene and turns its touches into trigger and collision callbacks.
 * Step updates colliders and bodies and advances the world, while the listener only queues events;
 * DeliverContacts, called after it, folds them into m_pairs, one entry per pair of colliders, and
 * calls the components. Layer rules live in m_ignore and reach the fixtures as filter bits, which
 * must be rewritten when a rule or a layer changes. The static functions work on the instance held
 * in g_current and fall back to defaults or do nothing without one.
 */
#include "engine/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <string>

#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"

namespace engine {

namespace {

Physics2D* g_current = nullptr;

Vector2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// A fixture's user data is its collider, which owns it and destroys it before going away.
Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// The category shared by layers kSharedSlot..31.
constexpr int kSharedSlot = 15;
// Box2D filters have 16 category bits, too few for one per layer, so layers 0 to 14 get their own
// and the rest share the last: layer 3 uses slot 3, layer 20 uses slot 15.
constexpr std::uint16_t kSharedBit = 1u << kSharedSlot;

int SlotOf(int layer) {
    return layer < kSharedSlot ? layer : kSharedSlot;
}

// Keeps a sorted-by-id vector of registered objects.
template <class T>
void InsertById(std::vector<T*>& list, T* item) {
    // The binary search relies on the list being sorted by InstanceId. Adding an item that is
    // already there does nothing, so callers may register twice.
    auto at = std::lower_bound(list.begin(), list.end(), item->InstanceId(),
                               [](const T* a, std::uint64_t id) { return a->InstanceId() < id; });
    if (at != list.end() && *at == item) return;
    list.insert(at, item);
}
template <class T>
void EraseById(std::vector<T*>& list, T* item) {
    auto at = std::lower_bound(list.begin(), list.end(), item->InstanceId(),
                               [](const T* a, std::uint64_t id) { return a->InstanceId() < id; });
    // An item that isn't in the list is ignored.
    if (at != list.end() && *at == item) list.erase(at);
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < Physics2D::kLayerCount;
}

int LayerOf(const Collider2D& collider) {
    int layer = collider.gameObject()->layer();
    // An out-of-range layer counts as layer 0, which keeps the index into m_ignore valid.
    return ValidLayer(layer) ? layer : 0;
}

enum TriggerKind { kEnter, kStay, kExit };

}  // namespace

// Records touches only: Box2D is mid-step (or mid-destruction) when it calls here, and the
// colliders on either side may be half torn down, so nothing of them is read but their ids.
class Physics2D::Listener : public b2ContactListener {
public:
    explicit Listener(Physics2D& physics) : m_physics(physics) {}

    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider2D* ca = ColliderOf(fa);
        Collider2D* cb = ColliderOf(fb);
        // Two fixtures of one collider touching each other make no pair.
        if (!ca || !cb || ca == cb) return;
        const std::uint64_t ida = ca->InstanceId(), idb = cb->InstanceId();
        // Box2D may report the fixtures in either order. Putting the lower id first gives begin
        // and end the same key: ids 9 and 4 give {4, 9} both ways.
        const bool aFirst = ida < idb;
        Event e;
        e.begin = true;
        e.key = aFirst ? PairKey{ida, idb} : PairKey{idb, ida};
        e.first = aFirst ? ca : cb;
        e.second = aFirst ? cb : ca;
        e.trigger = fa->IsSensor() || fb->IsSensor();
        if (!e.trigger) {
            b2WorldManifold world;
            // Points and velocities are copied now because the callbacks run after the step, when
            // the solver may already have changed them.
            contact->GetWorldManifold(&world);
            int count = contact->GetManifold()->pointCount;
            e.info.pointCount = count;
            for (int i = 0; i < count && i < 2; ++i) {
                e.info.points[static_cast<std::size_t>(i)] = FromB2(world.points[i]);
                e.info.separations[static_cast<std::size_t>(i)] = world.separations[i];
            }
            Vector2 normal = FromB2(world.normal);
            Vector2 va = FromB2(fa->GetBody()->GetLinearVelocity());
            Vector2 vb = FromB2(fb->GetBody()->GetLinearVelocity());
            // Box2D's normal runs from fixture A to B; it is flipped when B's collider is the
            // first, so the stored one runs from first to second.
            e.info.normal = aFirst ? normal : -normal;
            e.info.firstVelocity = aFirst ? va : vb;
            e.info.secondVelocity = aFirst ? vb : va;
        }
        m_physics.m_events.push_back(std::move(e));
    }

    void EndContact(b2Contact* contact) override {
        Collider2D* ca = ColliderOf(contact->GetFixtureA());
        Collider2D* cb = ColliderOf(contact->GetFixtureB());
        if (!ca || !cb || ca == cb) return;
        const std::uint64_t ida = ca->InstanceId(), idb = cb->InstanceId();
        Event e;
        // ApplyEvents needs only the key to end a touch, so the colliders themselves are not
        // stored.
        e.key = ida < idb ? PairKey{ida, idb} : PairKey{idb, ida};
        m_physics.m_events.push_back(std::move(e));
    }

private:
    Physics2D& m_physics;
};

// The fixtures' category and mask bits carry the layer matrix, so most pairs are settled by
// two bit tests; only pairs on the shared category (layers 15..31) read the matrix itself.
class Physics2D::Filter : public b2ContactFilter {
public:
    explicit Filter(Physics2D& physics) : m_physics(physics) {}

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        const b2Filter& fa = a->GetFilterData();
        const b2Filter& fb = b->GetFilterData();
        // Both masks must accept the other's category; one refusal is enough to reject the pair.
        if ((fa.maskBits & fb.categoryBits) == 0 || (fb.maskBits & fa.categoryBits) == 0)
            return false;
        if (((fa.categoryBits | fb.categoryBits) & kSharedBit) == 0) return true;
        Collider2D* ca = ColliderOf(a);
        Collider2D* cb = ColliderOf(b);
        // The shared bit can't tell its layers apart. If layer 3 ignores 20 but not 16, its mask
        // still holds the shared bit, and only the matrix rejects 20.
        return ca && cb && m_physics.ShouldCollide(*ca, *cb);
    }

private:
    Physics2D& m_physics;
};

Physics2D::Physics2D(Engine& engine)
    : m_engine(engine),
      m_world(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      m_listener(std::make_unique<Listener>(*this)),
      m_filter(std::make_unique<Filter>(*this)) {
    // The world keeps plain pointers to both objects, so they have to stay alive while it may call
    // them.
    m_world->SetContactListener(m_listener.get());
    m_world->SetContactFilter(m_filter.get());
    g_current = this;
    // The scene outlives this world; the token keeps a late layer change from reaching it.
    std::weak_ptr<int> alive = m_alive;
    m_engine.GetScene().onLayerChanged.push_back([this, alive](GameObject* object) {
        if (!alive.expired()) OnLayerChanged(object);
    });
}

Physics2D::~Physics2D() {
    // From here on the layer callback registered in the constructor does nothing.
    m_alive.reset();
    m_world->SetContactListener(nullptr);
    m_world->SetContactFilter(nullptr);
    // Anything still holding Box2D pointers lets go; the world frees the objects themselves.
    for (Collider2D* collider : m_colliders) collider->ForgetWorld();
    for (Rigidbody2D* body : m_bodies) body->ForgetWorld();
    m_colliders.clear();
    m_bodies.clear();
    m_stepping.clear();
    m_events.clear();
    m_pairs.clear();
    // If a newer instance has already taken over g_current, it stays in place.
    if (g_current == this) g_current = nullptr;
}

Physics2D* Physics2D::TryCurrent() {
    return g_current;
}

Vector2 Physics2D::gravity() {
    Physics2D* p = TryCurrent();
    return p ? FromB2(p->m_world->GetGravity()) : Vector2{0.0f, -9.81f};
}

void Physics2D::SetGravity(Vector2 gravity) {
    Physics2D* p = TryCurrent();
    if (!p) return;
    p->m_world->SetGravity(b2Vec2(gravity.x, gravity.y));
    // Box2D leaves sleeping bodies asleep; a new pull should move them.
    for (b2Body* b = p->m_world->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    Physics2D* p = TryCurrent();
    if (!p) return;
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Warning("[Physics2D] IgnoreLayerCollision: layer out of range " + std::to_string(a) +
                     ", " + std::to_string(b));
        return;
    }
    // The matrix is kept symmetric, so a lookup gives the same answer in either order: ignoring 3
    // and 5 sets bit 5 in row 3 and bit 3 in row 5.
    const std::uint32_t bitA = 1u << a, bitB = 1u << b;
    if (ignore) {
        p->m_ignore[static_cast<std::size_t>(a)] |= bitB;
        p->m_ignore[static_cast<std::size_t>(b)] |= bitA;
    } else {
        p->m_ignore[static_cast<std::size_t>(a)] &= ~bitB;
        p->m_ignore[static_cast<std::size_t>(b)] &= ~bitA;
    }
    // Fixtures hold copies of the rules, so they are rewritten at once; Box2D re-examines existing
    // contacts in its next step.
    p->RefilterAll();
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
    Physics2D* p = TryCurrent();
    if (!p || !ValidLayer(a) || !ValidLayer(b)) return false;
    return (p->m_ignore[static_cast<std::size_t>(a)] >> b) & 1u;
}

bool Physics2D::ShouldCollide(const Collider2D& a, const Collider2D& b) const {
    int la = LayerOf(a), lb = LayerOf(b);
    return ((m_ignore[static_cast<std::size_t>(la)] >> lb) & 1u) == 0;
}

b2Filter Physics2D::FilterFor(int layer) const {
    if (!ValidLayer(layer)) layer = 0;
    // A set bit in the matrix means ignored, so the inverted row lists the layers to touch. With
    // only layer 2 ignored, the low 15 bits give 0x7FFB and the shared bit makes the mask 0xFFFB.
    const std::uint32_t touches = ~m_ignore[static_cast<std::size_t>(layer)];
    b2Filter filter;
    filter.categoryBits = static_cast<std::uint16_t>(1u << SlotOf(layer));
    filter.maskBits = static_cast<std::uint16_t>(touches & (kSharedBit - 1u));
    // The shared category is in the mask when any of its layers may touch this one.
    if (touches >> kSharedSlot) filter.maskBits |= kSharedBit;
    filter.groupIndex = 0;
    return filter;
}

// Registered colliders must have a fixture, as m_fixture is used here without a test.
void Physics2D::RefilterAll() {
    for (Collider2D* collider : m_colliders)
        collider->m_fixture->SetFilterData(FilterFor(LayerOf(*collider)));
}

void Physics2D::OnLayerChanged(GameObject* object) {
    if (!object) return;
    // An object may carry several colliders, and those without a fixture are skipped.
    for (auto& component : object->components())
        if (auto* c = dynamic_cast<Collider2D*>(component.get()); c && c->m_fixture)
            c->m_fixture->SetFilterData(FilterFor(LayerOf(*c)));
}

void Physics2D::Register(Collider2D* collider) {
    InsertById(m_colliders, collider);
}
void Physics2D::Unregister(Collider2D* collider) {
    EraseById(m_colliders, collider);
}
void Physics2D::Register(Rigidbody2D* body) {
    InsertById(m_bodies, body);
}
void Physics2D::Unregister(Rigidbody2D* body) {
    EraseById(m_bodies, body);
    // The body must leave the stepping list too, or the next Step would call into a body that is
    // gone.
    EraseById(m_stepping, body);
}
// Adds or removes the body from the ones that get BeforeStep and AfterStep; repeating a call
// changes nothing.
void Physics2D::SetStepping(Rigidbody2D* body, bool stepping) {
    if (stepping)
        InsertById(m_stepping, body);
    else
        EraseById(m_stepping, body);
}

void Physics2D::Step(float fixedDeltaTime) {
    // Without time to advance, neither the colliders nor the bodies are touched.
    if (fixedDeltaTime <= 0.0f) return;
    for (Collider2D* collider : m_colliders) {
        collider->RefreshShape(false);
        if (collider->m_ownBody) collider->SyncOwnBody();
    }
    // Nothing here runs game code, so the list holds still through the step.
    for (Rigidbody2D* body : m_stepping) body->BeforeStep(fixedDeltaTime);
    m_world->Step(fixedDeltaTime, kVelocityIterations, kPositionIterations);
    // Runs before the contact callbacks, which wait for DeliverContacts.
    for (Rigidbody2D* body : m_stepping) body->AfterStep();
}

void Physics2D::ApplyEvents() {
    for (Event& e : m_events) {
        if (e.begin) {
            Pair& pair = m_pairs[e.key];
            // Only the touch that starts a contact sets the pair's details; further ones are just
            // counted.
            if (pair.touching == 0) {
                pair.first = std::move(e.first);
                pair.second = std::move(e.second);
                pair.trigger = e.trigger;
                pair.info = e.info;
                pair.began = true;
            }
            // Two colliders can touch through several contacts at once. After two begins and one
            // end the count is 1, so the pair still touches and no exit is due.
            ++pair.touching;
        } else {
            auto it = m_pairs.find(e.key);
            // An end whose pair was already dropped, or has no open touch, is skipped so the count
            // can't fall below zero.
            if (it == m_pairs.end() || it->second.touching == 0) continue;
            Pair& pair = it->second;
            // Remembers that a reported pair came fully apart even if a later event in this batch
            // joins it again. An end followed by a begin takes the count from 1 to 0 to 1, and the
            // flag still brings an exit before the new enter.
            if (--pair.touching == 0 && pair.reported) pair.broken = true;
        }
    }
    m_events.clear();
}

bool Physics2D::CanReceive(const GameObject* object) {
    if (!object || !object->IsAlive() || !object->activeInHierarchy()) return false;
    // A destroy request on an ancestor counts as well, so children of a doomed object get no more
    // callbacks.
    for (const GameObject* o = object; o; o = o->parent())
        if (o->IsDestroyRequested()) return false;
    return true;
}

// Calls fn(component, other, own) on each component of own's object. Liveness is checked
// before every call: an earlier callback may have switched off or doomed either side.
template <class Fn>
void Physics2D::Notify(const Ref<Collider2D>& own, const Ref<Collider2D>& other, Fn&& fn) {
    Collider2D* self = own.Get();
    // The other side only has to exist; it may be inactive. That lets an exit reach the receiver
    // after the other object was switched off.
    if (!self || !other) return;
    Ref<GameObject> object = self->gameObject();
    if (!CanReceive(object.Get())) return;
    // m_receivers is a scratch stack shared by nested calls. Should a callback lead to another
    // Notify, that one appends above this range and trims back to it, and since growth can move
    // the storage, the loop uses indices.
    const std::size_t base = m_receivers.size();
    // The component list is copied as handles first, because a callback may change it. Components
    // added meanwhile are not called, and destroyed ones read as null.
    for (auto& component : object->components()) m_receivers.emplace_back(component.get());
    const std::size_t end = m_receivers.size();
    for (std::size_t i = base; i < end; ++i) {
        Component* target = m_receivers[i].Get();
        Collider2D* ownNow = own.Get();
        Collider2D* otherNow = other.Get();
        if (!ownNow || !otherNow || !CanReceive(object.Get())) break;
        // A lost component is merely skipped, while a lost collider or an object that can't
        // receive ends the whole loop.
        if (target) fn(*target, *otherNow, *ownNow);
    }
    m_receivers.resize(base);
}

void Physics2D::DeliverTrigger(Pair& pair, int kind) {
    auto call = [kind](Component& target, Collider2D& other, Collider2D&) {
        switch (kind) {
            case kEnter:
                target.OnTriggerEnter2D(other);
                break;
            case kStay:
                target.OnTriggerStay2D(other);
                break;
            default:
                target.OnTriggerExit2D(other);
                break;
        }
    };
    // The collider with the lower id is told first. The second call checks both sides afresh, so
    // it may be dropped because of what the first one did.
    Notify(pair.first, pair.second, call);
    Notify(pair.second, pair.first, call);
}

void Physics2D::DeliverCollision(Pair& pair) {
    const TouchInfo& info = pair.info;
    // Built anew for each component, so changes one receiver makes to its Collision2D don't reach
    // the next. The velocities are still those recorded when the touch began.
    auto make = [&info](bool ownIsFirst, Collider2D& other, Collider2D& own) {
        Collision2D c;
        c.collider = &other;
        c.otherCollider = &own;
        c.gameObject = other.gameObject();
        c.transform = &other.transform();
        c.rigidbody = other.attachedRigidbody();
        c.otherRigidbody = own.attachedRigidbody();
        Vector2 ownVelocity = ownIsFirst ? info.firstVelocity : info.secondVelocity;
        Vector2 otherVelocity = ownIsFirst ? info.secondVelocity : info.firstVelocity;
        // The other's velocity as seen from the receiver: own (2, 0) and other (-1, 0) give (-3,
        // 0).
        c.relativeVelocity = otherVelocity - ownVelocity;
        // Box2D's normal runs first -> second; the receiver's points from the other to itself.
        Vector2 normal = ownIsFirst ? -info.normal : info.normal;
        c.contactCount = info.pointCount;
        // Both slots are filled, but only the first contactCount of them hold real points.
        for (std::size_t i = 0; i < 2; ++i)
            c.contacts[i] = ContactPoint2D{info.points[i], normal, info.separations[i]};
        return c;
    };
    Notify(pair.first, pair.second, [&](Component& target, Collider2D& other, Collider2D& own) {
        target.OnCollisionEnter2D(make(true, other, own));
    });
    Notify(pair.second, pair.first, [&](Component& target, Collider2D& other, Collider2D& own) {
        target.OnCollisionEnter2D(make(false, other, own));
    });
}

void Physics2D::DeliverContacts() {
    ApplyEvents();
    // Callbacks can't reach m_pairs: whatever they change in the world comes back as events,
    // applied at the next delivery.
    for (auto it = m_pairs.begin(); it != m_pairs.end();) {
        Pair& pair = it->second;
        // A destroyed collider ends the pair silently: there is nothing to hand the survivor.
        if (!pair.first || !pair.second) {
            it = m_pairs.erase(it);
            continue;
        }
        // The exit comes before the enter below, so a pair that parted and met again gets them in
        // that order. It goes by the kind last reported, since a new touch may have changed
        // pair.trigger; solid pairs end without a callback.
        if (pair.reported && (pair.broken || pair.touching == 0)) {
            if (pair.reportedTrigger) DeliverTrigger(pair, kExit);
            pair.reported = false;
        }
        // The began flag catches a touch that was over before this delivery: the count is already
        // 0, but the enter is still owed.
        if (!pair.reported && (pair.touching > 0 || pair.began)) {
            if (pair.trigger)
                DeliverTrigger(pair, kEnter);
            else
                DeliverCollision(pair);
            if (pair.touching > 0) {
                pair.reported = true;
                pair.reportedTrigger = pair.trigger;
            } else if (pair.trigger) {
                DeliverTrigger(pair, kExit);  // touched and parted within one step
            }
        } else if (pair.reported && pair.reportedTrigger) {
            // Stay starts at the delivery after the enter. It comes from the stored pair and not
            // from a Box2D event, so it goes on while the bodies sleep.
            DeliverTrigger(pair, kStay);
        }
        // Both flags describe a single batch of events and must be cleared, or the next delivery
        // would report the same change again.
        pair.began = false;
        pair.broken = false;
        // A pair that no longer touches is forgotten; its next begin creates a fresh entry.
        if (pair.touching == 0 && !pair.reported)
            it = m_pairs.erase(it);
        else
            ++it;
    }
}

}  // namespace engine
