#pragma once
// Base of everything the scene owns, and a handle that knows when its object is gone.
#include <cstdint>
#include <memory>

namespace engine {

// Shared between an object and every handle to it; outlives the object so handles can ask.
struct Lifetime {
    bool alive = true;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique for the run, in creation order; contact delivery sorts by it.
    std::uint64_t InstanceId() const { return m_id; }
    // False once the object has been destroyed (at the end of the frame that asked for it).
    bool IsAlive() const { return m_life->alive; }
    const std::shared_ptr<Lifetime>& LifetimeToken() const { return m_life; }

protected:
    friend class Scene;
    Object();
    void MarkDead() { m_life->alive = false; }

private:
    std::shared_ptr<Lifetime> m_life;
    std::uint64_t m_id;
};

// A non-owning handle that reads as empty once its object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* object) {        // NOLINT: handles convert from pointers like the engine's own
        if (object) {
            m_ptr = object;
            m_life = object->LifetimeToken();
        }
    }

    T* Get() const { return (m_life && m_life->alive) ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        m_ptr = nullptr;
        m_life.reset();
    }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<Lifetime> m_life;
};

}  // namespace engine
