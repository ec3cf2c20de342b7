// Kel_Utils: scene objects, screen and camera conversions, device and effect helpers.
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rigidbody2D.h"
#include "engine/RunSettings.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/MnIPools.h"
#include "framework/ObjectPoolManager.h"

namespace {

// Applies the function to an object before its children, depth first, without looking at whether
// they are active.
template <class F>
void ForTree(engine::GameObject& object, const F& apply) {
    apply(object);
    for (engine::GameObject* child : object.children()) ForTree(*child, apply);
}

}  // namespace

engine::Vector3 Kel_Utils::GetScreenSize() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        MnDebug::LogError("[Kel_Utils] GetScreenSize: no main camera.");
        // Callers get a zero vector, not a failure, so a position computed from it collapses
        // towards the world origin.
        return {};
    }
    const engine::Vector3 corner(static_cast<float>(engine::Screen::width()),
                                 static_cast<float>(engine::Screen::height()), 0.0f);
    return camera->ScreenToWorldPoint(corner);
}

engine::Vector2 Kel_Utils::ScreenPointToRay(engine::Vector2 screenPosition) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        MnDebug::LogError("[Kel_Utils] ScreenPointToRay: no main camera.");
        return {};
    }
    // Only the ray's starting point is used, and converting it to Vector2 drops the depth.
    return camera->ScreenPointToRay(engine::Vector3(screenPosition)).origin;
}

engine::Camera* Kel_Utils::GetUICamera() {
    for (engine::Canvas* canvas : engine::Canvas::allCanvases()) {
        // Nested and inactive canvases are passed over. A root canvas whose camera is missing or
        // disabled doesn't end the search either; the next canvas gets its turn.
        if (!canvas->IsRootCanvas() || !canvas->IsActiveAndEnabled()) continue;
        engine::Camera* camera = canvas->worldCamera();
        if (camera && camera->IsActiveAndEnabled()) return camera;
    }
    return nullptr;
}

engine::Vector3 Kel_Utils::GetUIPosition(engine::Vector3 uiPosition) {
    engine::Camera* uiCamera = GetUICamera();
    if (!uiCamera) {
        MnDebug::LogError("[Kel_Utils] GetUIPosition: no interface camera.");
        return uiPosition;
    }
    // The other overload does the conversion and checks for the main camera itself.
    return GetUIPosition(uiPosition, *uiCamera);
}

engine::Vector3 Kel_Utils::GetUIPosition(engine::Vector3 uiPosition,
                                         const engine::Camera& uiCamera) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        MnDebug::LogError("[Kel_Utils] GetUIPosition: no main camera.");
        return uiPosition;
    }
    // The viewport position links the two cameras: the interface camera converts the point into
    // it, and the main camera converts it back into its own world.
    const engine::Vector3 viewport = uiCamera.WorldToViewportPoint(uiPosition);
    engine::Vector3 world = camera->ViewportToWorldPoint(viewport);
    // The interface plane's depth means nothing to the game camera: keep the world plane.
    world.z = 0.0f;
    return world;
}

engine::GameObject* Kel_Utils::CreateGameObject(const std::string& name) {
    return engine::Engine::Current().GetScene().CreateGameObject(name);
}

void Kel_Utils::AttachTo(engine::GameObject* parent, engine::GameObject* child) {
    if (!child) return;
    child->transform().SetParent(parent ? &parent->transform() : nullptr, false);
    // The reset has to follow SetParent because it writes local values, which are relative to the
    // new parent.
    ResetWithTransform(child);
}

void Kel_Utils::ResetWithTransform(engine::GameObject* object) {
    if (object) ResetWithTransform(object->transform());
}

void Kel_Utils::ResetWithTransform(engine::Transform& transform) {
    transform.SetLocalPosition(engine::Vector3::zero());
    transform.SetLocalScale(engine::Vector3::one());
    transform.SetLocalRotation(0.0f);
}

engine::Rigidbody2D* Kel_Utils::ResetWithBody(engine::Rigidbody2D* body) {
    // A null body is handed back as null, so the caller still has to check the result.
    if (!body) return body;
    body->SetVelocity(engine::Vector2::zero());
    body->SetGravityScale(0.0f);
    return body;
}

void Kel_Utils::SetTag(engine::GameObject* obj, const std::string& tag) {
    if (!obj) {
        MnDebug::LogError("[SetTag] object is null.");
        return;
    }
    ForTree(*obj, [&tag](engine::GameObject& o) { o.SetTag(tag); });
}

void Kel_Utils::SetAllLayerChange(engine::GameObject* obj, int layerIndex) {
    // Unlike SetTag, a null object is ignored without a diagnostic.
    if (!obj) return;
    ForTree(*obj, [layerIndex](engine::GameObject& o) { o.SetLayer(layerIndex); });
}

bool Kel_Utils::IsNetworkConnected() {
    // Reads the run's setting only; no connection is attempted.
    return !engine::RunSettings::Current().offline;
}

MnIPools* Kel_Utils::PlayToScoreParticle(int count) {
    MnIPools* effect = ObjectPoolManager::Instance()->Pop<MnIPools>("FX_UI_Score");
    if (!effect) return nullptr;
    engine::GameObject* object = effect->PoolObject();
    // An effect without an object is still returned, but its emission rate and position stay as
    // they were.
    if (!object) return effect;
    // Pooled effects are reused, so the rate is written on each call; otherwise one set for an
    // earlier count could remain.
    for (engine::ParticleSystem* particles :
         object->GetComponentsInChildren<engine::ParticleSystem>(true))
        particles->rateOverTime = static_cast<float>(count);
    // One unit above the visible top: a half-height of 5 places the effect at y = 6. Without a
    // main camera GetScreenSize gives zero, so y is 1.
    object->transform().SetPosition(engine::Vector3(0.0f, GetScreenSize().y + 1.0f, 0.0f));
    return effect;
}
