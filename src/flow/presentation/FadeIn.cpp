/*
 * Steps a picture's alpha from 1 down to 0 and then reports back. StartFadeIn keeps the callback
 * in fadeInCompleted, which both the path without a picture and FadeSequence call before
 * destroying the component.
 */
#include "flow/presentation/FadeIn.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "framework/MnDebug.h"

void FadeIn::Kel_OnAwake() {
    _image = GetComponent<engine::Graphic>();
}

void FadeIn::StartFadeIn(std::function<void()> completed) {
    fadeInCompleted = std::move(completed);
    if (!_image) {
        MnDebug::LogError("[FadeIn] No picture to fade. object : " + gameObject()->name());
        if (fadeInCompleted) fadeInCompleted();
        GetScene().Destroy(this);
        return;
    }
    StartRoutine(FadeSequence().Named("FadeIn"));
}

engine::Routine FadeIn::FadeSequence() {
    _time = 0.0f;
    engine::Color color = _image->color;
    color.a = _start;
    _image->color = color;
    while (color.a != _end) {
        co_await engine::NextFrame{};
        _time = std::min(_time + engine::Time::deltaTime() / _animationTime, 1.0f);
        // Read again after the wait, so a tint changed elsewhere during the fade is kept and only
        // the alpha is overwritten.
        color = _image->color;
        color.a = _start + (_end - _start) * _time;
        _image->color = color;
    }
    if (fadeInCompleted) fadeInCompleted();
    GetScene().Destroy(this);
}
