/*
 * Attaches four listeners to the Button on the same object and turns its events into a scale
 * tween, a sound and a timed click lock. Press, release and leave start a tween, which the
 * per-frame update advances before it counts the lock's time. The button's interactable flag ties
 * these together: a click clears it, the update or a re-enable sets it again, and while it is
 * false the press, release and leave reactions do nothing.
 */
#include "framework/ButtonPress.h"

#include <tweeny/tweeny.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/assets/AssetRefs.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/PropertyReader.h"
#include "engine/ui/Button.h"
#include "framework/MnDebug.h"

namespace {

// [x, y] or [x, y, z]; a missing z is 1, as scales are.
bool ReadScale(const nlohmann::json& p, const char* key, engine::Vector3& out, std::string* error) {
    // A missing key counts as success and leaves the caller's value in out untouched.
    if (!p.contains(key)) return true;
    const nlohmann::json& v = p[key];
    const bool ok =
        v.is_array() && (v.size() == 2 || v.size() == 3) &&
        std::all_of(v.begin(), v.end(), [](const nlohmann::json& n) { return n.is_number(); });
    if (!ok) {
        if (error)
            *error = std::string("[ButtonPress] \"") + key + "\" must be [x, y] or [x, y, z]";
        return false;
    }
    out = {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 1.0f};
    return true;
}

}  // namespace

void ButtonPress::Kel_OnAwake() {
    _button = GetComponent<engine::Button>();
    engine::Button* button = _button.Get();
    if (!button) {
        MnDebug::LogError("[ButtonPress] Can't find a Button. object : " + gameObject()->name());
        return;
    }
    // The button outlives its listeners only if this component is destroyed alone; the
    // handle makes a lapsed listener do nothing.
    engine::Ref<ButtonPress> self(this);
    button->onPress.push_back([self] {
        if (self) self->OnPress();
    });
    button->onRelease.push_back([self] {
        if (self) self->OnRelease();
    });
    button->onLeave.push_back([self] {
        if (self) self->OnLeave();
    });
    button->onClick.push_back([self] {
        if (self) self->OnClick();
    });
}

// Unlocks at once when the object is switched on, even if a click lock had time left; unless
// another click restarts the timer, its end then merely sets the flag again.
void ButtonPress::OnEnable() {
    if (_button) _button->interactable = true;
}

bool ButtonPress::IsClickable() const {
    return _button && _button->interactable;
}

engine::Vector3 ButtonPress::ExitScale() const {
    return exitPos == engine::Vector3::zero() ? engine::Vector3::one() : exitPos;
}

void ButtonPress::OnPress() {
    if (!IsClickable()) return;
    TweenScale(endPos, timer);
}

void ButtonPress::OnRelease() {
    if (!IsClickable()) return;
    if (!buttonName.empty()) PlaySound();
    TweenScale(ExitScale(), kReleaseSeconds);
}

void ButtonPress::OnLeave() {
    if (!IsClickable()) return;
    TweenScale(ExitScale(), timer);
}

void ButtonPress::OnClick() {
    if (isContinueClicked || !_button) return;
    _button->interactable = false;
    touchTimer = 0.0f;
    touchTimerStart = true;
}

void ButtonPress::Kel_OnUpdate(float) {
    const float dt = engine::Time::unscaledDeltaTime();
    // Runs before the early return below, so the scale moves whether or not a lock is counting.
    AdvanceTween(dt);
    if (!touchTimerStart) return;
    touchTimer += dt;
    if (touchTimer >= kLockSeconds) {
        touchTimer = 0.0f;
        touchTimerStart = false;
        if (_button) _button->interactable = true;
    }
}

void ButtonPress::TweenScale(engine::Vector3 to, float seconds) {
    // Starting from the present scale lets a new tween take over a running one without a jump: a
    // release at 0.95 on the way to 0.9 grows back from 0.95.
    _tweenFrom = transform().localScale();
    _tweenTo = to;
    _tweenSeconds = seconds;
    _tweenElapsed = 0.0f;
    _tweenActive = true;
    // A zero or negative duration reaches the target inside this call instead of waiting for the
    // next update.
    if (seconds <= 0.0f) AdvanceTween(0.0f);
}

void ButtonPress::AdvanceTween(float seconds) {
    if (!_tweenActive) return;
    _tweenElapsed += seconds;
    // Progress is capped at 1, so a long frame cannot overshoot. With 0.1 seconds from scale 1 to
    // 0.9, 0.025 seconds gives p = 0.25, which eases to 0.125 and a scale of 0.9875.
    const float p = _tweenSeconds > 0.0f ? std::min(_tweenElapsed / _tweenSeconds, 1.0f) : 1.0f;
    const auto& ease = tweeny::easing::quadraticInOut;
    transform().SetLocalScale({ease.run(p, _tweenFrom.x, _tweenTo.x),
                               ease.run(p, _tweenFrom.y, _tweenTo.y),
                               ease.run(p, _tweenFrom.z, _tweenTo.z)});
    if (p >= 1.0f) {
        // Sets the exact target, free of rounding left by the easing.
        transform().SetLocalScale(_tweenTo);
        _tweenActive = false;
    }
}

void ButtonPress::PlaySound() const {
    const std::string key = "Sound/" + buttonName;
    std::shared_ptr<engine::AudioClip> clip = engine::LoadSoundNow(key);
    if (!clip) {
        MnDebug::LogWarning("[ButtonPress] Can't find a sound. key : " + key);
        return;
    }
    engine::AudioSource::PlayClipAtPoint(std::move(clip), transform().position(), 1.0f);
}

bool ButtonPress::Configure(const nlohmann::json& properties, std::string* error) {
    if (!properties.is_object()) return true;
    // The two scales are arrays and are read by hand; a malformed one ends the call before the
    // remaining keys are read.
    if (!ReadScale(properties, "endPos", endPos, error)) return false;
    if (!ReadScale(properties, "exitPos", exitPos, error)) return false;
    engine::PropertyReader read(properties, "ButtonPress");
    read.Float("timer", timer);
    read.String("buttonName", buttonName);
    read.Bool("isContinueClicked", isContinueClicked);
    return read.Finish(error);
}
