#pragma once
// Fades a picture out from opaque to transparent over 0.7 s, then calls back and removes
// itself. Added to a picture (an Image or any interface graphic) when needed:
//     picture->AddComponent<FadeIn>()->StartFadeIn([] { ... });
// FadeOut is the mirror (transparent to opaque).
#include <functional>

#include "engine/Routine.h"
#include "framework/MnExtention.h"

namespace engine {
class Graphic;
}

class FadeIn : public MnExtention {
public:
    engine::Graphic* _image = nullptr;
    float _animationTime = 0.7f;  // seconds
    float _start = 1.0f;          // alpha from
    float _end = 0.0f;            // alpha to
    float _time = 0.0f;           // 0..1 of the fade done
    std::function<void()> fadeInCompleted;

    void Kel_OnAwake() override;

    // Sets the alpha to _start now, then moves it to _end by scaled time; once there calls
    // fadeInCompleted and removes this component (at the end of that frame). Without a
    // picture it completes at once, with a diagnostic.
    void StartFadeIn(std::function<void()> fadeInCompleted);

private:
    engine::Routine FadeSequence();
};
