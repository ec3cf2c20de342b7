#pragma once
// SDL events → the engine's input and app lifecycle, once per frame as an Input hook.
//
// The mouse's left button and the first finger on a touch screen both act as the primary
// pointer, whichever went down first owning it until it is released. SDL's synthetic events
// (touch made into mouse, mouse made into touch) are dropped, so set SDL_HINT_TOUCH_MOUSE_EVENTS
// and SDL_HINT_MOUSE_TOUCH_EVENTS to "0" before SDL_Init and one tap acts once either way.
// Keys and game controllers go to the desktop controls when the app gives the pump some
// (SetControls); their virtual finger and the real pointer take turns like mouse and finger.
// With a picture shape (UsePicture) the engine's screen is the largest rectangle of that shape
// in the window, centred, and pointer positions are mapped into it (clamped at its edges).
// Header-only so the tests can drive it with pushed events without linking the app.
#include <SDL.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/desktop/DesktopControls.h"
#include "engine/desktop/PictureFit.h"
#include "engine/replay/Tape.h"
#include "engine/ui/UIFocus.h"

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
        if (m_controls) {
            // The frame before this one's length (this one's isn't known yet), capped so a
            // stall doesn't throw the finger across the screen.
            const float dt = std::min(m_engine.GetTime().unscaledDeltaTime, 0.1f);
            m_controls->Update(dt, m_owner != Owner::None);
        }
    }

    // Keys and controllers from now on go to `controls` (null: back to the pump alone).
    void SetControls(engine::DesktopControls* controls) { m_controls = controls; }

    // Keeps the engine's screen at `aspectW` : `aspectH` within a drawable of `drawW` × `drawH`
    // pixels, now and on every resize.
    void UsePicture(int aspectW, int aspectH, int drawW, int drawH) {
        m_aspectW = aspectW;
        m_aspectH = aspectH;
        Fit(drawW, drawH);
    }
    // Where the engine's screen is in the drawable (pixels, top left origin).
    engine::PixelRect Picture() const {
        if (m_aspectW > 0) return m_picture;
        return {0, 0, m_engine.ScreenWidth(), m_engine.ScreenHeight()};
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
                engine::UIFocus::visible = false;
                if (m_owner == Owner::None && !VirtualFingerDown()) {
                    m_owner = Owner::Mouse;
                    input.PointerDown(FromWindow(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                // Hovering moves the pointer position too, as a desktop mouse does.
                if (e.motion.which == SDL_TOUCH_MOUSEID || m_owner == Owner::Finger ||
                    VirtualFingerDown())
                    break;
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
                if (IsMouseTouch(e.tfinger)) break;
                engine::UIFocus::visible = false;
                if (m_owner != Owner::None || VirtualFingerDown()) break;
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
                else if (m_controls)
                    m_controls->Handle(e);
                break;

            case SDL_KEYUP:
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERAXISMOTION:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (m_controls) m_controls->Handle(e);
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

    bool VirtualFingerDown() const { return m_controls && m_controls->HoldsPointer(); }

    // The drawable's size in pixels: the picture's surroundings.
    void DrawableSize(float* w, float* h) const {
        const engine::PixelRect picture = Picture();
        *w = m_aspectW > 0 ? static_cast<float>(m_drawW) : static_cast<float>(picture.w);
        *h = m_aspectW > 0 ? static_cast<float>(m_drawH) : static_cast<float>(picture.h);
    }
    // Drawable pixels (top left, y down) → screen pixels (bottom left, y up), kept inside the
    // picture: a press on a bar acts at the picture's edge.
    engine::Vector2 FromDrawable(float x, float y) const {
        const engine::PixelRect p = Picture();
        const float px = std::clamp(x - static_cast<float>(p.x), 0.0f,
                                    std::max(static_cast<float>(p.w) - 0.5f, 0.0f));
        const float py = std::clamp(y - static_cast<float>(p.y), 0.0f,
                                    std::max(static_cast<float>(p.h) - 0.5f, 0.0f));
        const float sx = ScreenW() / static_cast<float>(std::max(p.w, 1));
        const float sy = ScreenH() / static_cast<float>(std::max(p.h, 1));
        return {px * sx, (static_cast<float>(p.h) - py) * sy};
    }
    // Window coordinates (top left, y down, window units), at the centre of the pixel so the
    // result stays inside the screen.
    engine::Vector2 FromWindow(int x, int y) const {
        float dw = 0, dh = 0;
        DrawableSize(&dw, &dh);
        int w = static_cast<int>(dw), h = static_cast<int>(dh);
        if (m_window) SDL_GetWindowSize(m_window, &w, &h);
        if (w <= 0 || h <= 0) return {};
        return FromDrawable((static_cast<float>(x) + 0.5f) * dw / static_cast<float>(w),
                            (static_cast<float>(y) + 0.5f) * dh / static_cast<float>(h));
    }
    // Touch coordinates are fractions of the window from the top left.
    engine::Vector2 FromTouch(float x, float y) const {
        float dw = 0, dh = 0;
        DrawableSize(&dw, &dh);
        return FromDrawable(x * dw, y * dh);
    }

    void Fit(int drawW, int drawH) {
        m_drawW = drawW;
        m_drawH = drawH;
        m_picture = engine::FitPicture(drawW, drawH, m_aspectW, m_aspectH);
        m_engine.SetScreenSize(m_picture.w, m_picture.h);
    }

    void Pause(bool paused) {
        // A pointer held while the window loses focus would never see its release.
        engine::InputState& input = m_engine.GetInput();
        if (paused && m_controls) m_controls->Release();
        if (paused && m_owner != Owner::None) {
            m_owner = Owner::None;
            input.PointerUp(input.PointerPosition());
        }
        m_engine.SetApplicationPaused(paused);
    }

    void Resized(int width, int height) {
        // The event carries window units; the engine works in drawable pixels.
        if (m_window) SDL_GetWindowSizeInPixels(m_window, &width, &height);
        if (width <= 0 || height <= 0) return;
        if (m_aspectW > 0)
            Fit(width, height);
        else
            m_engine.SetScreenSize(width, height);
    }

    engine::Engine& m_engine;
    SDL_Window* m_window;
    Owner m_owner = Owner::None;
    SDL_FingerID m_finger = 0;
    engine::DesktopControls* m_controls = nullptr;
    int m_aspectW = 0, m_aspectH = 0;  // 0: the screen is the whole drawable
    int m_drawW = 0, m_drawH = 0;
    engine::PixelRect m_picture;
};

}  // namespace app
