#pragma once
// Base of every behaviour attached to a scene object.
#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;
class Scene;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return m_gameObject; }
    Transform& transform() const;
    Scene& GetScene() const;

    // A disabled component gets no Update, FixedUpdate or routine resumption of its own hooks;
    // its object stays active.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return m_live; }

    template <class T>
    T* GetComponent() const;

    // Starts a timed sequence hosted on this component. Its first step runs before this call
    // returns; it ends at its own end or when this component is destroyed, never otherwise.
    void StartRoutine(Routine routine);
    // Ends every routine hosted here (used by hosts that are themselves being retired).
    void StopAllRoutines();
    int RunningRoutines() const { return m_routineCount; }

    // --- Lifecycle hooks; the engine calls them, game code never does. ---
    // Once, when the object is first active in the hierarchy (at once if added to an active
    // object). May create objects; must not assume other objects have been awoken.
    virtual void Awake() {}
    // Each time the component becomes active and enabled.
    virtual void OnEnable() {}
    // Each time it stops being active and enabled, and before OnDestroy.
    virtual void OnDisable() {}
    // Once, before the first FixedUpdate or Update after it became active.
    virtual void Start() {}
    // Every frame while active; deltaTime is scaled by the time scale.
    virtual void Update(float /*deltaTime*/) {}
    // Every physics step while active; fixedDeltaTime is the step length.
    virtual void FixedUpdate(float /*fixedDeltaTime*/) {}
    // At destruction (end of the frame Destroy was asked in), for components that were awoken.
    virtual void OnDestroy() {}
    // Contacts, delivered after the physics step to every component of both objects.
    // Changing bodies, activating or destroying objects from here is safe.
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*info*/) {}
    // The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Scene;

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_live = false;  // active and enabled, registered for dispatch
    bool m_destroyRequested = false;
    bool m_startQueued = false;
    bool m_wantsUpdate = true;
    bool m_wantsFixedUpdate = true;
    int m_updateIndex = -1;
    int m_fixedIndex = -1;
    int m_routineCount = 0;
};

}  // namespace engine
