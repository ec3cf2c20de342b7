/*
 * Feeds pointer events in screen pixels, y upwards, to canvases built in each test, then checks
 * what reached the widgets. The hit test picks the topmost graphic under the pointer, and a button
 * reports its presses through callbacks that append words to a string, so one comparison covers
 * both which callbacks ran and their order. The scroll tests put a button inside a masked view,
 * where a drag past the threshold takes the press away from it. They then follow the content
 * through dragging, inertia and the return to its bounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIHitTest.h"

namespace {

using engine::Vector2;

class UiInputTest : public rendertest::RenderTest {
protected:
    // An element with an Image, so the hit test sees it.
    engine::Image* MakeImage(engine::GameObject* parent, const std::string& name, Vector2 pos,
                             Vector2 size) {
        // Anchored to the parent's centre, so `pos` is an offset from there: {0, 400} on a canvas
        // of 1080 × 1920 lands at screen (540, 1360).
        auto* rt = MakeElement(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
        return rt->gameObject()->AddComponent<engine::Image>();
    }
    // The callbacks keep the `log` pointer, so the string must live for as long as the button can
    // still be pressed.
    engine::Button* MakeButton(engine::GameObject* parent, std::string* log) {
        engine::Image* img = MakeImage(parent, "Button", {0, 0}, {300, 100});
        auto* b = img->gameObject()->AddComponent<engine::Button>();
        b->onPress.push_back([log] { *log += "press "; });
        b->onLeave.push_back([log] { *log += "leave "; });
        b->onRelease.push_back([log] { *log += "release "; });
        b->onClick.push_back([log] { *log += "click "; });
        return b;
    }
};

// Screen pixels on a 1080 × 1920 screen: the button spans 390..690 × 910..1010.
constexpr Vector2 kOn{540, 960};
// Still inside the button, 10 pixels from its right and top edges, so moving here from kOn is no
// leave.
constexpr Vector2 kOnEdge{680, 1000};
// 290 pixels above the button's top edge at 1010.
constexpr Vector2 kOff{540, 1300};

// One pointer event at a screen position; Tap stands for a down and an up within the same frame.
struct Step {
    enum Kind { Down, Move, Up, Tap } kind;
    Vector2 at;
};

// `expected` is the whole log, each word followed by a space; an empty string means that no
// callback ran.
struct ButtonCase {
    const char* name;
    bool interactable;
    std::vector<Step> steps;
    const char* expected;
};

class ButtonSequences : public UiInputTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonSequences, ReportPressLeaveReleaseAndClick) {
    std::string log;
    engine::Canvas* canvas = MakeCanvas();
    engine::Button* button = MakeButton(canvas->gameObject(), &log);
    button->interactable = GetParam().interactable;
    for (const Step& s : GetParam().steps) {
        switch (s.kind) {
            case Step::Down:
                Down(s.at);
                break;
            case Step::Move:
                Move(s.at);
                break;
            case Step::Up:
                Up(s.at);
                break;
            case Step::Tap:
                // Both events go into one frame's input, so the button has to handle the press and
                // the release in order without a frame between them.
                Frame([&](engine::InputState& in) {
                    in.PointerDown(s.at);
                    in.PointerUp(s.at);
                });
                break;
        }
    }
    EXPECT_EQ(log, GetParam().expected);
    // Holds for each sequence, since they all end with the pointer up.
    EXPECT_FALSE(button->IsPressed());
}

// A click depends on where the pointer is when it goes up: after leaving and returning it still
// counts, and coming back logs no second press. A pointer that went down elsewhere never presses
// the button, even if it goes up there. A button that is not interactable still reports press and
// release, but no click.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonSequences,
    ::testing::Values(
        ButtonCase{"click",
                   true,
                   {{Step::Down, kOn}, {Step::Move, kOnEdge}, {Step::Up, kOnEdge}},
                   "press release click "},
        ButtonCase{"leave",
                   true,
                   {{Step::Down, kOn}, {Step::Move, kOff}, {Step::Up, kOff}},
                   "press leave release "},
        ButtonCase{"leave_and_return",
                   true,
                   {{Step::Down, kOn},
                    {Step::Move, kOff},
                    {Step::Move, kOn},
                    {Step::Move, kOff},
                    {Step::Move, kOn},
                    {Step::Up, kOn}},
                   "press leave leave release click "},
        ButtonCase{
            "down_elsewhere", true, {{Step::Down, kOff}, {Step::Move, kOn}, {Step::Up, kOn}}, ""},
        ButtonCase{
            "not_interactable", false, {{Step::Down, kOn}, {Step::Up, kOn}}, "press release "},
        ButtonCase{"tap_in_one_frame", true, {{Step::Tap, kOn}}, "press release click "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiInputTest, ButtonsBehindOtherGraphicsOrDeactivatedGetNothing) {
    std::string log;
    engine::Canvas* canvas = MakeCanvas();
    engine::Button* button = MakeButton(canvas->gameObject(), &log);
    engine::Image* cover = MakeImage(canvas->gameObject(), "Cover", {0, 0}, {1000, 1000});
    Down(kOn);
    Up(kOn);
    EXPECT_EQ(log, "");
    // The cover stays visible and on top; without raycastTarget the hit test passes through it to
    // the button.
    cover->raycastTarget = false;
    Down(kOn);
    Up(kOn);
    EXPECT_EQ(log, "press release click ");

    // Hidden while pressed: the press is dropped without callbacks.
    log.clear();
    Down(kOn);
    button->gameObject()->SetActive(false);
    Up(kOn);
    EXPECT_EQ(log, "press ");
}

TEST_F(UiInputTest, HitTestHonoursActiveFlagsCanvasOrderAndChildOrder) {
    engine::Canvas* back = MakeCanvas("Back", 0);
    engine::Canvas* front = MakeCanvas("Front", 1);
    engine::Image* panel = MakeImage(back->gameObject(), "Panel", {0, 0}, {1080, 1920});
    engine::Image* first = MakeImage(back->gameObject(), "First", {0, 400}, {200, 200});
    engine::Image* second = MakeImage(back->gameObject(), "Second", {0, 400}, {200, 200});
    engine::Image* popup = MakeImage(front->gameObject(), "Popup", {0, 0}, {200, 200});
    Frame();
    // `upper` is the middle of First and Second, which overlap exactly; `corner` lies inside Panel
    // alone.
    const Vector2 centre{540, 960}, upper{540, 1360}, corner{10, 10};

    EXPECT_EQ(engine::UIHitTest::Raycast(centre), popup);
    EXPECT_EQ(engine::UIHitTest::Raycast(upper), second);  // later sibling on top
    EXPECT_EQ(engine::UIHitTest::Raycast(corner), panel);
    // The list runs from the topmost graphic down, so its first entry is what Raycast returns.
    EXPECT_EQ(engine::UIHitTest::RaycastAll(upper),
              (std::vector<engine::Graphic*>{second, first, panel}));

    // Second now lies behind Panel as well as First: the order from the back is Second, Panel,
    // First. No frame runs between these changes and the queries, so the hit test must read the
    // current state.
    second->transform().SetAsFirstSibling();
    EXPECT_EQ(engine::UIHitTest::Raycast(upper), first);
    popup->gameObject()->SetActive(false);
    EXPECT_EQ(engine::UIHitTest::Raycast(centre), panel);
    // Below Back's order of 0, so everything on Front falls behind everything on Back.
    front->sortingOrder = -1;
    popup->gameObject()->SetActive(true);
    EXPECT_EQ(engine::UIHitTest::Raycast(centre), panel);  // the front canvas now lies behind
    // Panel was the one graphic of Back under the centre, as First and Second start 300 pixels
    // higher, at y 1260; with it disabled the ray reaches Popup on the canvas behind.
    panel->SetEnabled(false);
    EXPECT_EQ(engine::UIHitTest::Raycast(centre), popup);
    // Popup's own active flag is still on; switching off its canvas object must be enough to hide
    // it.
    back->gameObject()->SetActive(false);
    front->gameObject()->SetActive(false);
    EXPECT_FALSE(engine::UIHitTest::IsPointerOverUI(centre));
}

class ScrollTest : public UiInputTest {
protected:
    void SetUp() override {
        UiInputTest::SetUp();
        engine::Canvas* canvas = MakeCanvas();
        // A 600 × 800 viewport in the middle of the screen, content 2400 tall from its top.
        engine::Image* view = MakeImage(canvas->gameObject(), "View", {0, 0}, {600, 800});
        view->gameObject()->AddComponent<engine::RectMask2D>();
        scroll = view->gameObject()->AddComponent<engine::ScrollRect>();
        scroll->horizontal = false;
        // Anchors and pivot lie on the top edge, so anchoredPosition y is 0 with the content's top
        // at the view's top and grows as the content moves up.
        content = MakeElement(view->gameObject(), "Content", {0, 1}, {1, 1}, {0, 0}, {0, 2400},
                              {0.5f, 1});
        scroll->SetContent(content);
        auto* img = MakeImage(content->gameObject(), "Item", {0, -100}, {300, 100});
        // MakeImage anchors to the centre; moved to the top, the offset of -100 counts from the
        // content's top edge. The view spans y 560..1360, so the item spans 1210..1310.
        img->rectTransform()->SetAnchorMin({0.5f, 1});
        img->rectTransform()->SetAnchorMax({0.5f, 1});
        item = img->gameObject()->AddComponent<engine::Button>();
        item->onRelease.push_back([this] { log += "release "; });
        item->onClick.push_back([this] { log += "click "; });
        Frame();
    }
    // How far the content is scrolled: 0 at the top, 2400 − 800 = 1600 at the end, outside that
    // range while stretched.
    float y() const { return content->anchoredPosition().y; }

    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    engine::Button* item = nullptr;
    std::string log;
};

TEST_F(ScrollTest, DragMovesTheContentAndTakesThePressFromButtons) {
    // The item sits at the top of the view: screen y 1360 - 100.
    Down({540, 1260});
    Move({540, 1265});
    EXPECT_EQ(y(), 0.0f);  // under the drag threshold
    // The button gets its release now, while the pointer is still down, and no click follows at
    // the end.
    Move({540, 1300});     // drag starts here
    EXPECT_EQ(log, "release ");
    Move({540, 1400});
    Move({540, 1500});
    EXPECT_TRUE(scroll->isDragging());
    // Counted from where the drag started, 1500 − 1300 = 200, not from the press at 1260, which
    // would give 240.
    EXPECT_NEAR(y(), 200.0f, 0.01f);
    Up({540, 1500});
    EXPECT_EQ(log, "release ");
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_GT(scroll->velocity().y, 0.0f);
}

TEST_F(ScrollTest, AFlingGlidesAndSettlesInsideTheBounds) {
    Down({540, 600});
    // Eight steps of 120 move the pointer 960 pixels at most, well short of 1600, so inertia has
    // to cover the rest. The last steps pass the view's top edge at 1360 and the drag goes on.
    for (int i = 1; i <= 8; ++i) Move({540, 600.0f + 120.0f * i});
    Up({540, 1560});
    float peak = 0;
    // 600 frames are 10 s, enough to glide, overshoot and settle; the velocity must then be
    // exactly zero, not merely small.
    for (int i = 0; i < 600; ++i) {
        Frame();
        peak = std::max(peak, y());
    }
    // Carried past the end (1600 = 2400 − 800) by inertia, then pulled back.
    EXPECT_GT(peak, 1600.0f);
    EXPECT_EQ(scroll->velocity(), (Vector2{}));
    EXPECT_NEAR(y(), 1600.0f, 0.5f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-3f);

    // Pulled down past the top: the rubber band stretches less than the pointer moved, and
    // the content returns to the top.
    scroll->SetVerticalNormalizedPosition(1.0f);
    EXPECT_NEAR(y(), 0.0f, 0.01f);
    // Just below the item, whose lower edge is at 1210, so the press lands on the view and not on
    // the button.
    Down({540, 1200});
    Move({540, 1180});
    Move({540, 880});
    EXPECT_LT(y(), 0.0f);
    // 300 is the length of the last move, 1180 − 880; content following the pointer one to one
    // would reach it.
    EXPECT_GT(y(), -300.0f);
    Up({540, 880});
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NEAR(y(), 0.0f, 0.5f);

    // The same drag as before, but Clamped allows no stretch, so the content stays at the top even
    // while the pointer is down.
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    Down({540, 1200});
    Move({540, 1180});
    Move({540, 880});
    EXPECT_NEAR(y(), 0.0f, 0.01f);
    Up({540, 880});
}

}  // namespace
