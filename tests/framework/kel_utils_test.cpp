/*
 * Checks the number formats, parsers and random helpers of Kel_Utils against fixed expected
 * values. Formats and parsers are called directly, while the screen, time and random tests first
 * make an engine with a chosen size and seed. The random tests go from loose to strict: rough
 * frequencies, then equal draws for equal seeds, then exact sequences for three seeds. The last
 * test goes below Kel_Utils and feeds single raw values to the mappings in engine::random.
 */
#include "framework/Kel_Utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace {

struct FormatCase {
    double input;
    const char* expected;
};

TEST(KelUtilsFormats, Coins) {
    // Two decimals with trailing zeros dropped, and k starts at 1000 itself. 999999 rounds to
    // 1000k without moving on to m. 1005 and 1015 go down because the doubles nearest to 1.005 and
    // 1.015 lie just below the half. Past the largest unit the text stops at 9999.99m.
    const FormatCase cases[] = {
        {999, "999"},      {1000, "1k"},
        {1005, "1k"},      {1015, "1.01k"},
        {1234, "1.23k"},   {1500, "1.5k"},
        {999999, "1000k"}, {1234567, "1.23m"},
        {15000000, "15m"}, {12345678901.0, "9999.99m"},
        {0, "0"},          {12.5, "12.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kel_Utils::ExchangeNumberForCoins(c.input), c.expected) << c.input;
}

TEST(KelUtilsFormats, BallsScoresAndTimes) {
    // Unlike coins, the limits are exclusive, so 1000 stays as it is and 1001 becomes 1k. The
    // single decimal is cut and not rounded: 1999 gives 1.9k and 2550000 gives 2.5m.
    const std::pair<std::int64_t, const char*> balls[] = {
        {1000, "1000"},    {1001, "1k"},          {1999, "1.9k"},         {1000000, "1000k"},
        {2550000, "2.5m"}, {1000000000, "1000m"}, {2500000000LL, "2.5b"}, {7, "7"},
    };
    for (const auto& [n, text] : balls) EXPECT_EQ(Kel_Utils::ExchangeNumberForBalls(n), text) << n;

    // Scores stay plain up to at least 99999 and keep both decimals even when they are zero. They
    // are rounded, so 9999999 shows as 10000.00k, and 10^13 would be 10000 b and is held at
    // 9999.99b.
    const std::pair<std::int64_t, const char*> scores[] = {
        {0, "0"},
        {99999, "99999"},
        {123456, "123.46k"},
        {9999999, "10000.00k"},
        {12345678, "12.35m"},
        {9999999999LL, "10.00b"},
        {12345678901LL, "12.35b"},
        {10000000000000LL, "9999.99b"},
    };
    for (const auto& [n, text] : scores) EXPECT_EQ(Kel_Utils::ExchangeNumberForScore(n), text) << n;

    // The part after the dot is minutes without padding, not a fraction: 3900 s is 1 h 5 min and
    // reads 1.5h, while 5400 s reads 1.30h. Leftover seconds are dropped.
    const FormatCase times[] = {{3600, "1.0h"}, {3900, "1.5h"}, {5400, "1.30h"}, {86399, "23.59h"}};
    for (const auto& c : times) EXPECT_EQ(Kel_Utils::ExchangeNumberForTime(c.input), c.expected);
    EXPECT_EQ(Kel_Utils::ExchangeNumberForFirstBall(123456789), "123456789");
}

TEST(KelUtilsParsing, ColoursAndNumbers) {
    engine::Color white = engine::Color::white();
    EXPECT_EQ(Kel_Utils::HexToRGBColor("zz"), white);
    EXPECT_EQ(Kel_Utils::HexToRGBColor("FF0000"), (engine::Color{1, 0, 0, 1}));
    // In the short form each digit is doubled, so the alpha digit 8 becomes 0x88 = 136.
    EXPECT_EQ(Kel_Utils::HexToRGBColor("0F08"), (engine::Color{0, 1, 0, 136 / 255.0f}));
    EXPECT_EQ(Kel_Utils::HexToRGBColor("00000080").a, 128 / 255.0f);
    // Five digits match no accepted length and give white, the same fallback as for text that is
    // not hexadecimal.
    EXPECT_EQ(Kel_Utils::HexToRGBColor("12345"), white);
    // The parts are joined as text, 1, 2 and 10 to 1210; they are not added up.
    EXPECT_EQ(Kel_Utils::StringToIntSplit("1.2.10", '.'), 1210);
    EXPECT_EQ(Kel_Utils::StringToInt("42"), 42);
    // One bad character makes the whole text 0; the leading 4 is not kept.
    EXPECT_EQ(Kel_Utils::StringToInt("4x2"), 0);
    EXPECT_FLOAT_EQ(Kel_Utils::StringToFloat("2.5"), 2.5f);
    EXPECT_FLOAT_EQ(Kel_Utils::GetPercent(50), 0.5f);
}

// There is no SetUp, since each test picks its own screen size or seed and has to call Make before
// it uses Kel_Utils.
class KelUtilsEngine : public ::testing::Test {
protected:
    void Make(int w, int h, std::uint64_t seed = 7) {
        engine.reset();
        engine::EngineOptions o;
        o.screenWidth = w;
        o.screenHeight = h;
        o.seed = seed;
        engine = std::make_unique<engine::Engine>(o);
    }
    std::unique_ptr<engine::Engine> engine;
};

TEST_F(KelUtilsEngine, ScreenRateAndScalars) {
    Make(1080, 2340);
    // 2340 / 1080 = 2.167 is rounded to one decimal. Both expected UIScalar values are 0.58 times
    // the rounded rate: 0.58 × 2.2 = 1.276 and 0.58 × 1.8 = 1.044.
    EXPECT_FLOAT_EQ(Kel_Utils::GetScreenRate(), 2.2f);
    EXPECT_NEAR(Kel_Utils::UIScalar(), 1.276f, 1e-5f);
    EXPECT_NEAR(Kel_Utils::UIScalarForNotch(), 0.99f, 1e-5f);
    Make(1080, 1920);
    EXPECT_FLOAT_EQ(Kel_Utils::GetScreenRate(), 1.8f);
    EXPECT_NEAR(Kel_Utils::UIScalar(), 1.044f, 1e-5f);
}

TEST_F(KelUtilsEngine, TimeScaleSetsThePhysicsStep) {
    Make(1080, 1920);
    Kel_Utils::SetTimeScale(0.8f);
    // 0.02 × 0.8 = 0.016, whereas scale 1 below gives 1/60 and not 0.02, so normal speed is a case
    // of its own.
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.016f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.8f);
    Kel_Utils::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 1.0f / 60.0f);
}

TEST_F(KelUtilsEngine, RandomChoices) {
    Make(1080, 1920, 12345);
    int swapped = 0;
    const int trials = 4000;
    for (int i = 0; i < trials; ++i) {
        std::vector<int> two{1, 2};
        Kel_Utils::Shuffle(two);
        if (two[0] == 2) ++swapped;
        std::vector<int> one{5};
        EXPECT_EQ(Kel_Utils::Shuffle(one), std::vector<int>{5});
    }
    // With 4000 trials the standard deviation is about 0.008, so 0.04 leaves five of them. The
    // fixed seed makes the outcome repeatable.
    EXPECT_NEAR(swapped / static_cast<double>(trials), 0.5, 0.04);

    int hits50 = 0, hits10 = 0;
    for (int i = 0; i < trials; ++i) {
        hits50 += Kel_Utils::RandomRate(50);
        hits10 += Kel_Utils::RandomRate(10);
        int r = Kel_Utils::RandomRange(3, 6);
        // The integer range excludes its upper bound, while the float range below may reach it.
        ASSERT_TRUE(r >= 3 && r <= 5);
        float f = Kel_Utils::RandomRange(1.0f, 2.0f);
        ASSERT_TRUE(f >= 1.0f && f <= 2.0f);
    }
    // The share fits a draw from 1 to 10.1 compared with a tenth of the rate: (5 - 1) / 9.1 = 0.44
    // for 50. For 10 it is (1 - 1) / 9.1, hence no hits at all.
    EXPECT_NEAR(hits50 / static_cast<double>(trials), 4.0 / 9.1, 0.04);
    EXPECT_EQ(hits10, 0);
    EXPECT_EQ(Kel_Utils::RandomRange(4, 4), 4);

    std::vector<int> list{1, 2, 3};
    auto stack = Kel_Utils::GetShuffleStack(list);
    // list itself is shuffled by the call, and its last element is pushed last and so comes off
    // first.
    EXPECT_EQ(stack.top(), list.back()) << "the stack pops the shuffled list in reverse";
}

TEST_F(KelUtilsEngine, SameSeedSameDraws) {
    Make(1080, 1920, 99);
    std::vector<int> a;
    for (int i = 0; i < 20; ++i) a.push_back(Kel_Utils::RandomRange(0, 1000));
    // A new engine with the same seed starts the sequence again from the beginning.
    Make(1080, 1920, 99);
    std::vector<int> b;
    for (int i = 0; i < 20; ++i) b.push_back(Kel_Utils::RandomRange(0, 1000));
    EXPECT_EQ(a, b);
}

// The draws are our own arithmetic over mt19937's standard output, so these sequences hold on
// every standard library; a build with another library that differs here plays another game.
struct PinnedDraws {
    std::uint64_t seed;
    std::vector<int> ints;  // RandomRange(0, 100)
    // The span is 3221225472, more than an int can hold, so this also covers the width arithmetic.
    std::vector<int>
        wide;  // RandomRange(-1610612736, 1610612736): rejects a quarter of the raw values
    std::vector<float> floats;  // RandomRange(1.0f, 10.1f)
    std::vector<int> rate50;    // RandomRate(50)
    std::vector<int> shuffled;  // Shuffle of 0..9
};

TEST_F(KelUtilsEngine, DrawsArePinnedForASeed) {
    const PinnedDraws cases[] = {
        {0,
         {44, 39, 33, 60, 63, 79, 27, 3, 97, 83},
         {1163481365, 40294130, 268810020, -332711337, -1367032360, -439562868},
         {0x1.1f50fcp+2f, 0x1.563132p+2f, 0x1.068ce4p+3f, 0x1.0c80e8p+3f, 0x1.740748p+2f,
          0x1.5789e8p+2f},
         {0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0},
         {2, 9, 1, 7, 6, 8, 4, 5, 0, 3}},
        {42,
         {42, 67, 76, 14, 26, 35, 20, 24, 50, 13},
         {-940621358, -1181223722, -1361145526, 361846218, -177345164, 971156579},
         {0x1.266948p+1f, 0x1.dc61aap+2f, 0x1.bb13d6p+2f, 0x1.2ff41ep+0f, 0x1.836a98p+0f,
          0x1.3a7012p+3f},
         {0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 0},
         {4, 3, 2, 9, 0, 6, 8, 5, 1, 7}},
        {20270104,
         {80, 29, 8, 59, 35, 68, 23, 82, 18, 4},
         {-948546112, -563234934, -1578903499, -668566129, 1513112394, -1518771300},
         {0x1.c05a16p+1f, 0x1.2eaa74p+1f, 0x1.3890aep+3f, 0x1.247774p+3f, 0x1.7245d6p+2f,
          0x1.19d4a6p+2f},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
         {7, 5, 4, 6, 0, 9, 8, 3, 1, 2}},
    };
    for (const PinnedDraws& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        Make(1080, 1920, c.seed);
        std::vector<int> ints, wide, rate50;
        std::vector<float> floats;
        // All lists come from one generator in this order, so a changed count or an extra draw in
        // one step shifts every list after it.
        for (std::size_t i = 0; i < c.ints.size(); ++i)
            ints.push_back(Kel_Utils::RandomRange(0, 100));
        for (std::size_t i = 0; i < c.wide.size(); ++i)
            wide.push_back(Kel_Utils::RandomRange(-1610612736, 1610612736));
        for (std::size_t i = 0; i < c.floats.size(); ++i)
            floats.push_back(Kel_Utils::RandomRange(1.0f, 10.1f));
        for (std::size_t i = 0; i < c.rate50.size(); ++i)
            rate50.push_back(Kel_Utils::RandomRate(50));
        std::vector<int> shuffled{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        Kel_Utils::Shuffle(shuffled);
        EXPECT_EQ(ints, c.ints);
        EXPECT_EQ(wide, c.wide);
        // Compared bit for bit; the hexadecimal literals give the expected floats without decimal
        // rounding.
        EXPECT_EQ(floats, c.floats);
        EXPECT_EQ(rate50, c.rate50);
        EXPECT_EQ(shuffled, c.shuffled);
    }
}

// A generator that answers one raw value, to reach the ends of the mappings.
struct FixedRaw {
    using result_type = std::uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    std::vector<std::uint32_t> values;
    // Also tells how many values were drawn. The call operator does not check the end, so values
    // must hold as many as the test will use.
    std::size_t next = 0;
    result_type operator()() { return values[next++]; }
};

TEST(PortableDraws, EndsAndRejection) {
    FixedRaw top{{0xFFFFFFFFu}}, bottom{{0x000000FFu}};
    EXPECT_EQ(engine::random::RangeInclusive(top, 1.0f, 10.1f), 10.1f);
    // The raw value 255 must give exactly 1.0, so its low eight bits may not count; scaled over 32
    // bits they would add about 5e-7, which a float near 1 can show.
    EXPECT_EQ(engine::random::RangeInclusive(bottom, 1.0f, 10.1f), 1.0f);
    FixedRaw unit{{0xFFFFFFFFu}};
    // Converting this raw value straight to float would round it up to 2^32 and give 1.0 after the
    // division, which Unit must not return.
    EXPECT_LT(engine::random::Unit(unit), 1.0f);
    // Span 3: raw values from 2^32 - 2^32 mod 3 = 4294967295 on are drawn again.
    FixedRaw rejected{{0xFFFFFFFFu, 7u}};
    // The first value is rejected and 7 mod 3 = 1 is added to 10.
    EXPECT_EQ(engine::random::Range(rejected, 10, 13), 11);
    EXPECT_EQ(rejected.next, 2u);
    FixedRaw empty{{}};
    EXPECT_EQ(engine::random::Range(empty, 5, 5), 5) << "an empty range draws nothing";
    EXPECT_EQ(engine::random::RangeInclusive(empty, 2.0f, 2.0f), 2.0f);
}

}  // namespace
