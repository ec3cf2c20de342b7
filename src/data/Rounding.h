#pragma once
// The rounding the balance formulas are written against: halves go to the even neighbour
// (2.5 → 2, 3.5 → 4, −2.5 → −2) under the default floating-point rounding mode.
#include <cmath>

namespace Rounding {

inline float HalfEven(float value) {
    return std::nearbyint(value);
}
inline double HalfEven(double value) {
    return std::nearbyint(value);
}

// Rounds to `digits` decimal places (0–15) with halves to even, by scaling with an exact power
// of ten first: 3.45 → 3.4 at one digit, because 3.45 × 10 is 34.5 in double precision.
// Values of 1e16 or more in size are returned unchanged (they have no decimals to keep).
inline double ToDecimals(double value, int digits) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (digits < 0) digits = 0;
    if (digits > 15) digits = 15;
    if (!(std::fabs(value) < 1e16)) return value;
    const double power = kPowers[digits];
    return std::nearbyint(value * power) / power;
}

// `value` cut toward zero as a cast does, but defined everywhere: out-of-range values stop at
// its ends and not-a-number reads as 0, where a plain cast is undefined.
inline int ToIntClamped(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

}  // namespace Rounding
