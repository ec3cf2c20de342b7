// Built with clang and libc++ by ctest (see CMakeLists.txt): the game's draws must give the
// same values there as with libstdc++, where the unit tests pin the same sequences.
// Plain C++ without the test framework, which Debian builds against libstdc++ only.
#include <cstdio>
#include <random>
#include <vector>

#include "engine/Random.h"

int main() {
    int failures = 0;
    auto check = [&](const char* what, bool ok) {
        if (!ok) {
            std::fprintf(stderr, "draws differ: %s\n", what);
            ++failures;
        }
    };
    std::mt19937 g(42);
    std::vector<int> ints;
    for (int i = 0; i < 10; ++i) ints.push_back(engine::random::Range(g, 0, 100));
    check("RandomRange(0, 100), seed 42",
          ints == std::vector<int>{42, 67, 76, 14, 26, 35, 20, 24, 50, 13});
    std::vector<int> wide;
    for (int i = 0; i < 6; ++i) wide.push_back(engine::random::Range(g, -1610612736, 1610612736));
    check("RandomRange(-1610612736, 1610612736), seed 42",
          wide == std::vector<int>{-940621358, -1181223722, -1361145526, 361846218, -177345164,
                                   971156579});
    std::vector<float> floats;
    for (int i = 0; i < 6; ++i) floats.push_back(engine::random::RangeInclusive(g, 1.0f, 10.1f));
    check("RandomRange(1.0f, 10.1f), seed 42",
          floats == std::vector<float>{0x1.266948p+1f, 0x1.dc61aap+2f, 0x1.bb13d6p+2f,
                                       0x1.2ff41ep+0f, 0x1.836a98p+0f, 0x1.3a7012p+3f});
    std::mt19937 p(0);
    float u = 0;
    for (int i = 0; i < 3; ++i) u = engine::random::Unit(p);
    std::mt19937 q(0);
    q.discard(2);
    check("Unit, seed 0, third draw", u == static_cast<float>(q() >> 8) * (1.0f / 16777216.0f));
#ifdef _LIBCPP_VERSION
    std::printf("libc++ %d: %s\n", _LIBCPP_VERSION, failures ? "differs" : "same draws");
#else
    std::printf("%s\n", failures ? "differs" : "same draws");
#endif
    return failures ? 1 : 0;
}
