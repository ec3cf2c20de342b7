/*
 * Turns SDL key and controller events into held flags and one-off actions, then plays them through
 * the engine's pointer as one virtual finger. Handle only records steering and fire; focus moves,
 * taps, back, pause and full screen happen at once. Update reads the flags once a frame, after the
 * events, and sends the PointerDown, PointerMove or PointerUp that follows from them. m_fingerDown
 * pairs the calls: each down is ended by one up, from Update or from Release. m_fingerX outlives
 * the lift, as the place to start from when the cannon's position is unknown.
 */
#include "engine/desktop/DesktopControls.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/UIFocus.h"

namespace engine {

namespace {
// SDL axis values run from -32768 to 32767, so full left divides to slightly below -1 and needs
// the clamp in Handle.
constexpr float kStickRange = 32767.0f;
}  // namespace

DesktopControls::~DesktopControls() {
    // The map owns every controller that Handle opened and that was not unplugged since.
    for (auto& [id, controller] : m_controllers) SDL_GameControllerClose(controller);
}

float DesktopControls::Steering() const {
    // A key and the d-pad pressed the same way count once, and left with right cancels out. The
    // stick is added on top: right key (1) with the stick at -0.5 steers at 0.5, right key with
    // the stick at 0.5 is cut to 1.
    float keys = float(m_keyRight || m_padRight) - float(m_keyLeft || m_padLeft);
    return std::clamp(keys + m_stick, -1.0f, 1.0f);
}

bool DesktopControls::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            KeyDown(e.key);
            // True for every key, also one KeyDown has no case for, so the caller can't tell from
            // the result whether the key did something.
            return true;
        case SDL_KEYUP:
            KeyUp(e.key);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is the device index here; a pushed event without a device opens nothing.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                m_controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Here `which` is the joystick's instance id, the key the map is filled with, not a
            // device index as in the event above.
            if (auto it = m_controllers.find(e.cdevice.which); it != m_controllers.end()) {
                SDL_GameControllerClose(it->second);
                m_controllers.erase(it);
            }
            // What the unplugged controller held is let go.
            m_stick = 0.0f;
            m_padLeft = m_padRight = m_fire = false;
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                const float value = std::clamp(float(e.caxis.value) / kStickRange, -1.0f, 1.0f);
                // With a dead zone of 0.25 a raw 8000 (0.244) gives 0 and a raw 8200 (0.2502) is
                // kept as it is, not rescaled to start from 0.
                m_stick = std::fabs(value) < kStickDeadZone ? 0.0f : value;
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            ControllerButton(e.cbutton, true);
            return true;
        case SDL_CONTROLLERBUTTONUP:
            ControllerButton(e.cbutton, false);
            return true;
        default:
            return false;
    }
}

void DesktopControls::KeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // Held keys and toggles act once; only focus moves repeat while a key is held.
    if (key.repeat) {
        if (sym == SDLK_TAB) Focus((key.keysym.mod & KMOD_SHIFT) ? -1 : 1);
        if (sym == SDLK_UP) Focus(-1);
        if (sym == SDLK_DOWN) Focus(1);
        // Repeats stop here, so a held F11 or P doesn't flip back and forth. A steering key still
        // held after Release doesn't steer again either until it is pressed anew.
        return;
    }
    switch (sym) {
        case SDLK_LEFT:
        case SDLK_a:
            m_keyLeft = true;
            break;
        case SDLK_RIGHT:
        case SDLK_d:
            m_keyRight = true;
            break;
        case SDLK_TAB:
            Focus((key.keysym.mod & KMOD_SHIFT) ? -1 : 1);
            break;
        case SDLK_UP:
            Focus(-1);
            break;
        case SDLK_DOWN:
            Focus(1);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (alt) {
                if (m_hooks.toggleFullscreen) m_hooks.toggleFullscreen();
                // Leaves before Confirm: Alt+Enter must not also tap the focused button.
                break;
            }
            Confirm();
            break;
        case SDLK_SPACE:
            Confirm();
            break;
        case SDLK_F11:
            if (m_hooks.toggleFullscreen) m_hooks.toggleFullscreen();
            break;
        case SDLK_p:
            if (m_hooks.togglePause) m_hooks.togglePause();
            break;
        default:
            break;
    }
}

void DesktopControls::KeyUp(const SDL_KeyboardEvent& key) {
    // Only steering has a held state to clear; the other keys did their work on the way down.
    switch (key.keysym.sym) {
        case SDLK_LEFT:
        case SDLK_a:
            m_keyLeft = false;
            break;
        case SDLK_RIGHT:
        case SDLK_d:
            m_keyRight = false;
            break;
        default:
            break;
    }
}

void DesktopControls::ControllerButton(const SDL_ControllerButtonEvent& button, bool down) {
    switch (button.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            m_padLeft = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            m_padRight = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            if (down) Focus(-1);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            if (down) Focus(1);
            break;
        case SDL_CONTROLLER_BUTTON_A:
            // Letting go clears the fire flag whether or not a level is still on, so an A pressed
            // in a level that ended meanwhile can't keep the finger down.
            if (!down)
                m_fire = false;
            else if (IsPlaying())
                m_fire = true;
            else
                Confirm();
            break;
        case SDL_CONTROLLER_BUTTON_B:
            if (down) m_engine.GetInput().Back();
            break;
        case SDL_CONTROLLER_BUTTON_START:
            if (down && m_hooks.togglePause) m_hooks.togglePause();
            break;
        default:
            break;
    }
}

void DesktopControls::Focus(int step) {
    // The first focus key shows where the focus is; the next ones move it.
    if (UIFocus::visible) {
        // Only the sign of step counts: one call moves the focus by one place.
        if (step > 0)
            UIFocus::Next();
        else
            UIFocus::Previous();
    }
    UIFocus::visible = true;
}

void DesktopControls::Confirm() {
    // Unlike Focus, the first press already acts; the frame is switched on to show which button
    // was tapped.
    UIFocus::visible = true;
    UIFocus::TapFocused();
}

void DesktopControls::Update(float deltaTime, bool pointerBusy) {
    InputState& input = m_engine.GetInput();
    const float width = float(m_engine.ScreenWidth());
    const float height = float(m_engine.ScreenHeight());
    const float steer = Steering();
    // Fire alone is enough to hold the finger down: it then stays where it landed, as there is no
    // steering to move it.
    const bool wanted = steer != 0.0f || m_fire;
    // Steering is play, not a walk through the buttons: the focus frame goes.
    if (wanted) UIFocus::visible = false;
    // A busy real pointer only keeps the finger from going down; one that is already down goes on
    // moving and lifts as usual.
    if (wanted && !m_fingerDown && !pointerBusy) {
        std::optional<float> x = m_hooks.cannonScreenX ? m_hooks.cannonScreenX() : std::nullopt;
        if (!x) x = m_fingerX;
        // Start place in order of preference: the cannon, the finger's last x, the middle of the
        // screen. At a width of 720 the range is 0 to 719; the inner max keeps the upper bound
        // from falling below the lower one at width 0, which std::clamp doesn't allow.
        m_fingerX = std::clamp(x.value_or(width / 2), 0.0f, std::max(width - 1.0f, 0.0f));
        m_fingerDown = true;
        input.PointerDown({*m_fingerX, height / 2});
    } else if (!wanted && m_fingerDown) {
        m_fingerDown = false;
        input.PointerUp({m_fingerX.value_or(width / 2), height / 2});
        return;
    }
    if (!m_fingerDown || steer == 0.0f) return;
    // Scaled by width and time, so the speed is the same at any window size and frame rate: full
    // deflection on 1000 pixels for 0.01 s moves 1.2 * 1000 * 0.01 = 12 pixels. A finger put down
    // above already moves in the same frame.
    const float x = *m_fingerX + steer * kSteerSpeed * width * deltaTime;
    m_fingerX = std::clamp(x, 0.0f, std::max(width - 1.0f, 0.0f));
    input.PointerMove({*m_fingerX, height / 2});
}

void DesktopControls::Release() {
    // Cleared even when no finger is down, or the next Update would put one down for a key whose
    // release went to another window.
    m_keyLeft = m_keyRight = m_padLeft = m_padRight = m_fire = false;
    m_stick = 0.0f;
    if (!m_fingerDown) return;
    m_fingerDown = false;
    const float width = float(m_engine.ScreenWidth());
    m_engine.GetInput().PointerUp(
        {m_fingerX.value_or(width / 2), float(m_engine.ScreenHeight()) / 2});
}

}  // namespace engine
