/*
 * Ties a component to its object and scene: switching it on or off registers or unregisters it for
 * dispatch, and its routines are handed to the scene to run.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return m_gameObject->transform();
}

Scene& Component::GetScene() const {
    return m_gameObject->GetScene();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Before Awake, or once destruction has been asked for, only the flag changes and no hook
    // runs.
    if (!m_gameObject || m_destroyRequested || !m_awoken) return;
    Scene& scene = m_gameObject->GetScene();
    if (enabled && m_gameObject->activeInHierarchy() && !m_live) {
        scene.Register(this);
        OnEnable();
    } else if (!enabled && m_live) {
        scene.Unregister(this);
        OnDisable();
    }
}

void Component::StartRoutine(Routine routine) {
    if (routine.Empty() || !m_gameObject) return;
    m_gameObject->GetScene().StartRoutine(this, std::move(routine));
}

void Component::StopAllRoutines() {
    if (m_gameObject) m_gameObject->GetScene().StopRoutines(this);
}

}  // namespace engine
