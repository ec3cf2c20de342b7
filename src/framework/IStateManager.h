#pragma once
// A manager that owns a StateManager (the scene flow, the cannon).
#include <string>

#include "framework/StateValue.h"

namespace engine {
class Transform;
}

class IStateManager {
public:
    virtual ~IStateManager() = default;
    // Builds the StateManager and its table of state objects; runs from creation code.
    virtual void RegisterState() = 0;
    virtual void SetState(StateValue currentState) = 0;
    virtual StateValue GetState() const = 0;
    // Resets the StateManager and drops it.
    virtual void Reset() = 0;
    // The machine's name ("ScenePlayState"): the forwarding object's name and the trace's owner.
    virtual std::string GetStateName() const = 0;
    // The owner's own object; the forwarding object is placed under it.
    virtual engine::Transform* GetTransform() = 0;
};
