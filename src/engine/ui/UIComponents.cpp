/*
 * Builds interface components from template JSON. RegisterUIComponents ties each type name to a
 * factory, which finds or adds the component on the owner and, except for the mask, reads its keys
 * through a PropertyReader. Keys left out keep the component's defaults. A factory returns null
 * when Finish reports failure, but the component has been added to the owner by then. Elements
 * that need a rectangle get it from EnsureRect, so their order in a template doesn't matter.
 */
#include "engine/ui/UIComponents.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/assets/AssetRefs.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/render/PropertyReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

using nlohmann::json;

// An element's RectTransform: the one already there (a graphic may come first in a template)
// or a new one.
RectTransform* EnsureRect(GameObject& owner) {
    if (auto* rt = owner.GetComponent<RectTransform>()) return rt;
    return owner.AddComponent<RectTransform>();
}

// Reads into locals and hands them over in one InitLayout call, so a failed read leaves the
// existing layout as it was. The anchors, size and pivot start from the element's own values.
Component* MakeRectTransform(GameObject& owner, const json& p, std::string* error) {
    RectTransform* rt = EnsureRect(owner);
    PropertyReader r(p, "RectTransform");
    Vector2 anchorMin = rt->anchorMin(), anchorMax = rt->anchorMax();
    // anchored starts at zero rather than at the element's current position, and reaches
    // InitLayout only when the template gives a position or offsets.
    Vector2 sizeDelta = rt->sizeDelta(), pivot = rt->pivot(), anchored{};
    r.Vec2("anchorMin", anchorMin);
    r.Vec2("anchorMax", anchorMax);
    r.Vec2("sizeDelta", sizeDelta);
    r.Vec2("pivot", pivot);
    r.Vec2("anchoredPosition", anchored);
    Vector2 offsetMin{}, offsetMax{};
    r.Vec2("offsetMin", offsetMin);
    r.Vec2("offsetMax", offsetMax);
    if (!r.Finish(error)) return nullptr;
    const bool hasOffsets = r.Has("offsetMin") || r.Has("offsetMax");
    // Offsets are the corners relative to the anchor corners: they fix both the size and the
    // position, which wins over anchoredPosition.
    if (hasOffsets) {
        // A corner that isn't given is worked out from sizeDelta, pivot and anchored. With size
        // 100 × 100, pivot 0.5, position 0 and only offsetMin [-80, -20], lo is (-80, -20) and hi
        // is (50, 50), so the size becomes 130 × 70 and the position (-15, 15).
        const Vector2 lo = r.Has("offsetMin")
                               ? offsetMin
                               : anchored - Vector2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
        const Vector2 hi = r.Has("offsetMax") ? offsetMax
                                              : anchored + Vector2{sizeDelta.x * (1 - pivot.x),
                                                                   sizeDelta.y * (1 - pivot.y)};
        sizeDelta = hi - lo;
        anchored = {lo.x + sizeDelta.x * pivot.x, lo.y + sizeDelta.y * pivot.y};
    }
    const bool positioned = hasOffsets || r.Has("anchoredPosition");
    // Null tells InitLayout that no position was given, so the object's template position stays.
    rt->InitLayout(anchorMin, anchorMax, sizeDelta, pivot, positioned ? &anchored : nullptr);
    return rt;
}

Component* MakeCanvas(GameObject& owner, const json& p, std::string* error) {
    auto* c = owner.AddComponent<Canvas>();
    PropertyReader r(p, "Canvas");
    std::string camera;
    r.String("camera", camera);
    r.Vec2("referenceResolution", c->referenceResolution);
    r.Float("matchWidthOrHeight", c->matchWidthOrHeight);
    r.Int("sortingLayer", c->sortingLayer);
    r.Int("sortingOrder", c->sortingOrder);
    r.Float("planeDistance", c->planeDistance);
    // Checked after reading, so it covers values from the template; canvas units are defined by
    // this resolution, and neither side may be zero or negative.
    if (c->referenceResolution.x <= 0 || c->referenceResolution.y <= 0)
        r.Fail("\"referenceResolution\" must be above 0");
    // Only the name is stored here, since the camera may be made later. Without a name the setter
    // isn't called and the canvas stays an overlay.
    if (!camera.empty()) c->SetWorldCameraName(camera);
    return r.Finish(error) ? c : nullptr;
}

// Keys shared by the Image and Text factories. Errors collect in the caller's reader, and the
// caller must still call Finish.
void ReadGraphic(PropertyReader& r, Graphic& g) {
    r.ColorValue("color", g.color);
    r.Bool("raycastTarget", g.raycastTarget);
}

Component* MakeImage(GameObject& owner, const json& p, std::string* error) {
    EnsureRect(owner);
    auto* img = owner.AddComponent<Image>();
    PropertyReader r(p, "Image");
    std::string key;
    r.String("sprite", key);
    // No load is tried once a read has failed. An absent key leaves the sprite null, which draws a
    // flat rectangle, whereas a key that names no sprite fails the whole component.
    if (!key.empty() && r.ok()) {
        img->sprite = LoadSpriteNow(key);
        if (!img->sprite) r.Fail("sprite '" + key + "' not found");
    }
    ReadGraphic(r, *img);
    const std::initializer_list<std::pair<const char*, Image::Type>> types = {
        {"Simple", Image::Type::Simple},
        {"Sliced", Image::Type::Sliced},
        {"Tiled", Image::Type::Tiled},
        {"Filled", Image::Type::Filled}};
    r.Enum("imageType", img->type, types);
    r.Enum("fillMethod", img->fillMethod,
           {{"Horizontal", Image::FillMethod::Horizontal},
            {"Vertical", Image::FillMethod::Vertical},
            {"Radial90", Image::FillMethod::Radial90},
            {"Radial180", Image::FillMethod::Radial180},
            {"Radial360", Image::FillMethod::Radial360}});
    // The meaning of this number depends on fillMethod: 1 is the right edge for Horizontal, the
    // top for Vertical and the top left corner for Radial90.
    r.Int("fillOrigin", img->fillOrigin);
    r.Float("fillAmount", img->fillAmount);
    r.Bool("fillClockwise", img->fillClockwise);
    return r.Finish(error) ? img : nullptr;
}

Component* MakeText(GameObject& owner, const json& p, std::string* error) {
    EnsureRect(owner);
    auto* t = owner.AddComponent<Text>();
    PropertyReader r(p, "Text");
    r.String("text", t->text);
    // Without this key the font stays null, and Text::UsedFont falls back to the default font at
    // each use.
    r.FontKey("font", t->font);
    ReadGraphic(r, *t);
    r.Int("fontSize", t->fontSize);
    r.Enum("alignment", t->alignment,
           {{"UpperLeft", TextAnchor::UpperLeft},
            {"UpperCenter", TextAnchor::UpperCenter},
            {"UpperRight", TextAnchor::UpperRight},
            {"MiddleLeft", TextAnchor::MiddleLeft},
            {"MiddleCenter", TextAnchor::MiddleCenter},
            {"MiddleRight", TextAnchor::MiddleRight},
            {"LowerLeft", TextAnchor::LowerLeft},
            {"LowerCenter", TextAnchor::LowerCenter},
            {"LowerRight", TextAnchor::LowerRight}});
    r.Float("lineSpacing", t->lineSpacing);
    r.Bool("richText", t->richText);
    r.ColorValue("shadowColor", t->shadowColor);
    r.Vec2("shadowDistance", t->shadowDistance);
    r.Enum("horizontalOverflow", t->horizontalOverflow,
           {{"Wrap", Text::HorizontalOverflow::Wrap},
            {"Overflow", Text::HorizontalOverflow::Overflow}});
    r.Bool("bestFit", t->bestFit);
    // A minimum above fontSize acts as fontSize, because DrawGraphic takes the smaller of the two:
    // 50 with a fontSize of 40 leaves 40 as the only size.
    r.Int("bestFitMinSize", t->bestFitMinSize);
    return r.Finish(error) ? t : nullptr;
}

// Only interactable comes from the template; the callback lists start empty and are filled in
// code. No rectangle is ensured, as the pointer finds a button through a graphic on its object or
// below it.
Component* MakeButton(GameObject& owner, const json& p, std::string* error) {
    auto* b = owner.AddComponent<Button>();
    PropertyReader r(p, "Button");
    r.Bool("interactable", b->interactable);
    return r.Finish(error) ? b : nullptr;
}

Component* MakeScrollRect(GameObject& owner, const json& p, std::string* error) {
    auto* s = owner.AddComponent<ScrollRect>();
    PropertyReader r(p, "ScrollRect");
    std::string content, viewport;
    r.String("content", content);
    r.String("viewport", viewport);
    r.Bool("horizontal", s->horizontal);
    r.Bool("vertical", s->vertical);
    r.Enum("movementType", s->movementType,
           {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
            {"Elastic", ScrollRect::MovementType::Elastic},
            {"Clamped", ScrollRect::MovementType::Clamped}});
    r.Float("elasticity", s->elasticity);
    r.Bool("inertia", s->inertia);
    r.Float("decelerationRate", s->decelerationRate);
    // The children are built after this factory runs: paths are looked up on first use.
    if (!content.empty()) s->SetContentPath(content);
    // With no path given, the scroll view's own rectangle serves as the viewport.
    if (!viewport.empty()) s->SetViewportPath(viewport);
    return r.Finish(error) ? s : nullptr;
}

// The JSON and error parameters are unused because a mask has no settings; its clip is the
// rectangle ensured here.
Component* MakeRectMask(GameObject& owner, const json&, std::string*) {
    EnsureRect(owner);
    return owner.AddComponent<RectMask2D>();
}

}  // namespace

// The names must match the "type" values in templates, and registration has to come before a
// template using them is built.
void RegisterUIComponents() {
    ComponentRegistry::Register("RectTransform", MakeRectTransform);
    ComponentRegistry::Register("Canvas", MakeCanvas);
    ComponentRegistry::Register("Image", MakeImage);
    ComponentRegistry::Register("Text", MakeText);
    ComponentRegistry::Register("Button", MakeButton);
    ComponentRegistry::Register("ScrollRect", MakeScrollRect);
    ComponentRegistry::Register("RectMask2D", MakeRectMask);
}

}  // namespace engine
