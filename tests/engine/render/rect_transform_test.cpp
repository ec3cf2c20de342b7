/*
 * Checks how a RectTransform turns anchors, pivot, position and size into a rectangle on the
 * screen, and back. Elements hang below a canvas 1080 units wide, so the expected pixels can be
 * worked out by hand from the screen size. A table covers the anchor styles; the other tests cover
 * offsets, a resized parent, direct moves of the transform and elements built from a JSON
 * template. Some checks follow a frame, so they also show that the layout pass keeps the result.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/Log.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/UIComponents.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

// The tolerance is a twentieth of a pixel, enough for float rounding but not for a misplaced edge.
void ExpectRect(Rect actual, Rect expected, float eps = 0.05f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.width, expected.width, eps);
    EXPECT_NEAR(actual.height, expected.height, eps);
}

struct LayoutCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    int screenW, screenH;
    // Anchors and pivot are fractions of the parent and of the element; position and size are in
    // canvas units. sizeDelta is added to the span between the anchors: in full_stretch, 1080 - 60
    // gives a width of 1020, and the centre at 540 - 10 = 530 puts the left edge at 20.
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Worked for top_left_half_scale: the canvas is 1920 units tall, so the top edge lies at 1920
    // - 60 = 1860 and the bottom at 1760. A scale of 540 / 1080 = 0.5 turns x 50, y 1760 and 200 ×
    // 100 into 25, 880 and 100 × 50.
    Rect screenRect;  // pixels, origin bottom left
};

class RectLayout : public rendertest::RenderTest,
                   public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, PlacesTheRectangleOnTheScreen) {
    const LayoutCase& c = GetParam();
    // Replaces the engine that SetUp built. It has to come before MakeCanvas, because canvas and
    // camera live in the engine's scene and go with it.
    MakeEngine(c.screenW, c.screenH);
    engine::Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeElement(canvas->gameObject(), "E", c.anchorMin, c.anchorMax,
                                    c.anchoredPosition, c.sizeDelta, c.pivot);
    // No frame has run since the setters, so the rectangle must be up to date on demand.
    ExpectRect(rt->GetScreenRect(), c.screenRect);
    EXPECT_EQ(rt->anchoredPosition(), c.anchoredPosition);
}

// Canvas 1080 wide; 1080 × 1920 is 1:1 pixels, 540 × 960 half, 1080 × 2340 taller.
INSTANTIATE_TEST_SUITE_P(Anchors, RectLayout,
                         ::testing::Values(LayoutCase{"centre_point",
                                                      1080,
                                                      1920,
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {100, 200},
                                                      {300, 400},
                                                      {490, 960, 300, 400}},
                                           LayoutCase{"top_left_point",
                                                      1080,
                                                      1920,
                                                      {0, 1},
                                                      {0, 1},
                                                      {0, 1},
                                                      {50, -60},
                                                      {200, 100},
                                                      {50, 1760, 200, 100}},
                                           LayoutCase{"top_left_tall_screen",
                                                      1080,
                                                      2340,
                                                      {0, 1},
                                                      {0, 1},
                                                      {0, 1},
                                                      {50, -60},
                                                      {200, 100},
                                                      {50, 2180, 200, 100}},
                                           LayoutCase{"top_left_half_scale",
                                                      540,
                                                      960,
                                                      {0, 1},
                                                      {0, 1},
                                                      {0, 1},
                                                      {50, -60},
                                                      {200, 100},
                                                      {25, 880, 100, 50}},
                                           LayoutCase{"full_stretch",
                                                      1080,
                                                      1920,
                                                      {0, 0},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {-10, -10},
                                                      {-60, -80},
                                                      {20, 30, 1020, 1840}},
                                           LayoutCase{"bottom_strip",
                                                      1080,
                                                      2340,
                                                      {0, 0},
                                                      {1, 0},
                                                      {0.5f, 0},
                                                      {0, 40},
                                                      {-100, 150},
                                                      {50, 40, 980, 150}}),
                         [](const auto& info) { return std::string(info.param.name); });

class RectTransformTest : public rendertest::RenderTest {};

TEST_F(RectTransformTest, OffsetsAreCornersFromTheAnchors) {
    engine::Canvas* canvas = MakeCanvas();
    // Stretched over the whole canvas with no size of its own, so the offsets alone shape it.
    RectTransform* rt = MakeElement(canvas->gameObject(), "Panel", {0, 0}, {1, 1}, {}, {});
    rt->SetOffsetMin({20, 30});
    rt->SetOffsetMax({-40, -50});
    EXPECT_EQ(rt->offsetMin(), (Vector2{20, 30}));
    EXPECT_EQ(rt->offsetMax(), (Vector2{-40, -50}));
    // The size is the difference of the two offsets: -40 - 20 = -60 and -50 - 30 = -80.
    EXPECT_EQ(rt->sizeDelta(), (Vector2{-60, -80}));
    ExpectRect(rt->GetScreenRect(), {20, 30, 1020, 1840});
    // The local rectangle is measured from the pivot. At the centre of 1020 × 1840, the lower left
    // corner is (-510, -920).
    ExpectRect(rt->rect(), {-510, -920, 1020, 1840});
}

TEST_F(RectTransformTest, ChildrenFollowTheirAnchorsWhenTheParentResizes) {
    engine::Canvas* canvas = MakeCanvas();
    RectTransform* panel =
        MakeElement(canvas->gameObject(), "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 400});
    // Pinned 10 units inside the panel's top-right corner.
    RectTransform* badge =
        MakeElement(panel->gameObject(), "Badge", {1, 1}, {1, 1}, {-10, -10}, {20, 20}, {1, 1});
    // The panel's corner is at (740, 1160). The badge's own top-right corner sits 10 units inside
    // it, and its 20 units of size bring the lower left to 30 units inside: (710, 1130).
    ExpectRect(badge->GetScreenRect(), {540 + 200 - 30, 960 + 200 - 30, 20, 20});
    // The panel widens by 200 around its centre, so its right edge moves by only 100 and the
    // badge's x goes from 710 to 810. The height and the badge's y stay.
    panel->SetSizeDelta({600, 400});
    Frame();
    ExpectRect(badge->GetScreenRect(), {540 + 300 - 30, 960 + 200 - 30, 20, 20});
    EXPECT_EQ(badge->anchoredPosition(), (Vector2{-10, -10}));
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
    engine::Canvas* canvas = MakeCanvas();
    RectTransform* rt =
        MakeElement(canvas->gameObject(), "E", {0, 1}, {0, 1}, {100, -100}, {50, 50});
    // The anchor point sits at the canvas's top-left corner: (−540, 960) from its centre.
    EXPECT_EQ(rt->transform().localPosition(), (engine::Vector3{-440, 860, 0}));
    // Written past the RectTransform, which must work its position back out: -340 + 540 = 200 and
    // 760 - 960 = -200.
    rt->transform().SetLocalPosition({-340, 760, 0});
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{200, -200}));
    // A layout pass must not put the element back at its former place.
    Frame();
    EXPECT_EQ(rt->transform().localPosition(), (engine::Vector3{-340, 760, 0}));
}

TEST_F(RectTransformTest, TemplatePropertiesLayOutTheElement) {
    // Comes before Instantiate, so that the component names used in the template are known.
    engine::RegisterUIComponents();
    engine::Canvas* canvas = MakeCanvas();
    std::string error;
    auto tpl = engine::ObjectTemplate::Parse(R"({
        "name": "Popup", "layer": 5,
        "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0],
                        "pivot": [0.5, 0], "anchoredPosition": [0, 40], "sizeDelta": [-100, 150]}],
        "children": [{"name": "Title", "layer": 5, "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
             "offsetMin": [10, 10], "offsetMax": [-10, -10]},
            {"type": "Text", "text": "hi"}]}]
    })",
                                             "Prefabs/UI/Popup", &error);
    ASSERT_TRUE(tpl) << error;
    engine::GameObject* popup = tpl->Instantiate(scene(), canvas->gameObject());
    Frame();
    auto* rt = popup->GetComponent<RectTransform>();
    ASSERT_TRUE(rt);
    ExpectRect(rt->GetScreenRect(), {50, 40, 980, 150});
    auto* title = popup->Find("Title")->GetComponent<RectTransform>();
    // The popup covers 980 × 150 from (50, 40). Offsets of 10 on each side leave 960 × 130 from
    // (60, 50), which shows that offsets in a template work like the setters.
    ExpectRect(title->GetScreenRect(), {60, 50, 960, 130});

    auto bad = engine::ObjectTemplate::Parse(
        R"({"components": [{"type": "RectTransform", "anchorMin": "left"}]})", "Bad", &error);
    // A property of the wrong type does not stop the parsing; it shows up only when the template
    // is instantiated.
    ASSERT_TRUE(bad);
    std::string logged;
    // The listener writes to the local `logged`, so the previous one is put back right after
    // Instantiate, before the checks.
    auto previous =
        engine::Log::SetListener([&](engine::LogLevel, const std::string& m) { logged += m; });
    engine::GameObject* o = bad->Instantiate(scene(), canvas->gameObject());
    engine::Log::SetListener(previous);
    EXPECT_NE(logged.find("anchorMin"), std::string::npos) << logged;
    Frame();
    // The object is still created, but without the component whose property could not be read.
    EXPECT_EQ(o->GetComponent<RectTransform>(), nullptr);
}

}  // namespace
