#pragma once
// Values of up to four channels keyed by time, shared by animation clips and the particle
// over-lifetime modifiers. Before the first key the first value holds, after the last key the
// last value holds.
#include <array>
#include <vector>

namespace engine {

enum class Interpolation {
    Linear,    // straight line between neighbouring keys
    Constant,  // a key's value holds until the next key's time
};

struct Keyframe {
    float time = 0.0f;
    std::array<float, 4> value{};
};

struct KeyCurve {
    int channels = 1;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe> keys;  // kept sorted by time

    bool Empty() const { return keys.empty(); }
    float LastTime() const { return keys.empty() ? 0.0f : keys.back().time; }
    // Sorts the keys by time (stable, so two keys at one time make a step).
    void Sort();
    // All zeros for an empty curve.
    std::array<float, 4> Evaluate(float time) const;
};

}  // namespace engine
