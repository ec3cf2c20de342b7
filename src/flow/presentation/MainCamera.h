#pragma once
// The game camera's moves: glides between the lobby and play heights, the fixed view of the
// cannon shop, and shakes when balls burst or hit the floor. Sits on the main camera's object.
//
// Heights are world y of the camera; the camera always stays at x 0 and z −10 in play.
// Notched screens (KelSafety::SafetyAreaController) use fixed heights that clear the cut-out.
#include <cstdint>

#include "engine/Math.h"
#include "engine/Routine.h"
#include "framework/MnExtention.h"

namespace engine {
class Camera;
}

class MainCamera : public MnExtention {
public:
    static constexpr float kNotchLobbyYPos = -1.9f;
    static constexpr float kNotchPlayYPos = -1.0f;
    static constexpr float kCameraZ = -10.0f;

    engine::Camera* _mainCamera = nullptr;
    engine::Vector3 _origPosition;
    float PlayToSceneLobbyYPos = -0.8f;
    float PlayToSceneLobbyTime = 0.3f;  // seconds
    // Set in the scene; 0 unless set.
    float PlayToScenePlayYPos = 0.0f;
    float PlayToScenePlayTime = 0.5f;  // seconds

    // The MainCamera on the main camera's object; null (with a diagnostic) when there is none.
    static MainCamera* Get();

    void Kel_OnAwake() override;

    // Glide to the lobby height (yPos, or the notch height), over PlayToSceneLobbyTime with the
    // tween's default easing. Ends a running shake.
    void PlayToSceneLobby(float yPos);
    // Glide to the play height over PlayToScenePlayTime. Ends a running shake.
    void PlayToScenePlay();
    // At once to (0, 0, −10), the view of the shop screens. Ends glides and shakes.
    void PlayToShop();
    // Shakes around the play position with amplitude amount / 100 world units, easing to rest
    // as it goes, for `duration` seconds; then puts the camera back at the play position. A new
    // shake replaces one that is running.
    void PlayCameraShake(float amount, float duration);

    // The heights the camera uses on this screen.
    float LobbyHeight(float yPos) const;
    float PlayHeight() const;
    bool IsShaking() const { return _shaking; }

    // Makes "MainCamera" known to object templates (properties: "playToScenePlayYPos").
    static void RegisterTemplateType();

private:
    engine::Routine ShakeSequence(float amount, float duration, std::uint64_t shake);
    void GlideTo(float height, float duration);
    void EndShake() {
        ++_shakeSerial;
        _shaking = false;
    }

    std::uint64_t _shakeSerial = 0;
    bool _shaking = false;
};
