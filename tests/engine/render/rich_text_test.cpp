/*
 * Checks how text with inline colour tags is split into coloured runs, and how a single HTML
 * colour string is read. A table of cases drives one parameterised test that compares the whole
 * list of runs, so text, order, colours and number of runs must all match. Malformed or unpaired
 * tags are expected back as literal text. A separate test covers the colour parser alone.
 */
#include <gtest/gtest.h>

#include "engine/render/ColorText.h"
#include "engine/ui/RichText.h"

namespace {

using engine::Color;
using engine::ColorRun;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

struct RunCase {
    const char* name;
    const char* text;
    // A run with {} as its colour expects no colour, as for text outside a tag; an empty list
    // expects no runs at all, as for empty text.
    std::vector<ColorRun> runs;
};

class ColorRunsTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(ColorRunsTest, ParsesIntoRuns) {
    EXPECT_EQ(engine::ParseColorRuns(GetParam().text), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorRunsTest,
    ::testing::Values(
        RunCase{"plain", "Coins 120", {{"Coins 120", {}}}}, RunCase{"empty", "", {}},
        RunCase{"middle", "a<color=#FF0000>b</color>c", {{"a", {}}, {"b", kRed}, {"c", {}}}},
        RunCase{"nested",
                "<color=#FF0000>a<color=#00FF00>b</color>c</color>",
                {{"a", kRed}, {"b", kGreen}, {"c", kRed}}},
        RunCase{"adjacent",
                "<color=#FF0000>a</color><color=#0000FF>b</color>",
                {{"a", kRed}, {"b", kBlue}}},
        RunCase{"same colour merges",
                "<color=#FF0000>a</color><color=#ff0000>b</color>",
                {{"ab", kRed}}},
        RunCase{"empty run skipped", "<color=#FF0000></color>x", {{"x", {}}}},
        RunCase{"case and quotes", "<COLOR=\"#0000ff\">b</Color>", {{"b", kBlue}}},
        RunCase{
            "eight digits", "<color=#FF000080>x</color>", {{"x", Color{1, 0, 0, 128 / 255.0f}}}},
        RunCase{"short form", "<color=#F00>x</color>", {{"x", kRed}}},
        RunCase{"bad digits kept", "<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", {}}}},
        RunCase{"five digits kept", "<color=#12345>x</color>", {{"<color=#12345>x</color>", {}}}},
        RunCase{"no hash kept", "<color=FF0000>x</color>", {{"<color=FF0000>x</color>", {}}}},
        RunCase{"unclosed kept", "<color=#FF0000>x", {{"<color=#FF0000>x", {}}}},
        RunCase{"stray close kept", "x</color>y", {{"x</color>y", {}}}},
        RunCase{"unterminated tag kept", "a<color=#FF0000 b", {{"a<color=#FF0000 b", {}}}},
        RunCase{"other tags are text", "<b>a</b> < 3", {{"<b>a</b> < 3", {}}}},
        RunCase{"one unclosed among matched",
                "<color=#FF0000>a<color=#00FF00>b</color>",
                {{"<color=#FF0000>a", {}}, {"b", kGreen}}},
        RunCase{"utf8 passes through",
                "\xEC\xBD\x94<color=#FF0000>\xEC\x9D\xB8</color>",
                {{"\xEC\xBD\x94", {}}, {"\xEC\x9D\xB8", kRed}}}),
    [](const auto& info) {
        // gtest wants unique test names without spaces, so "same colour merges" becomes
        // same_colour_merges. Two case names that differ only in punctuation would collide.
        std::string n = info.param.name;
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(ColorText, ParsesHtmlColoursAndRejectsTheRest) {
    // Six digits leave alpha at 1, and each pair is divided by 255: 36 in hex is 54, giving 54 /
    // 255.
    EXPECT_EQ(engine::ParseHtmlColor("#363D5A"),
              (Color{0x36 / 255.f, 0x3D / 255.f, 0x5A / 255.f, 1}));
    EXPECT_EQ(engine::ParseHtmlColor("#00000000"), (Color{0, 0, 0, 0}));
    for (const char* bad : {"", "#", "363D5A", "#zz", "#12", "#1234567", "#123456789"})
        EXPECT_FALSE(engine::ParseHtmlColor(bad)) << bad;
}

}  // namespace
