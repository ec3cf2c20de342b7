/*
 * Turns pointer and back-key events into the state of the current frame, which the static Input
 * and Screen queries then read from the running engine. An event goes to the replay tape first,
 * then updates the held state, the one-frame edge flags and finger 0's touch. BeginFrame has to
 * run before the frame's events, or it would wipe their edges before game code sees them.
 */
#include "engine/Input.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/replay/Tape.h"

namespace engine {

void InputState::BeginFrame() {
    m_downThisFrame = false;
    m_upThisFrame = false;
    m_backPressed = false;
    // Ended touches were visible for one frame; the rest settle until they move again.
    std::erase_if(m_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : m_touches) t.phase = TouchPhase::Stationary;
}

void InputState::PointerDown(Vector2 p) {
    replay::Tape::NoteInput(replay::Tape::InputKind::Down, p);
    m_pointerPos = p;
    // A second press while held moves the pointer but adds neither an edge nor another touch.
    if (m_pointerDown) return;
    m_pointerDown = true;
    m_downThisFrame = true;
    m_touches.push_back(Touch{0, p, TouchPhase::Began});
}

void InputState::PointerMove(Vector2 p) {
    replay::Tape::NoteInput(replay::Tape::InputKind::Move, p);
    m_pointerPos = p;
    for (auto& t : m_touches)
        if (t.fingerId == 0 && t.phase != TouchPhase::Ended) {
            t.position = p;
            // A touch that moves in its first frame stays Began, so code that polls phases still
            // sees the start.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
        }
}

void InputState::PointerUp(Vector2 p) {
    replay::Tape::NoteInput(replay::Tape::InputKind::Up, p);
    m_pointerPos = p;
    // A release without a press only updates the position.
    if (!m_pointerDown) return;
    m_pointerDown = false;
    m_upThisFrame = true;
    for (auto& t : m_touches)
        if (t.fingerId == 0) {
            t.position = p;
            // The entry stays listed until the next BeginFrame, so a press and release within one
            // frame shows both edges and one Ended touch.
            t.phase = TouchPhase::Ended;
        }
}

void InputState::Back() {
    replay::Tape::NoteInput(replay::Tape::InputKind::Back);
    m_backPressed = true;
}

int Screen::width() {
    return Engine::Current().ScreenWidth();
}
int Screen::height() {
    return Engine::Current().ScreenHeight();
}
Rect Screen::safeArea() {
    return Engine::Current().SafeArea();
}

namespace {
const InputState& State() {
    return Engine::Current().GetInput();
}
}  // namespace

int Input::touchCount() {
    return static_cast<int>(State().Touches().size());
}
Touch Input::GetTouch(int index) {
    const auto& touches = State().Touches();
    // An index outside the list gives a default Touch, which reads as finger 0 in phase Began.
    if (index < 0 || index >= static_cast<int>(touches.size())) return Touch{};
    return touches[static_cast<std::size_t>(index)];
}
bool Input::GetMouseButton(int button) {
    return button == 0 && State().PointerHeld();
}
bool Input::GetMouseButtonDown(int button) {
    return button == 0 && State().PointerDownThisFrame();
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && State().PointerUpThisFrame();
}
Vector2 Input::mousePosition() {
    return State().PointerPosition();
}
bool Input::GetBackKeyDown() {
    return State().BackPressed();
}

}  // namespace engine
