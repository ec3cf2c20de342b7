// SDL events pushed into SDL's queue reach the engine through the pump, once per frame.
#include <gtest/gtest.h>

#include <vector>

#include "app/EventPump.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace {

using engine::Vector2;

// Each test gets a fresh SDL, engine and pump, so no held pointer or queued event carries over
// from the test before. The tests hand raw SDL events to Frame, which pushes them and runs one
// engine frame, then read the result back through In.
class PumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With both hints off SDL itself makes no mouse copies of touches and no touch copies of
        // mouse presses. The copies these tests need are pushed by hand, marked with
        // SDL_TOUCH_MOUSEID or SDL_MOUSE_TOUCHID.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        engine::EngineOptions options;
        options.screenWidth = 1000;
        options.screenHeight = 2000;
        m_engine.emplace(options);
        // The pump is built on the engine, so the engine has to exist first, and SDL's event
        // system before both.
        m_pump.emplace(*m_engine, nullptr);
        m_pump->Attach();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the pump refers to the engine.
        m_pump.reset();
        m_engine.reset();
        SDL_Quit();
    }

    // Pushes the events, then runs one frame, whose Input phase pumps them.
    void Frame(std::vector<SDL_Event> events) {
        // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a
        // negative number on an error. A failed push leaves Frame before the frame is run.
        for (auto& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        m_engine->RunSimulatedFrame();
    }
    const engine::InputState& In() { return m_engine->GetInput(); }

    // Positions are whole window pixels counted from the top left. Motion and button events use
    // different members of the SDL_Event union, hence the branch on the type.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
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
    // SDL gives finger positions as fractions of the window from 0 to 1, also from the top left,
    // unlike the mouse's pixels.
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
    static SDL_Event Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        return e;
    }
    static SDL_Event Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }

    // Declared before the pump, so that even without TearDown the pump would be destroyed first.
    std::optional<engine::Engine> m_engine;
    std::optional<app::EventPump> m_pump;
};

void ExpectAt(const engine::InputState& in, Vector2 p) {
    EXPECT_FLOAT_EQ(in.PointerPosition().x, p.x);
    EXPECT_FLOAT_EQ(in.PointerPosition().y, p.y);
}

// On the 1000 by 2000 screen, pixel 99 has its centre at 99.5, and row 0 from the top becomes 2000
// - 0 - 0.5 = 1999.5 from the bottom.
TEST_F(PumpTest, MouseLeftButtonIsThePointerWithYFlipped) {
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 99, 0)});
    EXPECT_TRUE(In().PointerDownThisFrame());
    ExpectAt(In(), {99.5f, 1999.5f});  // pixel centres, origin bottom left
    Frame({Mouse(SDL_MOUSEMOTION, 500, 1999)});
    EXPECT_TRUE(In().PointerHeld());
    // The press shows for one frame only, while the held state lasts until the release.
    EXPECT_FALSE(In().PointerDownThisFrame());
    ExpectAt(In(), {500.5f, 0.5f});
    Frame({Mouse(SDL_MOUSEBUTTONUP, 500, 1999)});
    EXPECT_TRUE(In().PointerUpThisFrame());
    EXPECT_FALSE(In().PointerHeld());
}

TEST_F(PumpTest, TouchFeedsThePointerAndSyntheticDuplicatesAreDropped) {
    // A tap as a touch screen reports it: SDL's mouse copy of a touch comes before the touch.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 250, 200, SDL_TOUCH_MOUSEID),
           Finger(SDL_FINGERDOWN, 0.25f, 0.1f)});
    EXPECT_TRUE(In().PointerDownThisFrame());
    // 0.25 × 1000 = 250 and 2000 - 0.1 × 2000 = 1800. Had the mouse copy won, the half pixel would
    // show: 250.5 and 1799.5.
    ExpectAt(In(), {250, 1800});
    EXPECT_EQ(In().Touches().size(), 1u);

    // A second finger and the mouse don't take the pointer from the first finger.
    Frame({Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 8), Mouse(SDL_MOUSEMOTION, 10, 10),
           Finger(SDL_FINGERMOTION, 0.5f, 0.5f)});
    // The mouse motion would have given 10.5 and 1989.5, and finger 8 would have given 900 and
    // 200.
    ExpectAt(In(), {500, 1000});
    Frame({Finger(SDL_FINGERUP, 0.9f, 0.9f, 8)});
    // Finger 8 is lifted, but finger 7 still owns the pointer.
    EXPECT_TRUE(In().PointerHeld());

    Frame(
        {Mouse(SDL_MOUSEBUTTONUP, 500, 1000, SDL_TOUCH_MOUSEID), Finger(SDL_FINGERUP, 0.5f, 0.5f)});
    EXPECT_TRUE(In().PointerUpThisFrame());
    EXPECT_FALSE(In().PointerHeld());

    // The touch copy of a mouse press is dropped too: the real button owns the pointer.
    Frame({Finger(SDL_FINGERDOWN, 0, 0, 0, SDL_MOUSE_TOUCHID), Mouse(SDL_MOUSEBUTTONDOWN, 0, 0)});
    EXPECT_TRUE(In().PointerDownThisFrame());
    // The half pixels prove that the mouse press set the position: the touch copy at 0, 0 would
    // give 0 and 2000.
    ExpectAt(In(), {0.5f, 1999.5f});
    Frame({Finger(SDL_FINGERUP, 0, 0, 0, SDL_MOUSE_TOUCHID)});
    // The release of the dropped copy has to be dropped as well, or it would let go of a button
    // that is still down.
    EXPECT_TRUE(In().PointerHeld());
}

class PauseRecorder : public engine::Component {
public:
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
    std::vector<bool> calls;
};

TEST_F(PumpTest, BackKeysQuitResizeAndLifecycle) {
    // The back press lasts one frame, so an empty frame clears it. Escape and the Android back key
    // count alike.
    Frame({Key(SDLK_ESCAPE)});
    EXPECT_TRUE(In().BackPressed());
    Frame({});
    EXPECT_FALSE(In().BackPressed());
    Frame({Key(SDLK_AC_BACK)});
    EXPECT_TRUE(In().BackPressed());

    SDL_Event resize = Window(SDL_WINDOWEVENT_SIZE_CHANGED);
    // For a size change SDL carries the new width in data1 and the new height in data2.
    resize.window.data1 = 600;
    resize.window.data2 = 1200;
    Frame({resize});
    EXPECT_EQ(m_engine->ScreenWidth(), 600);
    EXPECT_EQ(m_engine->ScreenHeight(), 1200);

    auto* recorder = m_engine->GetScene().CreateGameObject("R")->AddComponent<PauseRecorder>();
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_Event foreground{};
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    // Losing focus with the pointer held releases it: its release would never come.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_TRUE(m_engine->ApplicationPaused());
    EXPECT_FALSE(In().PointerHeld());
    Frame({Window(SDL_WINDOWEVENT_FOCUS_GAINED), background, foreground});
    // The first true comes from the lost focus. The next frame then brings three changes at once,
    // and each is delivered in order: focus gained (false), background (true), foreground (false).
    EXPECT_EQ(recorder->calls, (std::vector<bool>{true, false, true, false}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Frame({quit});
    EXPECT_TRUE(m_engine->QuitRequested());
}

}  // namespace
