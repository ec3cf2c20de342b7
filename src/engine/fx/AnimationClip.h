#pragma once
// A named, key-framed clip: position, scale, rotation and colour/alpha of an object and of its
// descendants by relative path. Played by Animation (by name) and Animator (by state).
//
// Clip JSON (inside "clips" of an Animation or Animator in an object template):
//   {
//     "name": "UI_Popup_top_Open",       // required, unique within its component
//     "length": 0.3,                      // seconds; default: the time of the last key
//     "wrap": "once",                     // "once" (default) | "loop" | "clampForever"
//     "curves": [
//       {
//         "path": "Panel",                // descendant by relative path ("Panel/Box1");
//                                         // "" or absent: the object itself
//         "property": "scale",            // see below
//         "interpolation": "linear",      // "linear" (default) | "constant" (steps)
//         "keys": [[0, 0.8, 0.8], [0.3, 1, 1]]   // [time, values…], any order
//       }
//     ]
//   }
// Properties and their key values (all local to the parent, z is left alone):
//   "position"  [t, x, y]              local position in world units
//   "scale"     [t, x, y] or [t, s]    local scale; one value is a uniform scale
//   "rotation"  [t, degrees]           local rotation about the view axis (counter-clockwise)
//   "color"     [t, r, g, b, a] in 0..1, or [t, "#RRGGBBAA"]   every Colorable on the target
//   "alpha"     [t, a] in 0..1         only the alpha of every Colorable on the target
//
// Wrap modes: "once" samples the last keys at the end and stops (the end is reported once);
// "loop" wraps around forever and never ends; "clampForever" holds the last keys and keeps
// playing, reporting its end once when it first reaches it.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/fx/KeyCurve.h"

namespace engine {

class GameObject;

enum class WrapMode { Once, Loop, ClampForever };

enum class AnimatedProperty { Position, Scale, Rotation, Color, Alpha };

// Values per key of each property (channels of its KeyCurve).
int ChannelsOf(AnimatedProperty property);

struct AnimationCurve {
    std::string path;  // "" is the clip's own object
    AnimatedProperty property = AnimatedProperty::Position;
    KeyCurve curve;
};

struct AnimationClip {
    std::string name;
    float length = -1.0f;  // negative: up to the last key of any curve
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationCurve> curves;

    // Builder for code: keys as {time, {values…}}; sorted here.
    AnimationClip& AddCurve(std::string path, AnimatedProperty property, std::vector<Keyframe> keys,
                            Interpolation interpolation = Interpolation::Linear);
    float Length() const;

    // Sets every curve of the clip on `root` and its descendants at `time` (clamped to the
    // clip). Missing paths are skipped.
    void SampleAt(GameObject& root, float time) const;

    // The clip described by the JSON above; nullopt with a reason when it is malformed.
    static std::optional<AnimationClip> FromJson(const nlohmann::json& clip, std::string* error);
};

// The object a curve path names under `root`: root itself for "", else the descendant.
GameObject* ResolveCurvePath(GameObject& root, const std::string& path);
// Sets the curve's property on `target` to its value at `time`.
void ApplyCurve(const AnimationCurve& curve, GameObject& target, float time);

}  // namespace engine
