#pragma once
// The component through which the engine's calls reach a StateManager's current state
// object: per-frame, per-step and trigger contacts on the forwarding object.
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "framework/FSMBase.h"

class StateActionDelegate : public engine::Component {
public:
    // The state object to forward to; null forwards nothing.
    void SetFSMState(std::shared_ptr<FSMBase> fsmBase) { _fsmBase = std::move(fsmBase); }
    const std::shared_ptr<FSMBase>& GetFSMState() const { return _fsmBase; }

    // True when the screen-space interface has an element at that screen position.
    bool IsPointerOverUIObject(engine::Vector2 touchPos) const;

    // Each call holds the state object, so a handler that changes or resets the machine
    // doesn't free the object it runs on.
    void Update(float deltaTime) override;
    void FixedUpdate(float fixedDeltaTime) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

private:
    std::shared_ptr<FSMBase> _fsmBase;
};
