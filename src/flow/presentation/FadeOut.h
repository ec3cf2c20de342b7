#pragma once
// Fades a picture in from transparent to opaque over 0.7 s, then calls back and removes
// itself. Added to a picture (an Image or any interface graphic) when needed:
//     picture->AddComponent<FadeOut>()->StartFadeOut([] { ... });
// FadeIn is the mirror (opaque to transparent).
#include "flow/presentation/Fade.h"

class FadeOut : public Fade {
public:
    FadeOut() : Fade(0.0f, 1.0f) {}
    std::function<void()> fadeOutCompleted;

    void StartFadeOut(std::function<void()> completed) {
        fadeOutCompleted = std::move(completed);
        Begin("FadeOut", fadeOutCompleted);
    }
};
