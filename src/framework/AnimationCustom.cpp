#include "framework/AnimationCustom.h"

#include "engine/GameObject.h"
#include "framework/MnDebug.h"

void AnimationCustom::Kel_OnAwake() {
    _animation = GetComponent<engine::Animation>();
    if (!_animation)
        MnDebug::LogError("[AnimationCustom] Can't find an Animation. object : " +
                          gameObject()->name());
}

void AnimationCustom::Play(const std::string& animationName, std::function<void()> fnCompleted) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    // Code (not a template) may add the Animation after this component woke.
    if (!_animation) _animation = GetComponent<engine::Animation>();
    if (!_animation) return;
    _fnCompleted = std::move(fnCompleted);
    _animation->Play(animationName);
    isPlaying = true;
}

void AnimationCustom::Kel_OnUpdate(float) {
    if (!isPlaying || !_animation || _animation->IsPlaying()) return;
    isPlaying = false;
    // Taken out first: the completion may start the next clip with a completion of its own.
    auto done = std::move(_fnCompleted);
    _fnCompleted = nullptr;
    if (done) done();
}

void AnimationCustom::Stop(const std::string& animationName) {
    if (_animation) _animation->Stop(animationName);
    isPlaying = false;
    _fnCompleted = nullptr;
}

void AnimationCustom::Reset(const std::string& animationName) {
    if (!_animation) return;
    _animation->Stop();
    _animation->Rewind(animationName);
}

bool AnimationCustom::IsPlaying() const {
    return _animation && _animation->IsPlaying();
}
