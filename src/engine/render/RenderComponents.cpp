/*
 * Turns the JSON properties of an object template into camera, sprite and text components. Each
 * maker adds its component to the owner first and then lets a PropertyReader write into the
 * fields, so an absent key keeps the component's own default. Problems gather in the reader while
 * reading goes on, and Finish at the end decides between returning the component and returning
 * null with a reason. The registration function at the bottom ties the makers to their type names.
 */
#include "engine/render/RenderComponents.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/assets/AssetRefs.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/PropertyReader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace engine {

namespace {

using nlohmann::json;

const std::initializer_list<std::pair<const char*, TextAnchor>> kAnchors = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};

// "sortingOrder" is read after its alias "order", so it wins when a template gives both: order 2
// with sortingOrder 5 ends as 5.
void ReadSorting(PropertyReader& r, Renderable& target) {
    r.Int("sortingLayer", target.sortingLayer);
    r.Int("order", target.sortingOrder);
    r.Int("sortingOrder", target.sortingOrder);
}

// A null result means the properties were refused, not that nothing was added: the component is
// already on the owner by then.
Component* MakeCamera(GameObject& owner, const json& p, std::string* error) {
    auto* c = owner.AddComponent<Camera>();
    PropertyReader r(p, "Camera");
    r.Float("viewWidth", c->viewWidth);
    r.ColorValue("backgroundColor", c->backgroundColor);
    r.Enum("clearFlags", c->clearFlags,
           {{"SolidColor", Camera::ClearFlags::SolidColor}, {"Depth", Camera::ClearFlags::Depth}});
    r.Float("depth", c->depth);
    if (r.Has("cullingMask")) {
        const json& m = p["cullingMask"];
        if (m.is_number_integer()) {
            // The cast keeps the low 32 bits, so -1 in a template becomes 0xFFFFFFFF, which
            // selects all 32 layers.
            c->cullingMask = static_cast<std::uint32_t>(m.get<std::int64_t>());
        } else if (m.is_array()) {
            std::uint32_t mask = 0;
            for (const json& layer : m) {
                if (!layer.is_number_integer() || layer.get<int>() < 0 || layer.get<int>() > 31) {
                    r.Fail("\"cullingMask\" layers must be whole numbers 0..31");
                    break;
                }
                // One bit per layer number: the list [0, 3] gives 1 | 8 = 9, and an empty list
                // gives 0, which selects no layer. The range check above keeps the shift below the
                // width of the mask.
                mask |= 1u << layer.get<int>();
            }
            c->cullingMask = mask;
        } else {
            r.Fail("\"cullingMask\" must be a bit mask or a list of layers");
        }
    }
    // Tests the final value, so it holds for the default as well as for a width from the template.
    if (c->viewWidth <= 0) r.Fail("\"viewWidth\" must be above 0");
    return r.Finish(error) ? c : nullptr;
}

Component* MakeSpriteRenderer(GameObject& owner, const json& p, std::string* error) {
    auto* s = owner.AddComponent<SpriteRenderer>();
    PropertyReader r(p, "SpriteRenderer");
    std::string key;
    r.String("sprite", key);
    // An absent or empty key leaves the component without a sprite and is no error. After a failed
    // read the load is skipped, as the component will be refused anyway.
    if (!key.empty() && r.ok()) {
        s->sprite = LoadSpriteNow(key);
        if (!s->sprite) r.Fail("sprite '" + key + "' not found");
    }
    r.ColorValue("color", s->color);
    r.Bool("flipX", s->flipX);
    r.Bool("flipY", s->flipY);
    ReadSorting(r, *s);
    return r.Finish(error) ? s : nullptr;
}

Component* MakeTextMesh(GameObject& owner, const json& p, std::string* error) {
    auto* t = owner.AddComponent<TextMesh>();
    PropertyReader r(p, "TextMesh");
    r.String("text", t->text);
    r.FontKey("font", t->font);
    r.Int("fontSize", t->fontSize);
    r.Float("characterSize", t->characterSize);
    r.ColorValue("color", t->color);
    r.Enum("anchor", t->anchor, kAnchors);
    r.Enum("alignment", t->alignment,
           {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
    r.Float("lineSpacing", t->lineSpacing);
    r.Bool("richText", t->richText);
    ReadSorting(r, *t);
    return r.Finish(error) ? t : nullptr;
}

}  // namespace

void RegisterRenderComponents() {
    ComponentRegistry::Register("Camera", MakeCamera);
    ComponentRegistry::Register("SpriteRenderer", MakeSpriteRenderer);
    ComponentRegistry::Register("TextMesh", MakeTextMesh);
}

}  // namespace engine
