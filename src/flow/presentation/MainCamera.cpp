/*
 * Moves the camera by two means that write the same transform: tweens for glides and a per-frame
 * routine for shakes. A shake is ended by raising _shakeSerial, which the routine compares with
 * the number it was started with. Glides and the shop view end a shake before they move the
 * camera.
 */
#include "flow/presentation/MainCamera.h"

#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/PropertyReader.h"
#include "engine/render/Tween.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/SafetyAreaController.h"

namespace {

bool IsNotched() {
    return KelSafety::SafetyAreaController::Instance()->IsDeviceHaveNotchArea();
}

// Uniform over the unit disc, from the game's seeded generator.
engine::Vector2 InsideUnitCircle() {
    // Area grows with the square of the radius, so the root spreads the points evenly: a draw of
    // 0.25 gives radius 0.5, the circle that holds a quarter of the disc.
    const float radius = std::sqrt(Kel_Utils::RandomRange(0.0f, 1.0f));
    const float angle = Kel_Utils::RandomRange(0.0f, 2.0f * std::numbers::pi_v<float>);
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace

MainCamera* MainCamera::Get() {
    engine::Camera* camera = engine::Camera::main();
    MainCamera* main = camera ? camera->GetComponent<MainCamera>() : nullptr;
    if (!main) MnDebug::LogError("[MainCamera] The main camera has no MainCamera.");
    return main;
}

void MainCamera::Kel_OnAwake() {
    _mainCamera = GetComponent<engine::Camera>();
    _origPosition = transform().position();
}

float MainCamera::LobbyHeight(float yPos) const {
    // On a notched screen the caller's yPos is ignored.
    return IsNotched() ? kNotchLobbyYPos : yPos;
}

float MainCamera::PlayHeight() const {
    return IsNotched() ? kNotchPlayYPos : PlayToScenePlayYPos;
}

void MainCamera::GlideTo(float height, float duration) {
    // A shake left running would keep pulling the camera back to the play height.
    EndShake();
    engine::Vector3 target = transform().position();
    target.y = height;
    engine::Tween::Move(gameObject(), target, duration);
}

void MainCamera::PlayToSceneLobby(float yPos) {
    GlideTo(LobbyHeight(yPos), PlayToSceneLobbyTime);
}

void MainCamera::PlayToScenePlay() {
    GlideTo(PlayHeight(), PlayToScenePlayTime);
}

void MainCamera::PlayToShop() {
    EndShake();
    // A glide still running would carry the camera away from the position set next.
    engine::Tween::Stop(gameObject());
    transform().SetPosition({0.0f, 0.0f, kCameraZ});
}

void MainCamera::PlayCameraShake(float amount, float duration) {
    EndShake();
    _shaking = true;
    // EndShake has just raised the serial, so an older routine now holds a stale number and this
    // one the current number.
    StartRoutine(ShakeSequence(amount, duration, _shakeSerial).Named("PlayCameraShake"));
}

engine::Routine MainCamera::ShakeSequence(float amount, float duration, std::uint64_t shake) {
    const float startAmount = amount / 100.0f;
    float currentAmount = startAmount;
    float progress = 0.0f;
    float timer = 0.0f;
    while (timer <= duration) {
        // Tested before the transform is written, so an ended shake does not move the camera
        // again. It also leaves _shaking alone, which may by now belong to a newer shake.
        if (shake != _shakeSerial) co_return;  // ended, or replaced by a newer shake
        const float dt = engine::Time::deltaTime();
        // The rate depends on the duration: in a shake of 1 s, progress reaches 1 after 0.5 s.
        // Past 1 the last amplitude computed is held.
        progress += dt * duration * 2.0f;
        if (progress <= 1.0f) currentAmount = std::lerp(startAmount, 0.0f, progress);
        const engine::Vector2 offset = InsideUnitCircle() * currentAmount;
        transform().SetPosition(engine::Vector3(offset.x, PlayHeight() + offset.y, kCameraZ));
        timer += dt;
        co_await engine::NextFrame{};
    }
    if (shake != _shakeSerial) co_return;
    transform().SetPosition({0.0f, PlayHeight(), kCameraZ});
    _shaking = false;
}

void MainCamera::RegisterTemplateType() {
    engine::ComponentRegistry::Register(
        "MainCamera",
        [](engine::GameObject& owner, const nlohmann::json& properties,
           std::string* error) -> engine::Component* {
            auto* camera = owner.AddComponent<MainCamera>();
            engine::PropertyReader read(properties, "MainCamera");
            read.Float("playToScenePlayYPos", camera->PlayToScenePlayYPos);
            return read.Finish(error) ? camera : nullptr;
        });
}
