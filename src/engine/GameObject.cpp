/*
 * Turns changes of active flag, parent and component list into Awake, OnEnable and OnDisable
 * calls, and keeps the scene's registration of components in step. SetActive and SetParentInternal
 * work out whether the object is effectively active and pass the answer to PropagateActive, which
 * handles the object's own components before its children. Attach does the same for one new
 * component. Hooks run in the middle of this work and may change the object, so the flags are read
 * again after Awake.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : m_scene(&scene), m_name(std::move(name)), m_transform(this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (m_layer == layer) return;
    m_layer = layer;
    for (auto& fn : m_scene->onLayerChanged) fn(this);
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    bool parentActive = !m_parent || m_parent->m_activeInHierarchy;
    PropagateActive(active && parentActive);
}

void GameObject::PropagateActive(bool nowActive) {
    // A dying object can be switched off but not on again.
    if (nowActive && m_dying) return;
    if (m_activeInHierarchy == nowActive) return;
    // Set before any hook runs, so a nested call with the same value returns at once.
    m_activeInHierarchy = nowActive;
    // Index loops: hooks may add components or flip this object again.
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        if (c->m_destroyRequested) continue;
        if (nowActive) {
            // A hook has switched the object off, and that nested call already disabled what was
            // live.
            if (!m_activeInHierarchy) break;
            if (!c->m_awoken) {
                c->m_awoken = true;
                c->Awake();
            }
            if (m_activeInHierarchy && c->m_enabled && !c->m_live && !c->m_destroyRequested) {
                m_scene->Register(c);
                c->OnEnable();
            }
        } else if (c->m_live) {
            m_scene->Unregister(c);
            c->OnDisable();
        }
    }
    // Copied because hooks may move children; the parent test below skips those that left.
    std::vector<GameObject*> kids = m_children;
    for (GameObject* k : kids)
        if (k->m_parent == this && k->m_activeSelf) k->PropagateActive(m_activeInHierarchy);
}

GameObject* GameObject::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const GameObject* cur = this;
    // For "Panel/Box1" the first pass takes "Panel" and leaves "Box1". There is no backtracking:
    // with two children named "Panel", only the first is searched.
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (GameObject* child : cur->m_children)
            if (child->m_name == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

void GameObject::Attach(std::unique_ptr<Component> owned) {
    Component* c = owned.get();
    c->m_gameObject = this;
    m_components.push_back(std::move(owned));
    // On an inactive object Awake waits for the first PropagateActive(true).
    if (!m_activeInHierarchy) return;
    c->m_awoken = true;
    c->Awake();
    if (m_activeInHierarchy && c->m_enabled && !c->m_live && !c->m_destroyRequested) {
        m_scene->Register(c);
        c->OnEnable();
    }
}

void GameObject::SetParentInternal(GameObject* newParent, int index) {
    auto& oldList = m_parent ? m_parent->m_children : m_scene->m_roots;
    std::erase(oldList, this);
    m_parent = newParent;
    auto& newList = m_parent ? m_parent->m_children : m_scene->m_roots;
    // The index counts positions after removal: in [A, B, C], moving A to 1 gives [B, A, C], and
    // to 2 appends it.
    if (index < 0 || index >= static_cast<int>(newList.size()))
        newList.push_back(this);
    else
        newList.insert(newList.begin() + index, this);
    bool parentActive = !m_parent || m_parent->m_activeInHierarchy;
    PropagateActive(m_activeSelf && parentActive);
}

}  // namespace engine
