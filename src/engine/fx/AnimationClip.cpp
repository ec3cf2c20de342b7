/*
 * Turns clip JSON into key-framed curves and writes their values onto a tree of game objects.
 * FromJson checks the description and stops at the first mistake, while AddCurve builds the same
 * kind of curve from code. Sampling clamps the time, finds each curve's target by path, evaluates
 * the curve and hands four floats to Apply, which sets the transform or the Colorable components.
 * A clip keeps no playback state; the root and the time come from the caller.
 */
#include "engine/fx/AnimationClip.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/fx/FxJson.h"
#include "engine/render/Colorable.h"
#include "engine/render/PropertyReader.h"

namespace engine {

namespace {

// Reads only the leading slots of v that the property uses. Position and scale replace x and y but
// write the current z back, since the setters take all three axes.
void Apply(GameObject& target, AnimatedProperty property, const std::array<float, 4>& v) {
    Transform& t = target.transform();
    switch (property) {
        case AnimatedProperty::Position: {
            Vector3 p = t.localPosition();
            t.SetLocalPosition({v[0], v[1], p.z});
            break;
        }
        case AnimatedProperty::Scale: {
            Vector3 s = t.localScale();
            t.SetLocalScale({v[0], v[1], s.z});
            break;
        }
        case AnimatedProperty::Rotation:
            t.SetLocalRotation(v[0]);
            break;
        case AnimatedProperty::Color:
            for (Colorable* c : target.GetComponents<Colorable>())
                c->SetColor(Color{v[0], v[1], v[2], v[3]});
            break;
        case AnimatedProperty::Alpha:
            // Reads each colour back so that r, g and b survive. Curves are applied in list order,
            // so an alpha curve placed after a colour curve on the same target overrides that
            // colour's alpha, and one placed before it is overwritten.
            for (Colorable* c : target.GetComponents<Colorable>()) {
                Color color = c->GetColor();
                color.a = v[0];
                c->SetColor(color);
            }
            break;
    }
}

// Matches the exact lower-case names. On failure out keeps its old value; an absent property
// arrives here as an empty string and fails too.
bool ParseProperty(const std::string& name, AnimatedProperty& out) {
    if (name == "position")
        out = AnimatedProperty::Position;
    else if (name == "scale")
        out = AnimatedProperty::Scale;
    else if (name == "rotation")
        out = AnimatedProperty::Rotation;
    else if (name == "color")
        out = AnimatedProperty::Color;
    else if (name == "alpha")
        out = AnimatedProperty::Alpha;
    else
        return false;
    return true;
}

}  // namespace

GameObject* ResolveCurvePath(GameObject& root, const std::string& path) {
    return path.empty() ? &root : root.Find(path);
}

void ApplyCurve(const AnimationCurve& curve, GameObject& target, float time) {
    Apply(target, curve.property, curve.curve.Evaluate(time));
}

// These counts must agree with the slots Apply reads, because ParseKeys checks and fills each key
// by them.
int ChannelsOf(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Position:
        case AnimatedProperty::Scale:
            return 2;
        case AnimatedProperty::Color:
            return 4;
        case AnimatedProperty::Rotation:
        case AnimatedProperty::Alpha:
            return 1;
    }
    return 1;
}

AnimationClip& AnimationClip::AddCurve(std::string path, AnimatedProperty property,
                                       std::vector<Keyframe> keys, Interpolation interpolation) {
    AnimationCurve c;
    c.path = std::move(path);
    c.property = property;
    c.curve.channels = ChannelsOf(property);
    c.curve.interpolation = interpolation;
    c.curve.keys = std::move(keys);
    c.curve.Sort();
    curves.push_back(std::move(c));
    return *this;
}

// An explicit length of 0 or more wins, even when it is shorter than the keys. Otherwise curves
// ending at 0.3 and 0.5 give 0.5, and a clip without curves gives 0. The result is never negative,
// which std::clamp in SampleAt needs for a valid range.
float AnimationClip::Length() const {
    if (length >= 0.0f) return length;
    float last = 0.0f;
    for (const auto& c : curves) last = std::max(last, c.curve.LastTime());
    return last;
}

void AnimationClip::SampleAt(GameObject& root, float time) const {
    time = std::clamp(time, 0.0f, Length());
    for (const auto& c : curves)
        if (GameObject* target = ResolveCurvePath(root, c.path)) ApplyCurve(c, *target, time);
}

std::optional<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, std::string* error) {
    const char* owner = "AnimationClip";
    auto fail = [&](const std::string& reason) {
        fxjson::Fail(error, owner, reason);
        return std::nullopt;
    };
    if (!j.is_object()) return fail("a clip must be an object, got " + j.dump());
    AnimationClip clip;
    PropertyReader read(j, owner);
    // The name is read and checked before the rest so that the messages built below can say which
    // clip they mean.
    read.String("name", clip.name);
    if (!read.Finish(error)) return std::nullopt;
    if (clip.name.empty()) return fail("a clip needs a 'name'");
    const std::string in = " in clip '" + clip.name + "'";
    read.Float("length", clip.length);
    if (!read.Finish(error)) return std::nullopt;
    // The field's default is itself negative and means unset, so only a length actually written in
    // the JSON is refused.
    if (j.contains("length") && clip.length < 0.0f)
        return fail("'length' must not be negative" + in);
    if (auto w = j.find("wrap"); w != j.end()) {
        if (*w == "once")
            clip.wrapMode = WrapMode::Once;
        else if (*w == "loop")
            clip.wrapMode = WrapMode::Loop;
        else if (*w == "clampForever")
            clip.wrapMode = WrapMode::ClampForever;
        else
            return fail("'wrap' must be \"once\", \"loop\" or \"clampForever\"" + in);
    }
    auto curves = j.find("curves");
    if (curves == j.end()) return clip;
    if (!curves->is_array()) return fail("'curves' must be a list" + in);
    for (const auto& cj : *curves) {
        if (!cj.is_object()) return fail("a curve must be an object" + in);
        AnimationCurve c;
        std::string property;
        PropertyReader readCurve(cj, owner);
        readCurve.String("path", c.path);
        readCurve.String("property", property);
        if (!readCurve.Finish(error)) return std::nullopt;
        if (!ParseProperty(property, c.property))
            return fail("unknown property '" + property +
                        "' (position, scale, rotation, color, alpha)" + in);
        if (auto ij = cj.find("interpolation"); ij != cj.end())
            if (!fxjson::ParseInterpolation(*ij, c.curve.interpolation))
                return fail("'interpolation' must be \"linear\" or \"constant\"" + in);
        auto keys = cj.find("keys");
        if (keys == cj.end()) return fail("a curve needs 'keys'" + in);
        std::string reason;
        bool isColor = c.property == AnimatedProperty::Color;
        // Lets a scale key carry one value for both axes: [0.3, 1] becomes x = 1 and y = 1. For
        // the other properties 0 turns this short form off.
        int single = c.property == AnimatedProperty::Scale ? 1 : 0;
        // ParseKeys also sets the channel count and sorts the keys, so the finished curve can be
        // stored without going through AddCurve.
        if (!fxjson::ParseKeys(*keys, ChannelsOf(c.property), isColor, single, c.curve, reason))
            return fail(reason + " (" + property + in + ")");
        clip.curves.push_back(std::move(c));
    }
    return clip;
}

}  // namespace engine
