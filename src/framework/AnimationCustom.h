#pragma once
// Plays the named clips of a screen part's engine Animation and calls a completion when the
// clip it started has ended ("UI_Popup_top_Open", "UI_Popup_top_close", "UI_Pause_press").
//
// The end is noticed in the first Update after the clip stopped playing, so the completion
// runs one frame after the clip's last pose, never inside Play. Template JSON:
//     {"type": "AnimationCustom"}   (on an object that has an "Animation")
#include <functional>
#include <string>

#include "engine/fx/Animation.h"
#include "framework/IAnimation.h"
#include "framework/MnExtention.h"

class AnimationCustom : public MnExtention, public IAnimation {
public:
    // The object's Animation, taken at creation.
    engine::Animation* _animation = nullptr;
    // The completion of the clip that plays.
    std::function<void()> _fnCompleted;
    // A clip was started and its end not yet reported.
    bool isPlaying = false;

    void Kel_OnAwake() override;
    void Kel_OnUpdate(float deltaTime) override;

    // Only while the object is switched on (otherwise nothing, and _fnCompleted is never
    // called): plays the clip and calls _fnCompleted once when no clip plays any more. A
    // second Play before that replaces the completion; the first is not called.
    void Play(const std::string& animationName, std::function<void()> _fnCompleted) override;
    // Stops the clip; its completion is dropped.
    void Stop(const std::string& animationName);
    // Stops every clip and shows the named one's first pose. A completion still pending is
    // called on the next frame, since no clip plays any more.
    void Reset(const std::string& animationName);
    // Any clip plays.
    bool IsPlaying() const;
};
