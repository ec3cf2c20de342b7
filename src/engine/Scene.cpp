/*
 * Creates and owns the game objects and drives their components through starts, updates, routines
 * and deferred destruction. Register and Unregister maintain the per-frame lists; leaving
 * components turn into null holes that are squeezed out after a pass, so hooks can enable or
 * disable components while a list is being walked. The Destroy calls just queue a request, and
 * FlushDestroyed carries it out through DestroyNow and DestroyComponentNow, which both hand
 * components to RetireComponent. Routine frames belong to slots tied to a host component, so
 * retiring the host ends its routines too.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <cassert>

namespace engine {

Scene::Scene() = default;

Scene::~Scene() {
    Clear();
}

GameObject* Scene::CreateGameObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* o = owned.get();
    // The index is how DestroyNow finds the owning pointer, so it must equal the object's position
    // in m_objects; CompactObjects rewrites it when objects move.
    o->m_sceneIndex = m_objects.size();
    m_objects.push_back(std::move(owned));
    o->m_parent = parent;
    if (parent) {
        parent->m_children.push_back(o);
        // A child created under an inactive or dying parent starts inactive.
        o->m_activeInHierarchy = parent->m_activeInHierarchy && !parent->m_dying;
    } else {
        m_roots.push_back(o);
        o->m_activeInHierarchy = true;
    }
    return o;
}

// The request flag keeps an object from entering the queue twice. Until the flush the object stays
// in the scene and can still be found.
void Scene::Destroy(GameObject* object) {
    if (!object || object->m_destroyRequested || !object->IsAlive()) return;
    object->m_destroyRequested = true;
    m_destroyQueue.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->m_destroyRequested || !component->IsAlive()) return;
    component->m_destroyRequested = true;
    m_componentDestroyQueue.push_back(component);
}

// A path is split at its first slash: "A/B/C" looks for an active root "A" and asks it for "B/C".
// Roots can share a name, so a miss or an inactive result moves on to the next root. A name
// without a slash matches objects at any depth, the earliest created first.
GameObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    std::size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view first = nameOrPath.substr(0, slash);
        for (GameObject* root : m_roots) {
            if (root->name() != first || !root->activeInHierarchy()) continue;
            GameObject* found = root->Find(nameOrPath.substr(slash + 1));
            if (found && found->activeInHierarchy()) return found;
        }
        return nullptr;
    }
    for (auto& o : m_objects)
        if (o && o->activeInHierarchy() && o->name() == nameOrPath) return o.get();
    return nullptr;
}

// Scans in creation order, so the oldest active match wins. The null test is needed because
// m_objects has holes during a flush.
GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& o : m_objects)
        if (o && o->activeInHierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : m_objects)
        if (o && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

// Call this for a component that is not registered: a second call would append it again and lose
// the index of the first entry. Start is queued once per component, however often it is enabled.
void Scene::Register(Component* c) {
    c->m_live = true;
    if (c->m_wantsUpdate) {
        c->m_updateIndex = static_cast<int>(m_update.size());
        m_update.push_back(c);
    }
    if (c->m_wantsFixedUpdate) {
        c->m_fixedIndex = static_cast<int>(m_fixed.size());
        m_fixed.push_back(c);
    }
    if (!c->m_started && !c->m_startQueued) {
        c->m_startQueued = true;
        m_pendingStart.push_back(c);
    }
}

// Nulling the entry instead of erasing it keeps the stored indices of the other components valid,
// and a pass under way neither skips nor repeats one.
void Scene::Unregister(Component* c) {
    c->m_live = false;
    if (c->m_updateIndex >= 0) {
        m_update[static_cast<std::size_t>(c->m_updateIndex)] = nullptr;
        c->m_updateIndex = -1;
        m_updateHoles = true;
    }
    if (c->m_fixedIndex >= 0) {
        m_fixed[static_cast<std::size_t>(c->m_fixedIndex)] = nullptr;
        c->m_fixedIndex = -1;
        m_fixedHoles = true;
    }
}

void Scene::RunPendingStarts() {
    // Starts may enable more components; those start in the same call, a bounded number of times.
    for (int round = 0; round < 16 && !m_pendingStart.empty(); ++round) {
        // The queue is swapped out because Start can append to it through Register. Whatever
        // remains after 16 rounds waits for the next call.
        std::vector<Component*> batch;
        batch.swap(m_pendingStart);
        for (Component* c : batch) {
            // A component disabled before its turn gets no Start here; with the flag cleared, its
            // next Register queues it again.
            c->m_startQueued = false;
            if (c->m_live && !c->m_started) {
                c->m_started = true;
                c->Start();
            }
        }
    }
}

// Closes holes in order and rewrites the moved indices: [A, null, B] becomes [A, B], and B's index
// goes from 2 to 1.
void Scene::CompactLists() {
    auto compact = [](std::vector<Component*>& list, bool& holes, int Component::*index) {
        if (!holes) return;
        std::size_t w = 0;
        for (std::size_t r = 0; r < list.size(); ++r)
            if (list[r]) {
                list[w] = list[r];
                list[w]->*index = static_cast<int>(w);
                ++w;
            }
        list.resize(w);
        holes = false;
    };
    compact(m_update, m_updateHoles, &Component::m_updateIndex);
    compact(m_fixed, m_fixedHoles, &Component::m_fixedIndex);
}

void Scene::RunFixedUpdate(float fixedDeltaTime) {
    const std::size_t count = m_fixed.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = m_fixed[i];
        if (c && c->m_started) c->FixedUpdate(fixedDeltaTime);
    }
    CompactLists();
}

void Scene::RunUpdate(float deltaTime) {
    // Components enabled during the pass land past `count` and get their first Update next frame.
    const std::size_t count = m_update.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = m_update[i];
        if (c && c->m_started) c->Update(deltaTime);
    }
    CompactLists();
}

// Takes over the coroutine frame and runs its first step before returning. An empty routine has no
// handle and gets no slot.
void Scene::StartRoutine(Component* host, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    auto slot = std::make_unique<RoutineSlot>();
    slot->host = host;
    slot->root = h;
    RoutineSlot* raw = slot.get();
    m_routines.push_back(std::move(slot));
    ++host->m_routineCount;
    // A routine step can start another routine, so the previous value is saved and restored around
    // the resume.
    RoutineSlot* outer = m_resuming;
    m_resuming = raw;
    h.resume();
    m_resuming = outer;
    // A finished coroutine stays suspended at its final point, so its frame must be destroyed
    // here. The emptied slot remains until RunRoutines erases it.
    if (raw->root && (raw->root.done() || raw->stopped)) {
        raw->root.destroy();
        raw->root = {};
        --host->m_routineCount;
    }
}

void Scene::StopRoutines(Component* host) {
    if (host->m_routineCount == 0) return;
    for (auto& slot : m_routines) {
        if (slot->host != host || !slot->root) continue;
        bool running = false;
        // A routine can't destroy its own frame mid-step: mark it, the resumer finishes it.
        if (slot.get() == m_resuming) running = true;
        if (running) {
            slot->stopped = true;
            continue;
        }
        slot->root.destroy();
        slot->root = {};
        --host->m_routineCount;
    }
}

void Scene::RunRoutines(std::uint64_t frame, double time) {
    // Routines started during this pass land past count and are first considered in the next one.
    // Slots are held by pointer, so growth of the vector does not move them.
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineSlot* slot = m_routines[i].get();
        if (!slot->root || slot->stopped) continue;
        // With nested routines the innermost one holds the wait, so that one is tested and
        // resumed. When it ends, its final awaiter continues the parent within the same resume.
        Routine::Handle leaf = slot->root;
        while (leaf.promise().child) leaf = leaf.promise().child;
        if (!leaf.promise().ReadyToResume(frame, time)) continue;
        RoutineSlot* outer = m_resuming;
        m_resuming = slot;
        leaf.resume();
        m_resuming = outer;
        if (slot->root && (slot->root.done() || slot->stopped)) {
            // Destroying the root also destroys any nested frames, since each awaiting frame owns
            // its child.
            slot->root.destroy();
            slot->root = {};
            --slot->host->m_routineCount;
        }
    }
    std::erase_if(m_routines, [](const std::unique_ptr<RoutineSlot>& s) { return !s->root; });
}

std::size_t Scene::ObjectCount() const {
    std::size_t n = 0;
    for (auto& o : m_objects)
        if (o) ++n;
    return n;
}

std::size_t Scene::RoutineCount() const {
    std::size_t n = 0;
    for (auto& s : m_routines)
        if (s->root) ++n;
    return n;
}

// OnDestroy is paired with Awake, so a component that never woke does not get it. Routines are
// stopped afterwards, which also ends those started by OnDestroy itself.
void Scene::RetireComponent(Component* c) {
    if (c->m_awoken) c->OnDestroy();
    StopRoutines(c);
    if (c->m_startQueued) {
        // Without this the start queue would keep a pointer to a component about to be freed.
        std::erase(m_pendingStart, c);
        c->m_startQueued = false;
    }
    c->MarkDead();
}

void Scene::Discard(Component* c) {
    assert(!c->m_awoken && "only a component that never woke can be discarded");
    DestroyComponentNow(c);
}

// Frees the component when its owner's list drops it, so c must not be used after this call.
void Scene::DestroyComponentNow(Component* c) {
    if (c->m_live) {
        Unregister(c);
        c->OnDisable();
    }
    RetireComponent(c);
    GameObject* owner = c->m_gameObject;
    auto it = std::find_if(owner->m_components.begin(), owner->m_components.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it != owner->m_components.end()) owner->m_components.erase(it);
}

void Scene::DestroyNow(GameObject* object) {
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{object};
    // Children are pushed in reverse so they pop in order: for children A and B, A's whole subtree
    // is listed before B.
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->m_dying = true;
        o->m_destroyRequested = true;
        subtree.push_back(o);
        for (auto it = o->m_children.rbegin(); it != o->m_children.rend(); ++it)
            stack.push_back(*it);
    }
    // OnDisable for everything live, then OnDestroy, parent before children.
    object->PropagateActive(false);
    for (GameObject* o : subtree)
        for (std::size_t i = 0; i < o->m_components.size(); ++i) {
            Component* c = o->m_components[i].get();
            if (c->m_live) {
                Unregister(c);
                c->OnDisable();
            }
            if (c->IsAlive()) RetireComponent(c);
        }
    auto& siblings = object->m_parent ? object->m_parent->m_children : m_roots;
    std::erase(siblings, object);
    object->m_parent = nullptr;
    for (GameObject* o : subtree) {
        o->MarkDead();
        // Leave a hole; CompactObjects closes them in order once the flush is over.
        std::unique_ptr<GameObject> owned = std::move(m_objects[o->m_sceneIndex]);
        m_objectHoles = true;
        // Children are freed with the subtree; don't let the destructor walk stale links.
        owned->m_children.clear();
    }
}

// Keeps creation order while closing holes, because the find functions return the first match in
// that order.
void Scene::CompactObjects() {
    if (!m_objectHoles) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < m_objects.size(); ++r)
        if (m_objects[r]) {
            if (w != r) m_objects[w] = std::move(m_objects[r]);
            m_objects[w]->m_sceneIndex = w;
            ++w;
        }
    m_objects.resize(w);
    m_objectHoles = false;
}

void Scene::FlushDestroyed() {
    // OnDestroy may ask for more destruction; keep going until the queues are empty.
    if (m_destroyQueue.empty() && m_componentDestroyQueue.empty()) {
        CompactLists();
        return;
    }
    // The bound stops hooks that keep requesting destruction from looping forever; requests left
    // after 64 rounds stay queued for the next flush.
    for (int round = 0; round < 64; ++round) {
        if (m_destroyQueue.empty() && m_componentDestroyQueue.empty()) break;
        // Handles replace the raw pointers because one destruction can take out another entry of
        // the same batch, such as a queued child of a queued parent; its handle then yields null.
        std::vector<Ref<Component>> comps(m_componentDestroyQueue.begin(),
                                          m_componentDestroyQueue.end());
        m_componentDestroyQueue.clear();
        std::vector<Ref<GameObject>> objs(m_destroyQueue.begin(), m_destroyQueue.end());
        m_destroyQueue.clear();
        for (auto& c : comps)
            if (Component* p = c.Get()) DestroyComponentNow(p);
        for (auto& o : objs)
            if (GameObject* p = o.Get()) DestroyNow(p);
    }
    CompactLists();
    CompactObjects();
}

// The targets are collected first, so fn can create or destroy components without disturbing the
// walk over the objects.
void Scene::Broadcast(const std::function<void(Component&)>& fn) {
    std::vector<Ref<Component>> live;
    for (auto& o : m_objects)
        if (o)
            for (auto& c : o->m_components)
                if (c->m_live) live.emplace_back(c.get());
    for (auto& r : live)
        if (Component* c = r.Get()) fn(*c);
}

void Scene::Clear() {
    // The pending requests are dropped first, as their raw pointers would outlive the objects
    // freed below.
    m_destroyQueue.clear();
    m_componentDestroyQueue.clear();
    while (!m_roots.empty()) DestroyNow(m_roots.back());
    CompactObjects();
    // Slots hold bare handles that free nothing by themselves, so they are dropped after the
    // hosts' retirement has destroyed the frames.
    m_routines.clear();
    m_update.clear();
    m_fixed.clear();
    m_pendingStart.clear();
}

}  // namespace engine
