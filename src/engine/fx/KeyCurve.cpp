/*
 * Orders keys by time and blends between the two that surround a requested time; Evaluate relies
 * on Sort having run after the keys changed.
 */
#include "engine/fx/KeyCurve.h"

#include <algorithm>

namespace engine {

void KeyCurve::Sort() {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

std::array<float, 4> KeyCurve::Evaluate(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // First key strictly after `time`; the one before it starts the segment.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // The two returns above leave a time strictly between the first and last key, so `next` is
    // neither begin nor end and both neighbours exist.
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    if (interpolation == Interpolation::Constant) return a.value;
    float span = b.time - a.time;
    float f = span > 0.0f ? (time - a.time) / span : 1.0f;
    std::array<float, 4> out{};
    // With keys 10 at time 0 and 20 at time 2, time 0.5 gives f = 0.25 and the value 12.5.
    for (int i = 0; i < 4; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * f;
    return out;
}

}  // namespace engine
