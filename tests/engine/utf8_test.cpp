#include "engine/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::DecodeUtf8At;

// Every unit of a text, in order: code point and length.
std::vector<std::pair<char32_t, std::size_t>> Units(const std::string& text) {
    std::vector<std::pair<char32_t, std::size_t>> out;
    for (std::size_t i = 0; i < text.size();) {
        const engine::Utf8Unit u = DecodeUtf8At(text, i);
        out.emplace_back(u.code, u.length);
        i += u.length;
    }
    return out;
}

TEST(Utf8, DecodesWellFormedTextAndReadsEachBadByteAsOneReplacement) {
    constexpr char32_t R = engine::kReplacementCharacter;
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<char32_t, std::size_t>> units;
    };
    const Case cases[] = {
        {"ascii", "A1", {{'A', 1}, {'1', 1}}},
        {"two to four bytes", "é€😀", {{0xE9, 2}, {0x20AC, 3}, {0x1F600, 4}}},
        {"stray continuation",
         "\x80"
         "A",
         {{R, 1}, {'A', 1}}},
        {"truncated at the end", "A\xE2\x82", {{'A', 1}, {R, 1}, {R, 1}}},
        {"lead without its continuation",
         "\xC3"
         "A",
         {{R, 1}, {'A', 1}}},
        {"overlong slash", "\xC0\xAF", {{R, 1}, {R, 1}}},
        {"overlong three bytes", "\xE0\x80\xAF", {{R, 1}, {R, 1}, {R, 1}}},
        {"surrogate", "\xED\xA0\x80", {{R, 1}, {R, 1}, {R, 1}}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {{R, 1}, {R, 1}, {R, 1}, {R, 1}}},
        {"invalid lead", "\xFF", {{R, 1}}},
        // U+FFFD written out is a valid character, not a bad byte.
        {"replacement itself", "\xEF\xBF\xBD", {{R, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Units(c.text), c.units);
    }
    EXPECT_FALSE(DecodeUtf8At("\x80", 0).valid);
    EXPECT_TRUE(DecodeUtf8At("\xEF\xBF\xBD", 0).valid);
    EXPECT_EQ(DecodeUtf8At("A", 1).length, 0u);
    // A text is valid when no unit is bad: the check the servers make of what they store.
    for (const Case& c : cases) {
        bool bad = false;
        for (const auto& unit : Units(c.text)) bad = bad || (unit.first == R && unit.second == 1);
        EXPECT_EQ(engine::IsValidUtf8(c.text), !bad) << c.name;
    }
    EXPECT_TRUE(engine::IsValidUtf8(""));
}

}  // namespace
