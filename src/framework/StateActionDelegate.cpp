#include "framework/StateActionDelegate.h"

#include "engine/ui/UIHitTest.h"

namespace {

// The one place the interface canvas's hit test connects once the canvas exists; until
// then no interface element can be under the pointer.
bool InterfaceHitTest(engine::Vector2 screenPosition) {
    return engine::UIHitTest::IsPointerOverUI(screenPosition);
}

}  // namespace

bool StateActionDelegate::IsPointerOverUIObject(engine::Vector2 touchPos) const {
    return InterfaceHitTest(touchPos);
}

void StateActionDelegate::Update(float deltaTime) {
    if (auto state = _fsmBase) state->FSM_OnUpdate(deltaTime);
}

void StateActionDelegate::FixedUpdate(float fixedDeltaTime) {
    if (auto state = _fsmBase) state->FSM_OnFixedUpdate(fixedDeltaTime);
}

void StateActionDelegate::OnTriggerEnter2D(engine::Collider2D& other) {
    if (auto state = _fsmBase) state->FSM_OnContactEnter(other);
}

void StateActionDelegate::OnTriggerStay2D(engine::Collider2D& other) {
    if (auto state = _fsmBase) state->FSM_OnContactStay(other);
}

void StateActionDelegate::OnTriggerExit2D(engine::Collider2D& other) {
    if (auto state = _fsmBase) state->FSM_OnContactExit(other);
}
