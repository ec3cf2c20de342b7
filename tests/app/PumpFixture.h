/*
 * Lets a test feed hand-built SDL events to an engine through the event pump and look at the
 * resulting input state. SetUp builds a 1000 by 2000 engine and attaches the pump; a test then
 * builds events with the static helpers, passes them to Frame and reads the outcome through In.
 * SDL's queue is shared by the whole process, so each test starts SDL afresh and quits it at the
 * end.
 */
#pragma once
// An engine with the event pump attached, fed by events pushed into SDL's queue.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/EventPump.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace pumptest {

using engine::Vector2;

class PumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With both hints off, SDL makes no mouse events out of touches and no touches out of
        // mouse events, so a test sees just the kind it pushed.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        engine::EngineOptions options;
        options.screenWidth = 1000;
        options.screenHeight = 2000;
        m_engine.emplace(options);
        m_pump.emplace(*m_engine, nullptr);
        m_pump->Attach();
    }
    void TearDown() override {
        // Reverse order of SetUp: the pump was built on a reference to the engine, so it goes
        // first. Both resets also work on empty optionals, as when SDL_Init failed and SetUp
        // returned early.
        m_pump.reset();
        m_engine.reset();
        SDL_Quit();
    }

    // Pushes the events, then runs one frame, whose Input phase pumps them.
    void Frame(std::vector<SDL_Event> events) {
        // A failed push leaves Frame before the engine runs, but the calling test goes on.
        // SDL_PushEvent returns 1 when the event was queued and 0 when a filter dropped it.
        for (auto& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        m_engine->RunSimulatedFrame();
    }
    const engine::InputState& In() { return m_engine->GetInput(); }

    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so the position must go into the member that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // SDL gives touch positions as fractions of the window, 0 to 1, while Mouse takes whole
    // pixels.
    static SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger = 7,
                            SDL_TouchID touch = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Key(SDL_Keycode key, Uint32 type = SDL_KEYDOWN, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }

    // Declared before the pump, so that plain member destruction also ends the pump first.
    std::optional<engine::Engine> m_engine;
    std::optional<app::EventPump> m_pump;
};

inline void ExpectAt(const engine::InputState& in, Vector2 p) {
    EXPECT_FLOAT_EQ(in.PointerPosition().x, p.x);
    EXPECT_FLOAT_EQ(in.PointerPosition().y, p.y);
}

}  // namespace pumptest
