/*
 * Shortens large counts for display, parses numbers and colours, and wraps the engine's random
 * generator, time scale and screen size. Shortened coin and ball counts end in DefaultText, which
 * drops trailing zeros, while shortened scores go through Fixed2, which keeps two decimals. Text
 * that can't be parsed yields 0 or white, so callers can't tell a bad "x" from a real "0" by the
 * result.
 */
#include "framework/Kel_Utils.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "engine/Chars.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "framework/MnDebug.h"

namespace {

// 0.01 as the single-precision constant the coin format multiplies by, widened to double.
constexpr double kCentF = static_cast<double>(0.01f);

double RoundHalfEven(double v) {
    // nearbyint follows the current rounding mode; halves go to even (2.5 to 2, 3.5 to 4) only in
    // the default one.
    return std::nearbyint(v);
}

std::string Fixed2(float v) {
    return fmt::format("{:.2f}", static_cast<double>(v));
}

}  // namespace

std::string Kel_Utils::DefaultText(double value) {
    // Also catches negative zero, which would otherwise print as "-0".
    if (value == 0) return "0";
    // Shortest round-trip text, limited to 15 significant digits like the default format.
    std::string text = fmt::format("{:.15g}", value);
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec == std::errc()) {
        std::string shortest(buf, end);
        // For 0.1 + 0.2 the 15-digit text "0.3" stays, because the exact round-trip text is
        // longer.
        if (shortest.size() < text.size() && shortest.find('e') == std::string::npos)
            text = shortest;
    }
    // Exponents are never shown: 1e15 is written out in full, and 0.00001 becomes "0".
    if (text.find('e') != std::string::npos) text = fmt::format("{:.0f}", value);
    return text;
}

std::string Kel_Utils::DefaultText(float value) {
    if (value == 0) return "0";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general);
    std::string text(buf, ec == std::errc() ? end : buf);
    if (text.find('e') != std::string::npos)
        text = fmt::format("{:.0f}", static_cast<double>(value));
    return text;
}

std::string Kel_Utils::ExchangeNumberForCoins(double n) {
    // Negative amounts of any size also end here and are shown unshortened.
    if (n < 1000) return DefaultText(n);
    if (n < 1000000) {
        double v = n / 10 * kCentF * 100;
        // 1234 gives about 123.4, rounds to 123 and shows "1.23k". Rounding can reach the next
        // unit without changing the suffix: 999999 shows "1000k".
        v = RoundHalfEven(v) / 100;
        return DefaultText(v) + "k";
    }
    double v = n / 10000 * kCentF;
    // The two-decimal text, read back in single precision, caps the display.
    double twoDecimals = std::round(v * 100) / 100;
    // Compared in single precision, so 9999.99 itself equals the limit and passes; 10000000000
    // rounds to 10000 and is capped.
    if (static_cast<float>(twoDecimals) > 9999.99f) return "9999.99m";
    v = RoundHalfEven(v * 100) / 100;
    return DefaultText(v) + "m";
}

std::string Kel_Utils::ExchangeNumberForBalls(std::int64_t n) {
    auto scaled = [](std::int64_t value, float divisor, const char* suffix) {
        float v = static_cast<float>(value) / divisor;
        // Cuts instead of rounding, so a count is not overstated: 1999 shows "1.9k".
        v = std::trunc(v * 10.0f) / 10.0f;
        return DefaultText(v) + suffix;
    };
    // The limits belong to the smaller unit: 1000 stays "1000" and 1000000 shows "1000k".
    if (n <= 1000) return std::to_string(n);
    if (n <= 1000000) return scaled(n, 1000.0f, "k");
    if (n <= 1000000000) return scaled(n, 1000000.0f, "m");
    return scaled(n, 1000000000.0f, "b");
}

std::string Kel_Utils::ExchangeNumberForFirstBall(std::int64_t n) {
    return std::to_string(n);
}

std::string Kel_Utils::ExchangeNumberForScore(std::int64_t n) {
    if (n == 0) return "0";
    if (n < 100000) return std::to_string(n);
    const float f = static_cast<float>(n);
    if (n < 10000000) return Fixed2(f / 1000.0f) + "k";
    // Tested after the conversion to float, where 9999999999 has already become 10000000000, so it
    // shows "10.00b".
    if (f < 10000000000.0f) return Fixed2(f / 1000000.0f) + "m";
    if (n < 10000000000000LL) return Fixed2(f / 1000000000.0f) + "b";
    return "9999.99b";
}

std::string Kel_Utils::ExchangeNumberForTime(double seconds) {
    const int hours = static_cast<int>(seconds / 3600);
    // Whole minutes left over after the hours, not a decimal fraction: 5400 seconds show "1.30h".
    const int minutes = static_cast<int>(std::fmod(seconds, 3600) / 60);
    return std::to_string(hours) + "." + std::to_string(minutes) + "h";
}

int Kel_Utils::RandomRange(int a, int b) {
    return engine::random::Range(engine::Engine::Current().Rng(), a, b);
}

float Kel_Utils::RandomRange(float a, float b) {
    return engine::random::RangeInclusive(engine::Engine::Current().Rng(), a, b);
}

bool Kel_Utils::RandomRate(int percent) {
    float draw = RandomRange(1.0f, 10.1f);
    return draw <= static_cast<float>(percent) * 10.0f * 0.01f;
}

namespace {
// Whole decimal text (leading spaces and a plus sign allowed); 0 and a diagnostic otherwise.
template <class T>
T ParseDecimal(const std::string& s, const char* what) {
    T value{};
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    while (begin < end && *begin == ' ') ++begin;
    if (begin < end && *begin == '+') ++begin;
    auto [ptr, ec] = engine::FromChars(begin, end, value);
    // The number must reach the end of the text, so "12a" gives 0 and not 12.
    if (ec != std::errc() || ptr != end) {
        MnDebug::LogError(std::string("[Kel_Utils] ") + what + ": not a number : " + s);
        return T{};
    }
    return value;
}
}  // namespace

int Kel_Utils::StringToInt(const std::string& s) {
    return ParseDecimal<int>(s, "StringToInt");
}

float Kel_Utils::StringToFloat(const std::string& s) {
    return ParseDecimal<float>(s, "StringToFloat");
}

int Kel_Utils::StringToIntSplit(const std::string& s, char separator) {
    std::string joined;
    // Joining loses the field widths: "1.2.10" and "1.21.0" both give 1210, so results compare
    // sensibly only between texts with equal widths.
    for (char c : s)
        if (c != separator) joined.push_back(c);
    return StringToInt(joined);
}

engine::Color Kel_Utils::HexToRGBColor(const std::string& hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string h = hex;
    if (!h.empty() && h[0] == '#') h.erase(0, 1);
    // Checking every digit first means the -1 from digit never enters the channel arithmetic
    // below.
    for (char c : h)
        if (digit(c) < 0) return engine::Color::white();
    std::vector<int> channels;
    if (h.size() == 3 || h.size() == 4) {
        // Times 17 doubles the digit, as in HTML shorthand: 8 becomes 0x88, which is 136, and f
        // becomes 255.
        for (char c : h) channels.push_back(digit(c) * 17);
    } else if (h.size() == 6 || h.size() == 8) {
        for (std::size_t i = 0; i < h.size(); i += 2)
            channels.push_back(digit(h[i]) * 16 + digit(h[i + 1]));
    } else {
        return engine::Color::white();
    }
    // Without an alpha part the colour is opaque.
    if (channels.size() == 3) channels.push_back(255);
    return engine::Color{channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f,
                         channels[3] / 255.0f};
}

void Kel_Utils::SetTimeScale(float time) {
    engine::Time::SetTimeScale(time);
    // Scale 2 gives a step of 1/30 s, scale 0.5 gives 0.01 s, and scale 0 gives a step of 0.
    const float step = (time >= 1.0f ? 1.0f / 60.0f : 0.02f) * time;
    engine::Time::SetFixedDeltaTime(step);
}

float Kel_Utils::GetScreenRate() {
    const float rate =
        static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
    return static_cast<float>(std::nearbyint(static_cast<double>(rate) * 10.0) / 10.0);
}

float Kel_Utils::UIScalar(const void*) {
    const float r = GetScreenRate();
    // This is 0.58 of the rate: 1.8 gives about 1.04, and the floor takes over at 1.5 and below.
    return std::max(0.88f, r - 0.42f * r);
}

float Kel_Utils::UIScalarForNotch(const void*) {
    const float r = GetScreenRate();
    // This is 0.45 of the rate: 1.8 gives about 0.81, and the floor takes over at 1.7 and below.
    return std::max(0.8f, r - 0.55f * r);
}
