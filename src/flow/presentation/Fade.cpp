/*
 * Runs an alpha fade as a routine, one step a frame. Begin either starts FadeSequence or, without
 * a picture, finishes on the spot; on both paths the callback runs before the component is
 * destroyed.
 */
#include "flow/presentation/Fade.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "framework/MnDebug.h"

void Fade::Kel_OnAwake() {
    _image = GetComponent<engine::Graphic>();
}

void Fade::Begin(const char* tag, std::function<void()> completed) {
    if (!_image) {
        MnDebug::LogError(std::string("[") + tag +
                          "] No picture to fade. object : " + gameObject()->name());
        if (completed) completed();
        GetScene().Destroy(this);
        return;
    }
    StartRoutine(FadeSequence(std::move(completed)).Named(tag));
}

engine::Routine Fade::FadeSequence(std::function<void()> completed) {
    _time = 0.0f;
    engine::Color color = _image->color;
    color.a = _start;
    _image->color = color;
    while (color.a != _end) {
        co_await engine::NextFrame{};
        // The clamp makes the last step land on the end value, which the loop's exact comparison
        // needs: from 1 to 0, 1 + (0 - 1) * 1 is exactly 0.
        _time = std::min(_time + engine::Time::deltaTime() / _animationTime, 1.0f);
        color = _image->color;
        color.a = _start + (_end - _start) * _time;
        _image->color = color;
    }
    if (completed) completed();
    GetScene().Destroy(this);
}
