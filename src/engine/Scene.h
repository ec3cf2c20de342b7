#pragma once
// The one scene: owns every object, dispatches the per-frame hooks, runs routines and the
// deferred destruction.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace engine {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new active object, at the root or as the last child of parent.
    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    // Destruction happens at the end of the frame: OnDisable, OnDestroy, routines ended,
    // handles cleared. Children go with their parent. Asking twice is harmless.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Removes at once a component that has not woken (one a template failed to finish): left
    // attached until the frame ends, the other components' Awake could find it and keep it.
    void Discard(Component* component);

    // Like the engine's global find: active objects only; a path with '/' starts at a root.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : m_objects) {
            if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : m_objects) {
            if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
            for (auto* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    const std::vector<GameObject*>& RootObjects() const { return m_roots; }
    std::size_t ObjectCount() const;

    // Called when an object's layer changes (physics refilters its fixtures).
    std::vector<std::function<void(GameObject*)>> onLayerChanged;

    // --- Frame phases, driven by the engine in its fixed order. ---
    void RunPendingStarts();
    void RunFixedUpdate(float fixedDeltaTime);
    void RunUpdate(float deltaTime);
    void RunRoutines(std::uint64_t frame, double time);
    void FlushDestroyed();
    // Every live component, for broadcasts such as application pause.
    void Broadcast(const std::function<void(Component&)>& fn);
    // Destroys everything now (engine shutdown).
    void Clear();

    std::size_t RoutineCount() const;

private:
    friend class GameObject;
    friend class Component;

    struct RoutineSlot {
        Component* host = nullptr;
        Routine::Handle root;
        bool stopped = false;
    };

    void Register(Component* c);
    void Unregister(Component* c);
    void AddRoot(GameObject* o, int index = -1);
    void RemoveRoot(GameObject* o);
    void StartRoutine(Component* host, Routine routine);
    void StopRoutines(Component* host);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void RetireComponent(Component* c);
    void CompactLists();
    void CompactObjects();

    std::vector<std::unique_ptr<GameObject>> m_objects;  // creation order; holes mid-flush
    bool m_objectHoles = false;
    std::vector<GameObject*> m_roots;
    std::vector<Component*> m_update;
    std::vector<Component*> m_fixed;
    std::vector<Component*> m_pendingStart;
    bool m_updateHoles = false;
    bool m_fixedHoles = false;
    std::vector<std::unique_ptr<RoutineSlot>> m_routines;
    RoutineSlot* m_resuming = nullptr;
    std::vector<GameObject*> m_destroyQueue;
    std::vector<Component*> m_componentDestroyQueue;
};

}  // namespace engine
