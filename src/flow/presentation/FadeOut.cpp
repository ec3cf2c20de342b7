/*
 * Steps a picture's alpha from 0 up to 1 and then reports back. The callback waits in
 * fadeOutCompleted while FadeSequence runs across frames; without a picture it is called at once.
 */
#include "flow/presentation/FadeOut.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "framework/MnDebug.h"

void FadeOut::Kel_OnAwake() {
    _image = GetComponent<engine::Graphic>();
}

void FadeOut::StartFadeOut(std::function<void()> completed) {
    fadeOutCompleted = std::move(completed);
    if (!_image) {
        MnDebug::LogError("[FadeOut] No picture to fade. object : " + gameObject()->name());
        if (fadeOutCompleted) fadeOutCompleted();
        GetScene().Destroy(this);
        return;
    }
    StartRoutine(FadeSequence().Named("FadeOut"));
}

engine::Routine FadeOut::FadeSequence() {
    _time = 0.0f;
    engine::Color color = _image->color;
    color.a = _start;
    _image->color = color;
    while (color.a != _end) {
        co_await engine::NextFrame{};
        // With the default 0.7 s, a frame of 0.07 s adds 0.1 to both _time and the alpha. The cap
        // at 1 gives an alpha of exactly 1, which ends the loop.
        _time = std::min(_time + engine::Time::deltaTime() / _animationTime, 1.0f);
        color = _image->color;
        color.a = _start + (_end - _start) * _time;
        _image->color = color;
    }
    if (fadeOutCompleted) fadeOutCompleted();
    GetScene().Destroy(this);
}
