#pragma once
// Moves a picture's alpha from _start to _end over _animationTime scaled seconds, then calls
// back and removes itself. FadeIn and FadeOut are its two directions.
#include <functional>

#include "engine/Routine.h"
#include "framework/MnExtention.h"

namespace engine {
class Graphic;
}

class Fade : public MnExtention {
public:
    engine::Graphic* _image = nullptr;
    float _animationTime = 0.7f;  // seconds
    float _start;                 // alpha from
    float _end;                   // alpha to
    float _time = 0.0f;           // 0..1 of the fade done

    void Kel_OnAwake() override;

protected:
    Fade(float start, float end) : _start(start), _end(end) {}
    // Sets the alpha to _start now, then moves it to _end; once there calls `completed` and
    // removes this component (at the end of that frame). Without a picture it completes at
    // once, with a diagnostic tagged `tag`.
    void Begin(const char* tag, std::function<void()> completed);

private:
    engine::Routine FadeSequence(std::function<void()> completed);
};
