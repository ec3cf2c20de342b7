#pragma once
// Keyboard and game-controller play for the desktop, fed with SDL events by the app's event
// pump. Steering goes through the engine's pointer, as a finger would: a virtual finger goes
// down at the cannon's x (halfway up the screen, clear of the lobby's bottom sheet), moves
// sideways while a steering input is held and lifts when none is, so the game sees a touch
// and its own rules (start a level, fire while down, follow the finger) apply unchanged.
//
//   keyboard    ←/→ or A/D steer and fire while held; Space or Enter taps the focused
//               button; Tab / Shift+Tab or ↑/↓ move the focus; P pauses; F11 or Alt+Enter
//               toggles full screen (Escape is the back key, handled by the pump).
//   controller  left stick or d-pad ←/→ steer and fire; A fires while held during a level
//               and taps the focused button elsewhere; d-pad ↑/↓ move the focus; B is back;
//               Start pauses. Controllers are opened as they are plugged in.
#include <SDL.h>

#include <functional>
#include <map>
#include <optional>

#include "engine/Math.h"

namespace engine {

class Engine;

class DesktopControls {
public:
    // What the controls ask of the game and the window; an empty slot is skipped.
    struct Hooks {
        // The cannon's x on the screen (pixels); none: where the virtual finger last was.
        std::function<std::optional<float>()> cannonScreenX;
        // A level is being played (A fires instead of confirming).
        std::function<bool()> isPlaying;
        std::function<void()> togglePause;
        std::function<void()> toggleFullscreen;
    };

    // Screen widths a second the virtual finger travels at full deflection.
    static constexpr float kSteerSpeed = 1.2f;
    // Stick deflection (of 1) below which the stick counts as centred.
    static constexpr float kStickDeadZone = 0.25f;

    explicit DesktopControls(Engine& engine) : m_engine(engine) {}
    ~DesktopControls();
    DesktopControls(const DesktopControls&) = delete;
    DesktopControls& operator=(const DesktopControls&) = delete;

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Takes the event when it is a control's; false for everything else.
    bool Handle(const SDL_Event& e);
    // Once a frame after the events: the virtual finger goes down, moves or lifts. While the
    // real pointer is held (`pointerBusy`) it does not go down.
    void Update(float deltaTime, bool pointerBusy);
    // Lifts the virtual finger and forgets held inputs (the window lost focus).
    void Release();

    bool HoldsPointer() const { return m_fingerDown; }
    // −1 … 1: the steering held now (keys, d-pad and stick together).
    float Steering() const;

private:
    void KeyDown(const SDL_KeyboardEvent& key);
    void KeyUp(const SDL_KeyboardEvent& key);
    void ControllerButton(const SDL_ControllerButtonEvent& button, bool down);
    void Focus(int step);
    void Confirm();
    bool IsPlaying() const { return m_hooks.isPlaying && m_hooks.isPlaying(); }

    Engine& m_engine;
    Hooks m_hooks;
    bool m_keyLeft = false, m_keyRight = false;
    bool m_padLeft = false, m_padRight = false;
    float m_stick = 0.0f;
    bool m_fire = false;  // controller A held during a level
    bool m_fingerDown = false;
    std::optional<float> m_fingerX;
    std::map<SDL_JoystickID, SDL_GameController*> m_controllers;
};

}  // namespace engine
