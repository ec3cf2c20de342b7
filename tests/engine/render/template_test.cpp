/*
 * Builds game objects from JSON templates and checks that the properties reach the components and
 * that the result behaves. The fixture registers the render and interface components first, since
 * templates refer to component types by name. One test builds a whole interface, clicks its button
 * and drags its list; the other covers world components and values that have to be refused and
 * logged.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/Log.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"

namespace {

class TemplateTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        engine::RegisterRenderComponents();
        engine::RegisterUIComponents();
    }
    // A parse failure is recorded without stopping the test and gives null, so callers check the
    // result before using it. A bad property value is no parse failure: the object is still made,
    // without the component concerned.
    engine::GameObject* Make(const char* json) {
        std::string error;
        auto t = engine::ObjectTemplate::Parse(json, "Prefabs/Test", &error);
        EXPECT_TRUE(t) << error;
        return t ? t->Instantiate(scene()) : nullptr;
    }
};

TEST_F(TemplateTest, AnInterfaceBuiltFromJsonWorks) {
    // The canvas refers to this camera by its name, so it is made first. Its culling mask holds
    // layer 5, the layer of every object in the interface below.
    Make(R"({"name": "UICamera", "components": [{"type": "Camera", "cullingMask": [5],
             "clearFlags": "Depth", "depth": 1, "backgroundColor": "#102030"}]})");
    // The label turns raycastTarget off so that a press over it reaches the button underneath. The
    // ScrollRect names a child as its content, which can only be resolved once the children exist.
    engine::GameObject* root = Make(R"({
        "name": "Canvas", "layer": 5,
        "components": [{"type": "Canvas", "camera": "UICamera", "sortingOrder": 2}],
        "children": [
          {"name": "Play", "layer": 5, "components": [
             {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [300, 100]},
             {"type": "Image", "color": "#4672C2", "imageType": "Filled",
              "fillMethod": "Vertical", "fillOrigin": 1, "fillAmount": 0.5},
             {"type": "Button", "interactable": true}],
           "children": [{"name": "Label", "layer": 5, "components": [
             {"type": "Text", "text": "Play", "fontSize": 50, "alignment": "MiddleCenter",
              "raycastTarget": false}]}]},
          {"name": "List", "layer": 5, "components": [
             {"type": "RectTransform", "anchoredPosition": [0, -500], "sizeDelta": [600, 400]},
             {"type": "ScrollRect", "content": "Content", "horizontal": false,
              "movementType": "Clamped", "inertia": false},
             {"type": "RectMask2D"}, {"type": "Image"}],
           "children": [{"name": "Content", "layer": 5, "components": [
             {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
              "pivot": [0.5, 1], "sizeDelta": [0, 1200]}]}]}]
    })");
    ASSERT_TRUE(root);
    Frame();

    auto* camera = scene().Find("UICamera")->GetComponent<engine::Camera>();
    // The JSON lists layer numbers while the component keeps one bit per layer: [5] becomes 1 <<
    // 5, which is 32.
    EXPECT_EQ(camera->cullingMask, 1u << 5);
    EXPECT_EQ(camera->clearFlags, engine::Camera::ClearFlags::Depth);
    auto* canvas = root->GetComponent<engine::Canvas>();
    EXPECT_EQ(canvas->worldCamera(), camera);
    EXPECT_TRUE(canvas->IsDrawable());

    auto* image = root->Find("Play")->GetComponent<engine::Image>();
    EXPECT_EQ(image->type, engine::Image::Type::Filled);
    EXPECT_EQ(image->fillMethod, engine::Image::FillMethod::Vertical);
    EXPECT_EQ(image->fillOrigin, 1);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.5f);
    auto* label = root->Find("Play/Label")->GetComponent<engine::Text>();
    EXPECT_EQ(label->alignment, engine::TextAnchor::MiddleCenter);

    int clicks = 0;
    root->Find("Play")->GetComponent<engine::Button>()->onClick.push_back([&] { ++clicks; });
    Down({540, 960});
    Up({540, 960});
    EXPECT_EQ(clicks, 1);

    auto* list = root->Find("List")->GetComponent<engine::ScrollRect>();
    ASSERT_EQ(list->content(), root->Find("List/Content")->GetComponent<engine::RectTransform>());
    // The list's offset of -500 puts its centre at 960 - 500 = 460. The pointer travels 240 units,
    // but the first move of 20 only starts the drag, so the content follows from 480 to 700.
    Down({540, 460});
    Move({540, 480});
    Move({540, 700});
    Up({540, 700});
    // The content is 1200 tall in a view of 400, which leaves 800 units to scroll, so 220 is the
    // drag itself and not a clamped end. With inertia off nothing is added after the release.
    EXPECT_NEAR(list->content()->anchoredPosition().y, 220.0f, 0.01f);
    EXPECT_EQ(list->content()->anchoredPosition().x, 0.0f);
}

TEST_F(TemplateTest, WorldComponentsTakeTheirPropertiesAndBadValuesAreReported) {
    engine::GameObject* ball = Make(R"({"name": "Ball", "components": [
        {"type": "SpriteRenderer", "color": "#FF8800FF", "order": 3, "flipX": true},
        {"type": "TextMesh", "text": "12", "fontSize": 60, "characterSize": 0.5,
         "anchor": "LowerCenter", "sortingOrder": 4}]})");
    ASSERT_TRUE(ball);
    auto* sr = ball->GetComponent<engine::SpriteRenderer>();
    // With eight digits the last pair is alpha: FF, 88, 00, FF give 1, 136 / 255, 0 and 1.
    EXPECT_EQ(sr->color, (engine::Color{1, 0x88 / 255.0f, 0, 1}));
    // The sprite's JSON key is "order", while TextMesh spells it "sortingOrder"; both end up in a
    // field called sortingOrder.
    EXPECT_EQ(sr->sortingOrder, 3);
    EXPECT_TRUE(sr->flipX);
    auto* tm = ball->GetComponent<engine::TextMesh>();
    EXPECT_EQ(tm->text, "12");
    EXPECT_EQ(tm->anchor, engine::TextAnchor::LowerCenter);
    EXPECT_FLOAT_EQ(tm->characterSize, 0.5f);
    EXPECT_EQ(tm->sortingOrder, 4);

    std::string logged;
    // The listener refers to a local string, so the previous one is put back right after the
    // object is built, before that string goes out of scope.
    auto previous = engine::Log::SetListener(
        [&](engine::LogLevel, const std::string& m) { logged += m + "\n"; });
    // One bad value for each component: a colour name instead of hex digits, an unknown fill
    // method, and a layer number out of range.
    engine::GameObject* bad = Make(R"({"components": [
        {"type": "SpriteRenderer", "color": "orange"},
        {"type": "Image", "fillMethod": "Spiral"},
        {"type": "Camera", "cullingMask": [40]}]})");
    engine::Log::SetListener(previous);
    Frame();
    EXPECT_NE(logged.find("\"color\""), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"fillMethod\" must be one of"), std::string::npos) << logged;
    EXPECT_NE(logged.find("cullingMask"), std::string::npos) << logged;
    // A single bad value costs the whole component, not just that property, while the object
    // itself remains and can still be asked.
    EXPECT_EQ(bad->GetComponent<engine::SpriteRenderer>(), nullptr);
    EXPECT_EQ(bad->GetComponent<engine::Image>(), nullptr);
    EXPECT_EQ(bad->GetComponent<engine::Camera>(), nullptr);
}

}  // namespace
