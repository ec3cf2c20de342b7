#pragma once
// Fades a picture out from opaque to transparent over 0.7 s, then calls back and removes
// itself. Added to a picture (an Image or any interface graphic) when needed:
//     picture->AddComponent<FadeIn>()->StartFadeIn([] { ... });
// FadeOut is the mirror (transparent to opaque).
#include "flow/presentation/Fade.h"

class FadeIn : public Fade {
public:
    FadeIn() : Fade(1.0f, 0.0f) {}
    std::function<void()> fadeInCompleted;

    void StartFadeIn(std::function<void()> completed) {
        fadeInCompleted = std::move(completed);
        Begin("FadeIn", fadeInCompleted);
    }
};
