#pragma once
// Base of the components that advance after the routines of a frame (frame step 4, in the
// engine's Late phase) with the scaled deltaTime: Animation and Animator. Sampling there puts
// clips after every Update and routine step, so a clip's pose wins over what they set, and a
// routine's WaitUntil sees a clip's end on the frame after the step that reached it.
#include "engine/Component.h"

namespace engine {

class LateAnimated : public Component {
public:
    ~LateAnimated() override;

protected:
    // Joins and leaves the per-frame walk; subclasses that override these call them.
    void OnEnable() override;
    void OnDisable() override;
    // Once a frame while active and enabled, in the order they were enabled. May play, stop,
    // enable, disable or destroy any component, this one included.
    virtual void LateAdvance(float deltaTime) = 0;

private:
    friend struct LateWalk;
    bool m_joined = false;
};

}  // namespace engine
