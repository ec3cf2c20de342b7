// Keyboard and controller play through pushed SDL events: the virtual finger, the focus and
// the keys that act at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PumpFixture.h"
#include "engine/desktop/DesktopControls.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFocus.h"

namespace {

using engine::DesktopControls;
using engine::UIFocus;
using pumptest::PumpTest;

// The screen is 1000 × 2000; the virtual finger goes down halfway up it.
constexpr float kMiddle = 1000.0f;
// How far the finger travels in one frame of the simulated clock at full deflection.
constexpr float kStep = DesktopControls::kSteerSpeed * 1000.0f / 60.0f;

class ControlsTest : public PumpTest {
protected:
    void SetUp() override {
        PumpTest::SetUp();
        controls.emplace(*m_engine);
        DesktopControls::Hooks hooks;
        hooks.cannonScreenX = [this] { return cannonX; };
        hooks.isPlaying = [this] { return playing; };
        hooks.togglePause = [this] { calls.push_back("pause"); };
        hooks.toggleFullscreen = [this] { calls.push_back("fullscreen"); };
        controls->SetHooks(hooks);
        m_pump->SetControls(&*controls);
        Frame({});  // the clock's first frame: from here on the previous frame is 1/60 s
    }
    void TearDown() override {
        UIFocus::Clear();
        m_pump->SetControls(nullptr);
        controls.reset();
        PumpTest::TearDown();
    }

    static SDL_Event Axis(Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        e.caxis.value = value;
        return e;
    }
    static SDL_Event Pad(Uint8 button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = button;
        return e;
    }

    // An overlay canvas with screens as its children, each a list of buttons.
    engine::GameObject* Canvas() {
        if (!canvas) {
            canvas = m_engine->GetScene().CreateGameObject("Canvas");
            canvas->AddComponent<engine::Canvas>();
        }
        return canvas;
    }
    engine::GameObject* Screen(const std::string& name) {
        engine::GameObject* screen = m_engine->GetScene().CreateGameObject(name, Canvas());
        screen->AddComponent<engine::RectTransform>()->SetSizeDelta({1080, 1920});
        return screen;
    }
    // A picture at (x, y) from the canvas's centre; a button when `button`.
    engine::GameObject* Picture(engine::GameObject* screen, const std::string& name, float x,
                                float y, engine::Vector2 size, bool button = true) {
        engine::GameObject* object = m_engine->GetScene().CreateGameObject(name, screen);
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition({x, y});
        object->AddComponent<engine::Image>();
        if (button) {
            auto* b = object->AddComponent<engine::Button>();
            b->onClick.push_back([this, name] { calls.push_back("click " + name); });
        }
        return object;
    }
    std::string FocusedName() {
        engine::Button* b = UIFocus::Focused();
        return b ? b->gameObject()->name() : "";
    }

    std::optional<DesktopControls> controls;
    std::optional<float> cannonX = 300.0f;
    bool playing = true;
    std::vector<std::string> calls;
    engine::GameObject* canvas = nullptr;
};

TEST_F(ControlsTest, HeldKeysPutAFingerDownAtTheCannonAndMoveItSideways) {
    struct Case {
        SDL_Keycode key;
        float direction;
    } cases[] = {{SDLK_RIGHT, 1}, {SDLK_d, 1}, {SDLK_LEFT, -1}, {SDLK_a, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        Frame({Key(c.key)});
        EXPECT_TRUE(In().PointerDownThisFrame());
        EXPECT_TRUE(controls->HoldsPointer());
        pumptest::ExpectAt(In(), {300.0f + c.direction * kStep, kMiddle});
        Frame({});
        pumptest::ExpectAt(In(), {300.0f + 2 * c.direction * kStep, kMiddle});
        EXPECT_TRUE(In().PointerHeld()) << "firing while held";
        Frame({Key(c.key, SDL_KEYUP)});
        EXPECT_TRUE(In().PointerUpThisFrame());
        EXPECT_FALSE(controls->HoldsPointer());
    }

    // Both ways at once steer nowhere; a finger pressed at the edge stays on the screen.
    Frame({Key(SDLK_LEFT), Key(SDLK_RIGHT)});
    EXPECT_FALSE(In().PointerHeld());
    cannonX = 995.0f;
    Frame({Key(SDLK_LEFT, SDL_KEYUP)});
    Frame({});
    EXPECT_FLOAT_EQ(In().PointerPosition().x, 999.0f);
    Frame({Key(SDLK_RIGHT, SDL_KEYUP)});

    // Without a cannon (none loaded) the finger starts where it last was.
    cannonX.reset();
    Frame({Key(SDLK_LEFT)});
    EXPECT_FLOAT_EQ(In().PointerPosition().x, 999.0f - kStep);
}

TEST_F(ControlsTest, TheMouseAndTheVirtualFingerTakeTurns) {
    // The mouse first: the keys wait for it to let go.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 100, 100), Key(SDLK_RIGHT)});
    EXPECT_FALSE(controls->HoldsPointer());
    pumptest::ExpectAt(In(), {100.5f, 1899.5f});
    Frame({Mouse(SDL_MOUSEBUTTONUP, 100, 100)});
    Frame({});
    EXPECT_TRUE(controls->HoldsPointer());
    // Now the keys: the mouse neither presses nor drags the finger away.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 900, 900), Mouse(SDL_MOUSEMOTION, 900, 900)});
    EXPECT_LT(In().PointerPosition().x, 400.0f);
    // Losing the window lifts the finger and forgets the key.
    Frame({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(In().PointerHeld());
    Frame({Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_FALSE(In().PointerHeld());
}

TEST_F(ControlsTest, TheStickSteersByItsDeflectionAndAFiresDuringALevel) {
    Frame({Axis(3000)});  // inside the dead zone
    EXPECT_FALSE(In().PointerHeld());
    Frame({Axis(-16384)});
    EXPECT_TRUE(In().PointerDownThisFrame());
    EXPECT_NEAR(In().PointerPosition().x, 300.0f - 0.5f * kStep, 0.01f);
    Frame({Axis(0)});
    EXPECT_TRUE(In().PointerUpThisFrame());

    // A holds the finger down where the cannon is, without moving it.
    Frame({Pad(SDL_CONTROLLER_BUTTON_A, true)});
    pumptest::ExpectAt(In(), {300.0f, kMiddle});
    Frame({});
    pumptest::ExpectAt(In(), {300.0f, kMiddle});
    Frame({Pad(SDL_CONTROLLER_BUTTON_A, false)});
    EXPECT_FALSE(In().PointerHeld());
    // The d-pad steers as the keys do.
    Frame({Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)});
    pumptest::ExpectAt(In(), {300.0f + kStep, kMiddle});
    // Unplugged, the controller lets go of what it held.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 42;
    Frame({removed});
    EXPECT_FALSE(In().PointerHeld());
}

TEST_F(ControlsTest, AControllerPluggedInDuringTheRunSteersAndUnpluggedLetsGo) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // SDL's virtual controller stands in for a real one, from its device events on.
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    Frame({});  // the controller is opened as it is announced
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767), 0);
    Frame({});
    Frame({});
    EXPECT_TRUE(controls->HoldsPointer());
    EXPECT_GT(In().PointerPosition().x, 300.0f);

    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    Frame({});
    Frame({});
    EXPECT_FALSE(In().PointerHeld());
}

TEST_F(ControlsTest, KeysAndButtonsThatActAtOnce) {
    struct Case {
        SDL_Event event;
        std::vector<std::string> calls;
        bool back;
    } cases[] = {
        {Key(SDLK_p), {"pause"}, false},
        {Pad(SDL_CONTROLLER_BUTTON_START, true), {"pause"}, false},
        {Key(SDLK_F11), {"fullscreen"}, false},
        {Key(SDLK_RETURN, SDL_KEYDOWN, KMOD_LALT), {"fullscreen"}, false},
        {Key(SDLK_RETURN), {}, false},  // Enter alone confirms (nothing focused here)
        {Pad(SDL_CONTROLLER_BUTTON_B, true), {}, true},
        {Key(SDLK_ESCAPE), {}, true},
    };
    for (const Case& c : cases) {
        calls.clear();
        Frame({c.event});
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(In().BackPressed(), c.back);
        EXPECT_FALSE(In().PointerHeld());
    }
    // A held key repeating acts once.
    SDL_Event repeat = Key(SDLK_p);
    repeat.key.repeat = 1;
    calls.clear();
    Frame({repeat});
    EXPECT_TRUE(calls.empty());
}

TEST_F(ControlsTest, FocusStartsOnTheTopScreenWalksInReadingOrderAndConfirmTaps) {
    // Below: a sheet with two buttons, the upper one under the popup's backdrop. On top: a
    // popup with two buttons side by side, and a full-screen touch area under everything.
    engine::GameObject* field = Screen("Field");
    Picture(field, "TouchArea", 0, 0, {1080, 2400});
    engine::GameObject* sheet = Screen("Sheet");
    Picture(sheet, "Covered", 0, 300, {300, 100});
    engine::GameObject* lower = Picture(sheet, "Lower", 0, -800, {300, 100});
    engine::GameObject* popup = Screen("Popup");
    Picture(popup, "Backdrop", 0, 300, {1080, 600}, false);
    Picture(popup, "Right", 200, 300, {200, 100});
    Picture(popup, "Left", -200, 300, {200, 100});

    EXPECT_EQ(FocusedName(), "Left") << "the top screen's first in reading order";
    EXPECT_FALSE(UIFocus::visible);
    // The first focus key only shows the focus; the next ones move it, round.
    Frame({Key(SDLK_TAB)});
    EXPECT_TRUE(UIFocus::visible);
    EXPECT_EQ(FocusedName(), "Left");
    std::vector<std::string> walked;
    for (SDL_Event e : {Key(SDLK_TAB), Key(SDLK_TAB), Key(SDLK_DOWN), Key(SDLK_UP),
                        Key(SDLK_TAB, SDL_KEYDOWN, KMOD_LSHIFT)}) {
        Frame({e});
        walked.push_back(FocusedName());
    }
    // Screens as drawn (the sheet, then the popup), each top to bottom, left to right.
    EXPECT_EQ(walked, (std::vector<std::string>{"Right", "Lower", "Left", "Lower", "Right"}))
        << "the covered button and the touch area are never focused";

    // Space, Enter and, outside a level, the controller's A tap it.
    playing = false;
    for (SDL_Event e : {Key(SDLK_SPACE), Key(SDLK_KP_ENTER), Pad(SDL_CONTROLLER_BUTTON_A, true)})
        Frame({e});
    EXPECT_EQ(calls, (std::vector<std::string>{"click Right", "click Right", "click Right"}));
    EXPECT_FALSE(In().PointerHeld()) << "A confirms instead of firing";

    // A focused button that goes away hands the focus to the default.
    Frame({Key(SDLK_TAB)});
    ASSERT_EQ(FocusedName(), "Lower");
    lower->SetActive(false);
    EXPECT_EQ(FocusedName(), "Left");
    // Pointer and steering hide the frame.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 5, 5)});
    EXPECT_FALSE(UIFocus::visible);
    Frame({Mouse(SDL_MOUSEBUTTONUP, 5, 5), Key(SDLK_TAB)});
    EXPECT_TRUE(UIFocus::visible);
    Frame({Key(SDLK_RIGHT)});
    EXPECT_FALSE(UIFocus::visible);
}

}  // namespace
