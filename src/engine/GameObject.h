/*
 * Holds one node of the scene tree and the components attached to it. Components are owned here,
 * while parent and child links are plain pointers that own nothing. AddComponent builds the
 * component, notes which per-frame hooks it overrides and hands it to Attach; the lookup templates
 * then search by dynamic_cast, so a base class or interface works as the requested type.
 */
#pragma once
// A scene object: name, tag, layer, active flag, place in the hierarchy, transform, components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void SetLayer(int layer);

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Activation runs Awake (first time) and OnEnable of the subtree's components; deactivation
    // runs OnDisable. Safe from any hook or callback.
    void SetActive(bool active);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    GameObject* parent() const { return m_parent; }
    const std::vector<GameObject*>& children() const { return m_children; }
    // Relative path among descendants ("Panel/Box1/Title"), inactive ones included.
    GameObject* Find(std::string_view path) const;

    Scene& GetScene() const { return *m_scene; }
    bool IsDestroyRequested() const { return m_destroyRequested; }

    // Adds a component; on an active object its Awake and OnEnable run before this returns.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        // Skip dispatch for components that never override the per-frame hooks.
        raw->m_wantsUpdate = !std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>;
        // The type of &T::FixedUpdate names the class that declares the method, so it matches
        // Component's only if neither T nor a class between them declares its own.
        raw->m_wantsFixedUpdate =
            !std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>;
        // The flags above must be set first, because Attach may register the component with the
        // scene and run its hooks.
        Attach(std::move(owned));
        return raw;
    }
    // The first match in the order of attachment wins, and disabled components are found too.
    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Searches depth first, this object before its children. Without includeInactive, an inactive
    // object ends the search of its whole branch.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : m_children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // Starts with this object itself, then climbs to the root; active flags play no part.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->m_parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

private:
    friend class Scene;
    friend class Transform;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* child : m_children) child->CollectInChildren(out, includeInactive);
    }
    void Attach(std::unique_ptr<Component> component);
    void SetParentInternal(GameObject* parent, int index);
    void PropagateActive(bool nowActive);

    Scene* m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    // True only if this object and all its ancestors are on. It starts false while m_activeSelf
    // starts true, so the first PropagateActive(true) is a real change and wakes the components.
    bool m_activeInHierarchy = false;
    bool m_destroyRequested = false;
    bool m_dying = false;
    // Null for a root object, which is listed in the scene's m_roots instead of a parent's
    // children.
    GameObject* m_parent = nullptr;
    // In sibling order, which Find and the child searches follow.
    std::vector<GameObject*> m_children;
    // Held by pointer, so a component keeps its address when the list grows.
    std::vector<std::unique_ptr<Component>> m_components;
    // Declared after the components and therefore destroyed before them: a component's destructor
    // cannot use it.
    Transform m_transform;
    std::size_t m_sceneIndex = 0;
};

// Defined here because it needs the full GameObject type. A component has no object until Attach
// sets it, so a call from its constructor returns null.
template <class T>
T* Component::GetComponent() const {
    return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}

}  // namespace engine
