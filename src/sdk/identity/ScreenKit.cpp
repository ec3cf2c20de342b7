#include "sdk/identity/ScreenKit.h"

#include "engine/GameObject.h"
#include "engine/RunSettings.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace sdk {

bool ShowsScreens(ScreenMode mode) {
    switch (mode) {
        case ScreenMode::Shown:
            return true;
        case ScreenMode::Headless:
            return false;
        case ScreenMode::Auto:
            break;
    }
    // Only Auto gets here. The run settings are read on every call, so the answer is not cached.
    return !engine::RunSettings::Current().headless;
}

namespace screenkit {

using engine::Vector2;

engine::GameObject* MakeScreen(engine::Scene& scene, const std::string& name) {
    engine::GameObject* root = scene.CreateGameObject(name);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    // Anchors at 0 and 1 with no extra size stretch the layer over the whole canvas, whatever its
    // dimensions.
    engine::RectTransform* dim = AddElement(root, "Dim", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    dim->gameObject()->AddComponent<engine::Image>()->color = kDim;
    return root;
}

engine::RectTransform* AddElement(engine::GameObject* parent, const std::string& name,
                                  Vector2 anchorMin, Vector2 anchorMax, Vector2 anchoredPosition,
                                  Vector2 size) {
    engine::GameObject* o = parent->GetScene().CreateGameObject(name, parent);
    // A child takes its parent's layer explicitly, so a whole screen stays on the layer of its
    // root.
    o->SetLayer(parent->layer());
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(anchoredPosition);
    return rt;
}

engine::Image* AddPanel(engine::GameObject* parent, const std::string& name, Vector2 position,
                        Vector2 size, engine::Color color) {
    // Both anchors are at the parent's centre, so `size` is the panel's full size and `position`
    // is an offset from that centre, whatever the parent's own size.
    engine::RectTransform* rt =
        AddElement(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->color = color;
    return image;
}

namespace {

engine::Text* MakeText(engine::RectTransform* rt, const std::string& text, int fontSize,
                       engine::Color color, engine::TextAnchor alignment) {
    auto* label = rt->gameObject()->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    // What players type or what ids say is shown as it is, never read as colour tags.
    label->richText = false;
    // The text stays out of the hit test, so a press on a caption reaches the button's image
    // behind it.
    label->raycastTarget = false;
    return label;
}

}  // namespace

engine::Text* AddLabel(engine::GameObject* parent, const std::string& name, const std::string& text,
                       Vector2 position, Vector2 size, int fontSize, engine::Color color,
                       engine::TextAnchor alignment) {
    return MakeText(AddElement(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size), text,
                    fontSize, color, alignment);
}

engine::Text* AddFillLabel(engine::GameObject* parent, const std::string& name,
                           const std::string& text, int fontSize, engine::Color color,
                           engine::TextAnchor alignment, float margin) {
    engine::RectTransform* rt = AddElement(parent, name, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // The minimum moves right and the maximum moves left. With a margin of 30 in a field 820 wide,
    // 760 remain for the text.
    rt->SetOffsetMin({margin, 0});
    rt->SetOffsetMax({-margin, 0});
    return MakeText(rt, text, fontSize, color, alignment);
}

engine::Button* AddButton(engine::GameObject* parent, const std::string& name,
                          const std::string& caption, Vector2 position, Vector2 size,
                          engine::Color color, engine::Color captionColor) {
    // The button's object carries this image, which gives the button its visible area and is what
    // the handlers below recolour.
    engine::Image* image = AddPanel(parent, name, position, size, color);
    AddFillLabel(image->gameObject(), "Text", caption, 44, captionColor,
                 engine::TextAnchor::MiddleCenter);
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    // Each colour channel drops to four fifths and alpha stays. kPrimary, for example, goes from
    // (0.16, 0.45, 0.91) to (0.128, 0.36, 0.728).
    const engine::Color pressed{color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
    engine::Ref<engine::Image> ref(image);
    button->onPress.push_back([ref, pressed] {
        if (ref) ref->color = pressed;
    });
    // The captured colour is put back rather than computed from the darkened one, so repeated
    // presses cannot make it drift. It also overwrites a colour set on the image from elsewhere in
    // the meantime.
    button->onRelease.push_back([ref, color] {
        if (ref) ref->color = color;
    });
    return button;
}

}  // namespace screenkit
}  // namespace sdk
