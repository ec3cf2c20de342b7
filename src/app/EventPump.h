#pragma once
// SDL events → the engine's input and app lifecycle, once per frame as an Input hook.
//
// The mouse's left button and the first finger on a touch screen both act as the primary
// pointer, whichever went down first owning it until it is released. SDL's synthetic events
// (touch made into mouse, mouse made into touch) are dropped, so set SDL_HINT_TOUCH_MOUSE_EVENTS
// and SDL_HINT_MOUSE_TOUCH_EVENTS to "0" before SDL_Init and one tap acts once either way.
// Header-only so the tests can drive it with pushed events without linking the app.
#include <SDL.h>

#include "engine/Engine.h"
#include "engine/replay/Tape.h"

namespace app {

class EventPump {
public:
    // `window` gives the window size for mouse coordinates; null (tests) means event
    // coordinates are engine screen pixels already.
    EventPump(engine::Engine& engine, SDL_Window* window) : m_engine(engine), m_window(window) {}

    // Registers Pump as the engine's Input hook; the pump must outlive the engine's frames.
    int Attach() {
        return m_engine.AddHook(engine::Engine::Phase::Input, [this](float) { Pump(); });
    }

    void Pump() {
        engine::replay::Tape::InputSource source;  // what the player did, for the replay
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e);
    }

    void Handle(const SDL_Event& e) {
        engine::InputState& input = m_engine.GetInput();
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                m_engine.RequestQuit();
                break;

            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                if (m_owner == Owner::None) {
                    m_owner = Owner::Mouse;
                    input.PointerDown(FromWindow(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                // Hovering moves the pointer position too, as a desktop mouse does.
                if (e.motion.which == SDL_TOUCH_MOUSEID || m_owner == Owner::Finger) break;
                input.PointerMove(FromWindow(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                if (m_owner == Owner::Mouse) {
                    m_owner = Owner::None;
                    input.PointerUp(FromWindow(e.button.x, e.button.y));
                }
                break;

            case SDL_FINGERDOWN:
                if (IsMouseTouch(e.tfinger) || m_owner != Owner::None) break;
                m_owner = Owner::Finger;
                m_finger = e.tfinger.fingerId;
                input.PointerDown(FromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                if (IsMouseTouch(e.tfinger) || !OwnsFinger(e.tfinger)) break;
                input.PointerMove(FromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (IsMouseTouch(e.tfinger) || !OwnsFinger(e.tfinger)) break;
                m_owner = Owner::None;
                input.PointerUp(FromTouch(e.tfinger.x, e.tfinger.y));
                break;

            case SDL_KEYDOWN:
                if (e.key.repeat == 0 &&
                    (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                    input.Back();
                break;

            case SDL_APP_WILLENTERBACKGROUND:
                Pause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                Pause(false);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        Pause(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        Pause(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        Resized(e.window.data1, e.window.data2);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }

private:
    enum class Owner { None, Mouse, Finger };

    static bool IsMouseTouch(const SDL_TouchFingerEvent& f) {
        return f.touchId == SDL_MOUSE_TOUCHID;
    }
    bool OwnsFinger(const SDL_TouchFingerEvent& f) const {
        return m_owner == Owner::Finger && f.fingerId == m_finger;
    }

    float ScreenW() const { return static_cast<float>(m_engine.ScreenWidth()); }
    float ScreenH() const { return static_cast<float>(m_engine.ScreenHeight()); }

    // Window coordinates (top left, y down, window units) → screen pixels (bottom left, y up),
    // at the centre of the pixel so the result stays inside the screen.
    engine::Vector2 FromWindow(int x, int y) const {
        int w = m_engine.ScreenWidth(), h = m_engine.ScreenHeight();
        if (m_window) SDL_GetWindowSize(m_window, &w, &h);
        if (w <= 0 || h <= 0) return {};
        const float sx = ScreenW() / static_cast<float>(w);
        const float sy = ScreenH() / static_cast<float>(h);
        return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(h - y) - 0.5f) * sy};
    }
    // Touch coordinates are fractions of the window from the top left.
    engine::Vector2 FromTouch(float x, float y) const {
        return {x * ScreenW(), (1.0f - y) * ScreenH()};
    }

    void Pause(bool paused) {
        // A pointer held while the window loses focus would never see its release.
        engine::InputState& input = m_engine.GetInput();
        if (paused && m_owner != Owner::None) {
            m_owner = Owner::None;
            input.PointerUp(input.PointerPosition());
        }
        m_engine.SetApplicationPaused(paused);
    }

    void Resized(int width, int height) {
        // The event carries window units; the engine works in drawable pixels.
        if (m_window) SDL_GetWindowSizeInPixels(m_window, &width, &height);
        if (width > 0 && height > 0) m_engine.SetScreenSize(width, height);
    }

    engine::Engine& m_engine;
    SDL_Window* m_window;
    Owner m_owner = Owner::None;
    SDL_FingerID m_finger = 0;
};

}  // namespace app
