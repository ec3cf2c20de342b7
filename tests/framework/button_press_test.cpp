/*
 * Drives ButtonPress along the whole input path, from pointer events to scale, sound and click.
 * The fixture instantiates a canvas template, runs a frame for the layout and takes one point on
 * the button and one beside it. Down, Move and Up each queue an event that a hook delivers in the
 * Input phase of the next frame, so a gesture costs one frame per event and the frame counts in
 * the tests include these. Clicks are counted by a listener on the Button, and sounds are read
 * from the trace. The last test calls Configure alone, without an engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Trace.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIComponents.h"
#include "framework/ButtonPress.h"
#include "framework/FrameworkComponents.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// endPos has two numbers and the tests expect z to stay 1. The timer of 0.2 s is 12 frames, and
// buttonName is the name under which the sound shows up in the trace.
const char* kButtonTemplate = R"({
  "name": "Canvas", "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Btn_Play", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 100]},
      {"type": "Image"},
      {"type": "Button"},
      {"type": "ButtonPress", "endPos": [0.8, 0.8], "timer": 0.2, "buttonName": "click"}
    ]}
  ]})";

// A button on an overlay canvas, pressed through the interface's pointer handling.
class ButtonPressTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterUIComponents();
        RegisterFrameworkComponents();
        engine = std::make_unique<engine::Engine>();
        // The pending input is moved out and cleared before it is called, so it reaches one frame
        // only. The explicit nullptr is needed because a moved-from std::function has no specified
        // state.
        engine->AddHook(engine::Engine::Phase::Input, [this](float) {
            if (!feed) return;
            auto f = std::move(feed);
            feed = nullptr;
            f(engine->GetInput());
        });
        engine::Trace::SetTap([this](const nlohmann::ordered_json& line) {
            if (line["kind"] == "sound") sounds.push_back(line["name"].get<std::string>());
        });
        assets_test::WriteFile(
            (dir / "manifest.json").string(),
            R"({"folders": [{"prefix": "Sound/", "dir": "Sound", "kind": "sound", "ext": [".wav"]}]})");
        assets_test::WriteFile((dir / "Sound/click.wav").string(), assets_test::WavBytes(400));
        ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(dir.path().string()));

        std::string error;
        auto tmpl = engine::ObjectTemplate::Parse(kButtonTemplate, "Prefabs/UI/Test", &error);
        ASSERT_NE(tmpl, nullptr) << error;
        canvas = tmpl->Instantiate(engine->GetScene());
        engine::GameObject* object = canvas->Find("Btn_Play");
        ASSERT_NE(object, nullptr);
        press = object->GetComponent<ButtonPress>();
        button = object->GetComponent<engine::Button>();
        ASSERT_NE(press, nullptr);
        ASSERT_EQ(press->GetButton(), button);
        engine->RunSimulatedFrame();  // first layout
        // The screen rectangle is read after the layout frame above, since both pointer positions
        // are derived from it.
        const engine::Rect r = object->GetComponent<engine::RectTransform>()->GetScreenRect();
        centre = {r.x + r.width / 2, r.y + r.height / 2};
        outside = {r.x + r.width + 100, r.y + r.height / 2};
        clicks = 0;
        button->onClick.push_back([this] { ++clicks; });
    }
    void TearDown() override {
        // The engine goes first, while the tap can still write to sounds; the tap captures this
        // fixture and so must be removed before the fixture is destroyed.
        engine.reset();
        engine::Trace::SetTap(nullptr);
    }

    // Without an argument feed stays empty, the hook returns early and the frame runs with no new
    // pointer event.
    void Frame(std::function<void(engine::InputState&)> input = {}) {
        feed = std::move(input);
        engine->RunSimulatedFrame();
    }
    void Down(Vector2 p) {
        Frame([p](engine::InputState& in) { in.PointerDown(p); });
    }
    void Move(Vector2 p) {
        Frame([p](engine::InputState& in) { in.PointerMove(p); });
    }
    void Up(Vector2 p) {
        Frame([p](engine::InputState& in) { in.PointerUp(p); });
    }
    void Tap() {
        Down(centre);
        Up(centre);
    }
    // Frames of the simulated clock, the frame in progress included.
    void RunFrames(int n) { engine->RunFrames(n); }
    // x stands for the whole scale because the targets used here have equal x and y.
    float Scale() const { return press->transform().localScale().x; }

    assets_test::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    std::function<void(engine::InputState&)> feed;
    std::vector<std::string> sounds;
    engine::GameObject* canvas = nullptr;
    ButtonPress* press = nullptr;
    engine::Button* button = nullptr;
    Vector2 centre, outside;
    int clicks = 0;
};

TEST_F(ButtonPressTest, PressShrinksAndReleaseRestoresWithItsSound) {
    EXPECT_EQ(press->endPos, Vector3(0.8f, 0.8f, 1.0f));
    Down(centre);  // the tween starts and advances one frame
    RunFrames(2);  // 0.05 s of 0.2 s: eased in and out, an eighth of the way
    // A quarter of the time, eased in as 2t², gives 2 × 0.25² = 0.125 of the way, so the scale is
    // 0.975.
    EXPECT_NEAR(Scale(), 1.0f - 0.2f * 0.125f, 1e-3);
    RunFrames(3);  // halfway in time and in scale
    EXPECT_NEAR(Scale(), 0.9f, 1e-3);
    // Down's frame and 2 + 3 + 7 more make 13, one past the 12 of the tween, so the end value can
    // be compared exactly.
    RunFrames(7);
    EXPECT_FLOAT_EQ(Scale(), 0.8f);
    EXPECT_FLOAT_EQ(press->transform().localScale().z, 1.0f);
    EXPECT_FALSE(press->IsTweening());
    EXPECT_TRUE(sounds.empty());

    Up(centre);
    // Sound and click both belong to the release: the list was still empty after the whole press,
    // and Up runs a single frame.
    EXPECT_EQ(sounds, std::vector<std::string>{"click"});
    EXPECT_NE(engine->GetScene().Find("One shot audio"), nullptr);
    EXPECT_EQ(clicks, 1);
    // The way back takes half the press timer, 6 frames, and Up has already run one frame.
    RunFrames(6);  // released over 0.1 s
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(ButtonPressTest, LeavingTweensToTheExitScale) {
    press->exitPos = {1.2f, 1.2f, 1.0f};
    Down(centre);
    RunFrames(12);
    Move(outside);
    // With the frame run by Move this is 13 frames, enough for a full 0.2 s tween.
    RunFrames(12);
    EXPECT_FLOAT_EQ(Scale(), 1.2f);
    Up(outside);
    EXPECT_EQ(clicks, 0);
    // A release outside must neither click nor start the way back to 1, so the scale is checked
    // again after the time a release tween would take.
    RunFrames(6);
    EXPECT_FLOAT_EQ(Scale(), 1.2f);
}

TEST_F(ButtonPressTest, ClickLocksForOneSecond) {
    Tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(press->IsClickable());
    EXPECT_TRUE(press->touchTimerStart);

    // While locked: no feedback, no sound, no click.
    RunFrames(10);
    // Drops the sound of the first tap, so the check below sees only what the locked press adds.
    sounds.clear();
    Down(centre);
    RunFrames(3);
    // The 10 frames above have finished the first tap's release tween, so a scale other than 1
    // could only come from the locked press.
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Up(centre);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(clicks, 1);

    // The lock counted from the release frame: 16 frames so far, 58 then 61.
    RunFrames(42);
    // 58 frames are about 0.97 s, just short of the one-second lock; 61 are just past it.
    EXPECT_FALSE(press->IsClickable());
    RunFrames(3);
    EXPECT_TRUE(press->IsClickable());
    EXPECT_FALSE(press->touchTimerStart);
    EXPECT_EQ(press->touchTimer, 0.0f);
    Tap();
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonPressTest, LockEndsWhileTheGameIsPaused) {
    engine::Time::SetTimeScale(0);
    Down(centre);
    RunFrames(12);
    EXPECT_FLOAT_EQ(Scale(), 0.8f) << "the press moves at time scale 0";
    Up(centre);
    EXPECT_FALSE(press->IsClickable());
    RunFrames(61);
    EXPECT_TRUE(press->IsClickable()) << "interface feedback runs on the unscaled clock";
}

TEST_F(ButtonPressTest, ContinuedClicksNeverLockAndShowingUnlocks) {
    press->isContinueClicked = true;
    // The second tap follows in the very next frame, far inside the second for which a normal
    // click would lock.
    Tap();
    Tap();
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(press->IsClickable());

    press->isContinueClicked = false;
    Tap();
    EXPECT_FALSE(press->IsClickable());
    // No frame runs between switching off and on, so the lock is cleared by the activation itself
    // and not by elapsed time.
    press->gameObject()->SetActive(false);
    press->gameObject()->SetActive(true);
    EXPECT_TRUE(press->IsClickable()) << "a button that becomes visible is clickable";
}

TEST(ButtonPressConfig, BadValuesAreRefused) {
    // The component stands alone, attached to no object, so Configure has to manage with its own
    // fields.
    ButtonPress press;
    std::string error;
    EXPECT_FALSE(press.Configure({{"endPos", "small"}}, &error));
    // The message must name the offending key, so that a mistake in a template can be found.
    EXPECT_NE(error.find("endPos"), std::string::npos);
    EXPECT_FALSE(press.Configure({{"timer", "long"}}, &error));
    EXPECT_TRUE(press.Configure({{"exitPos", {1, 2, 3}}, {"isContinueClicked", true}}, &error));
    EXPECT_EQ(press.exitPos, Vector3(1, 2, 3));
    EXPECT_TRUE(press.isContinueClicked);
}

}  // namespace
