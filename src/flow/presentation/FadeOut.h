#pragma once
// Fades a picture in from transparent to opaque over 0.7 s, then calls back and removes
// itself. Added to a picture (an Image or any interface graphic) when needed:
//     picture->AddComponent<FadeOut>()->StartFadeOut([] { ... });
// FadeIn is the mirror (opaque to transparent).
#include <functional>

#include "engine/Routine.h"
#include "framework/MnExtention.h"

namespace engine {
class Graphic;
}

class FadeOut : public MnExtention {
public:
    engine::Graphic* _image = nullptr;
    float _animationTime = 0.7f;  // seconds
    float _start = 0.0f;          // alpha from
    float _end = 1.0f;            // alpha to
    float _time = 0.0f;           // 0..1 of the fade done
    std::function<void()> fadeOutCompleted;

    void Kel_OnAwake() override;

    // Sets the alpha to _start now, then moves it to _end by scaled time; once there calls
    // fadeOutCompleted and removes this component (at the end of that frame). Without a
    // picture it completes at once, with a diagnostic.
    void StartFadeOut(std::function<void()> fadeOutCompleted);

private:
    engine::Routine FadeSequence();
};
