#pragma once
// Draws from the game's one generator by our own arithmetic. The standard distributions map a
// generator's output to values differently in each standard library, so a seed would give
// another game on another platform; mt19937's raw output is fixed by the standard, and
// everything below uses nothing else.
#include <concepts>
#include <cstdint>

namespace engine::random {

// Any generator of whole 32-bit outputs (mt19937 in the game, a fixed one in tests).
template <class G>
concept Raw32 = requires(G& g) {
    { g() } -> std::convertible_to<std::uint32_t>;
}
&&G::min() == 0 && G::max() == 0xFFFFFFFFu;

// An integer from lo to hi − 1 (lo when the range is empty). Rejection keeps it unbiased:
// raw values at or above the largest multiple of the span below 2^32 are drawn again.
template <Raw32 G>
int Range(G& g, int lo, int hi) {
    if (hi <= lo) return lo;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    constexpr std::uint64_t kOutputs = std::uint64_t{1} << 32;
    const std::uint64_t limit = kOutputs - kOutputs % span;
    std::uint64_t x = static_cast<std::uint32_t>(g());
    while (x >= limit) x = static_cast<std::uint32_t>(g());
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(x % span));
}

// A float in [0, 1): the 24 high bits of one output, exact in single precision.
template <Raw32 G>
float Unit(G& g) {
    return static_cast<float>(static_cast<std::uint32_t>(g()) >> 8) * (1.0f / 16777216.0f);
}

// A float from lo to hi, both ends reachable: the 24 high bits over 2^24 − 1, then
// lo + (hi − lo) × u in single precision, one rounding per step, clamped against the last
// rounding stepping past hi.
template <Raw32 G>
float RangeInclusive(G& g, float lo, float hi) {
    if (hi <= lo) return lo;
    const float u = static_cast<float>(static_cast<std::uint32_t>(g()) >> 8) / 16777215.0f;
    const float span = hi - lo;
    const float offset = span * u;
    const float v = lo + offset;
    return v > hi ? hi : v;
}

}  // namespace engine::random
