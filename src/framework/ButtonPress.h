#pragma once
// Press feedback of a button: it shrinks (or grows) to endPos while pressed, returns to
// exitPos when released or left, plays its sound on release, and after a click stays locked
// for one second, so a button reacts at most once a second.
//
// Interface feedback runs on the unscaled clock: the pause screen sets the time scale to 0,
// and its buttons must still move and unlock. That is why the scale tween is its own and not
// an engine::Tween (which follows the scaled clock); the easing is the same default, a
// quadratic ease-in-out.
//
// The release sound is the sound asset "Sound/" + buttonName, played once at full volume on
// a temporary audio object through the engine's audio (which traces it as a "sound" line).
// The game's sound manager is not in between: the button needs nothing of it but the clip.
//
// Template JSON (on an object with a "Button"; every key optional):
//     {"type": "ButtonPress", "endPos": [0.9, 0.9, 1], "exitPos": [1, 1, 1], "timer": 0.1,
//      "buttonName": "button", "isContinueClicked": false}
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/MnExtention.h"

namespace engine {
class Button;
}

class ButtonPress : public MnExtention {
public:
    static constexpr float kReleaseSeconds = 0.1f;
    static constexpr float kLockSeconds = 1.0f;

    // Scale while pressed.
    engine::Vector3 endPos{1.0f, 1.0f, 1.0f};
    // Scale after release; (0, 0, 0) means (1, 1, 1).
    engine::Vector3 exitPos{0.0f, 0.0f, 0.0f};
    // Seconds of the press and leave tweens.
    float timer = 0.1f;
    // Sound played on release; empty for none.
    std::string buttonName;
    // Clicks do not lock the button.
    bool isContinueClicked = false;
    // The lock after a click: seconds so far, and whether it runs.
    float touchTimer = 0.0f;
    bool touchTimerStart = false;

    void Kel_OnAwake() override;
    void OnEnable() override;
    void Kel_OnUpdate(float deltaTime) override;

    // The button's reactions; the Button calls them, tests may too.
    void OnPress();
    void OnRelease();
    void OnLeave();
    void OnClick();

    // The button is clickable (its interactable flag).
    bool IsClickable() const;
    engine::Button* GetButton() const { return _button.Get(); }
    // A scale tween is running.
    bool IsTweening() const { return _tweenActive; }

    bool Configure(const nlohmann::json& properties, std::string* error);

private:
    engine::Vector3 ExitScale() const;
    void TweenScale(engine::Vector3 to, float seconds);
    void AdvanceTween(float seconds);
    void PlaySound() const;

    engine::Ref<engine::Button> _button;
    bool _tweenActive = false;
    engine::Vector3 _tweenFrom;
    engine::Vector3 _tweenTo;
    float _tweenSeconds = 0.0f;
    float _tweenElapsed = 0.0f;
};
