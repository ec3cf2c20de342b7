#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextAnchor.h"
#include "engine/render/TextRaster.h"
#include "engine/render/TextShaping.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace {

using engine::Color;
using engine::ColorRun;
using engine::TextScript;
using engine::TextSegment;

constexpr Color kRed{1, 0, 0, 1};

// Words of the language table's Arabic and Thai columns.
const std::string kArabicWord = "العربية";
const std::string kArabicSentence = "الإعدادات العربية المستوى";
const std::string kThai = "การตั้งค่า ภาษาไทย";

struct SegmentCase {
    const char* name;
    const char* text;
    std::vector<TextSegment> expected;  // left to right on screen
};

class SegmentLineTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentLineTest, CutsALineIntoShapedPiecesInReadingOrder) {
    const auto runs = engine::ParseColorRuns(GetParam().text);
    EXPECT_EQ(engine::SegmentLine(runs, engine::IsRightToLeftParagraph(runs)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentLineTest,
    ::testing::Values(
        // Latin, digits and punctuation stay one piece with the face's default shaping.
        SegmentCase{"latin with colour",
                    "Coins <color=#FF0000>120</color>!",
                    {{{{"Coins ", {}}, {"120", kRed}, {"!", {}}}, TextScript::Latin, false}}},
        SegmentCase{"arabic words", "كلمة أخرى", {{{{"كلمة أخرى", {}}}, TextScript::Arabic, true}}},
        // The first logical word is the segment's first run, drawn at its right edge.
        SegmentCase{"coloured arabic word",
                    "<color=#FF0000>كلمة</color> أخرى",
                    {{{{"كلمة", kRed}, {" أخرى", {}}}, TextScript::Arabic, true}}},
        // Numbers read left to right inside right-to-left text, and stand to its left.
        SegmentCase{"arabic with a number",
                    "المستوى 12",
                    {{{{"12", {}}}, TextScript::Common, false},
                     {{{"المستوى ", {}}}, TextScript::Arabic, true}}},
        SegmentCase{"latin inside an arabic line",
                    "مرحبا Cannon 3 عالم",
                    {{{{" عالم", {}}}, TextScript::Arabic, true},
                     {{{"Cannon 3", {}}}, TextScript::Latin, false},
                     {{{"مرحبا ", {}}}, TextScript::Arabic, true}}},
        SegmentCase{"arabic inside a latin line",
                    "Play عربي now",
                    {{{{"Play ", {}}}, TextScript::Latin, false},
                     {{{"عربي", {}}}, TextScript::Arabic, true},
                     {{{" now", {}}}, TextScript::Latin, false}}},
        // A grouped number stays one piece, separators included, in right-to-left text.
        SegmentCase{"arabic with a grouped number",
                    "الهدف 10,000 كرة",
                    {{{{" كرة", {}}}, TextScript::Arabic, true},
                     {{{"10,000", {}}}, TextScript::Common, false},
                     {{{"الهدف ", {}}}, TextScript::Arabic, true}}},
        SegmentCase{"arabic with a decimal number",
                    "السعر 1.5",
                    {{{{"1.5", {}}}, TextScript::Common, false},
                     {{{"السعر ", {}}}, TextScript::Arabic, true}}},
        SegmentCase{"arabic-indic digits with their thousands separator",
                    "النقاط ١٢٬٥٠٠",
                    {{{{"١٢٬٥٠٠", {}}}, TextScript::Arabic, false},
                     {{{"النقاط ", {}}}, TextScript::Arabic, true}}},
        SegmentCase{"latin, digits and arabic with a number",
                    "Level 3: المستوى 12",
                    {{{{"Level 3: ", {}}}, TextScript::Latin, false},
                     {{{"12", {}}}, TextScript::Common, false},
                     {{{"المستوى ", {}}}, TextScript::Arabic, true}}},
        SegmentCase{"thai with a number", "ด่าน 5", {{{{"ด่าน 5", {}}}, TextScript::Thai, false}}},
        SegmentCase{"kanji then katakana",
                    "設定 レベル",
                    {{{{"設定 ", {}}}, TextScript::Han, false},
                     {{{"レベル", {}}}, TextScript::Katakana, false}}},
        SegmentCase{"hangul", "설정 0123", {{{{"설정 0123", {}}}, TextScript::Hangul, false}}},
        SegmentCase{"empty", "", {}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

int Width(TTF_Font* face, const std::string& text) {
    int w = 0, h = 0;
    EXPECT_EQ(TTF_SizeUTF8(face, text.c_str(), &w, &h), 0) << TTF_GetError();
    return w;
}

// Alpha of every pixel, row by row.
std::vector<Uint8> Alpha(SDL_Surface* s) {
    std::vector<Uint8> out;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) out.push_back(static_cast<Uint8>(row[x] >> 24));
    }
    SDL_FreeSurface(argb);
    return out;
}

// Mean x of the pixels of one colour (red or green), weighted by their alpha; -1 if none.
double MeanX(SDL_Surface* s, bool red) {
    double sum = 0, weight = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = row[x];
            const Uint32 a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
            if (a < 128 || (red ? r < 200 || g > 60 : g < 200 || r > 60)) continue;
            sum += x * a;
            weight += a;
        }
    }
    return weight > 0 ? sum / weight : -1;
}

class TextShapingTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        MakeEngine(270, 480);
        const std::string path = std::string(GAME_SOURCE_DIR) + "/assets/Font/GameSans-Regular.ttf";
        std::string error;
        font = engine::Font::FromFile(path, &error);
        ASSERT_TRUE(font) << error;
        face = font->Face(40);
        ASSERT_TRUE(face);
    }
    engine::TextRasterRequest Request(const std::string& text, int wrapWidth = 0) const {
        engine::TextRasterRequest r;
        r.text = text;
        r.font = font.get();
        r.pixelSize = 40;
        r.color = Color::white();
        r.wrapWidth = wrapWidth;
        return r;
    }
    std::shared_ptr<engine::Font> font;
    TTF_Font* face = nullptr;
};

TEST_F(TextShapingTest, ArabicIsShapedJoinedRightToLeftAndTheSharedFaceIsLeftAsItWas) {
    const int unshaped = Width(face, kArabicWord);
    int isolated = 0;
    for (std::size_t i = 0; i < kArabicWord.size(); i += 2)
        isolated += Width(face, kArabicWord.substr(i, 2));

    // The same word shaped by hand.
    TTF_SetFontDirection(face, TTF_DIRECTION_RTL);
    TTF_SetFontScriptName(face, "Arab");
    const int shaped = Width(face, kArabicWord);
    SDL_Surface* byHand = TTF_RenderUTF8_Blended(face, kArabicWord.c_str(), {255, 255, 255, 255});
    TTF_SetFontDirection(face, TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(face, "Zzzz");
    ASSERT_TRUE(byHand);
    ASSERT_NE(shaped, isolated) << "joined letters take another width than isolated ones";

    EXPECT_EQ(engine::RunsWidth(face, {{kArabicWord, {}}}), shaped);
    EXPECT_EQ(engine::MeasureText(Request(kArabicWord)).width, shaped);
    SDL_Surface* picture = engine::RasterizeText(Request(kArabicWord));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->w, byHand->w);
    EXPECT_EQ(Alpha(picture), Alpha(byHand)) << "drawn as shaped by hand";
    SDL_FreeSurface(picture);
    SDL_FreeSurface(byHand);

    // Measuring and drawing leave the face's defaults for the next text.
    EXPECT_EQ(Width(face, kArabicWord), unshaped);
}

// A Latin text after an Arabic one on the same (shared) face renders exactly as it always did:
// DejaVu kerns Latin differently under an explicit "Latn", so a left-over script would show.
TEST_F(TextShapingTest, LatinRendersAsBeforeOnAFaceThatShapedArabic) {
    auto dejavu = rendertest::TestFont();
    if (!dejavu) GTEST_SKIP() << "no test font at " << rendertest::kFontPath;
    TTF_Font* latinFace = dejavu->Face(40);
    const std::string latin = "Coins fi AV To 120";
    SDL_Surface* before = TTF_RenderUTF8_Blended(latinFace, latin.c_str(), {255, 255, 255, 255});
    ASSERT_TRUE(before);

    engine::TextRasterRequest arabic = Request(kArabicSentence);
    arabic.font = dejavu.get();
    SDL_FreeSurface(engine::RasterizeText(arabic));
    engine::TextRasterRequest request = Request(latin);
    request.font = dejavu.get();
    SDL_Surface* after = engine::RasterizeText(request);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->w, before->w);
    EXPECT_EQ(Alpha(after), Alpha(before));
    SDL_FreeSurface(before);
    SDL_FreeSurface(after);
}

TEST_F(TextShapingTest, ArabicLinesReadRightToLeftAndWrapBetweenWords) {
    // The first word (red) stands right of the second (green).
    SDL_Surface* line =
        engine::RasterizeText(Request("<color=#FF0000>كلمة</color> <color=#00FF00>أخرى</color>"));
    ASSERT_TRUE(line);
    const double red = MeanX(line, true), green = MeanX(line, false);
    ASSERT_GE(red, 0);
    ASSERT_GE(green, 0);
    EXPECT_GT(red, green);
    SDL_FreeSurface(line);

    // Two words of three fit: lines break at spaces, in reading order, each line measured as
    // drawn.
    const int twoWords = engine::RunsWidth(face, {{"الإعدادات العربية", {}}});
    const auto lines =
        engine::LayoutTextLines(face, engine::ParseColorRuns(kArabicSentence), twoWords + 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].runs, (std::vector<ColorRun>{{"الإعدادات العربية", {}}}));
    EXPECT_EQ(lines[1].runs, (std::vector<ColorRun>{{"المستوى", {}}}));
    EXPECT_EQ(lines[0].width, twoWords);
    EXPECT_TRUE(lines[0].rightToLeft);
    EXPECT_TRUE(lines[1].rightToLeft);

    // A wrapped line that starts with Latin still belongs to its right-to-left paragraph.
    const int widest = std::max(engine::RunsWidth(face, {{"المستوى", {}}}),
                                engine::RunsWidth(face, {{"Cannon", {}}}));
    const auto mixed =
        engine::LayoutTextLines(face, engine::ParseColorRuns("المستوى Cannon"), widest);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_TRUE(mixed[1].rightToLeft);
}

TEST_F(TextShapingTest, MixedScriptsAndColoursMeasureAsTheyDraw) {
    const char* texts[] = {
        "Level <color=#FF0000>المستوى</color> 12 abc",
        "المستوى <color=#FF0000>12</color> Cannon <color=#00FF00>3</color>",
        "<color=#FF0000>ال</color>عربية",
        "ภาษาไทย <color=#FF0000>العربية</color> 설정 設定",
        "(!) 12",
    };
    for (const char* text : texts) {
        const engine::TextMetrics m = engine::MeasureText(Request(text, 200));
        SDL_Surface* picture = engine::RasterizeText(Request(text, 200));
        ASSERT_TRUE(picture) << text;
        EXPECT_EQ(picture->w, m.width) << text;
        EXPECT_EQ(picture->h, m.height) << text;
        EXPECT_LE(m.width, 200 + 40) << text;
        SDL_FreeSurface(picture);
    }
}

TEST_F(TextShapingTest, ThaiBreaksBetweenCharactersKeepTheirMarks) {
    // One character per line: a vowel or tone mark stays with the consonant it sits on.
    const auto lines = engine::LayoutTextLines(face, engine::ParseColorRuns("การตั้งค่า"), 1);
    std::vector<std::string> texts;
    for (const auto& l : lines) texts.push_back(l.runs.empty() ? "" : l.runs.front().text);
    EXPECT_EQ(texts, (std::vector<std::string>{"ก", "า", "ร", "ตั้", "ง", "ค่", "า"}));
    // A vowel written first stays with its consonant.
    const auto leading = engine::LayoutTextLines(face, engine::ParseColorRuns("เหรียญ"), 1);
    ASSERT_FALSE(leading.empty());
    EXPECT_EQ(leading.front().runs.front().text, "เห");
}

// A picture of Arabic and Thai labels as the interface draws them, for a person to look at
// (the path is printed): a line, a wrapped paragraph, Arabic inside a Latin line, Thai. Each
// label must leave ink in its band.
TEST_F(TextShapingTest, ArabicAndThaiLabelsRender) {
    constexpr int kW = 540, kH = 960, kBands = 4;
    MakeEngine(kW, kH);
    std::string error;
    auto renderer = engine::Renderer::CreateOffscreen(kW, kH, &error);
    ASSERT_TRUE(renderer) << error;
    MakeMainCamera()->backgroundColor = Color::white();
    engine::Canvas* canvas = MakeCanvas();
    // Bands of 1920 / kBands canvas units from the top; boxes 760 units wide, on the right.
    const auto label = [&](int band, const std::string& text) {
        auto* t = MakeElement(canvas->gameObject(), "Label" + std::to_string(band), {1, 1}, {1, 1},
                              {-20, -20.0f - 480.0f * static_cast<float>(band)}, {760, 440}, {1, 1})
                      ->gameObject()
                      ->AddComponent<engine::Text>();
        t->font = font;
        t->fontSize = 90;
        t->color = Color::black();
        t->alignment = engine::TextAnchor::MiddleRight;
        t->text = text;
    };
    label(0, "<color=#C00000>" + kArabicWord + "</color> المستوى 12");
    label(1, kArabicSentence + " <color=#C00000>" + kArabicWord + "</color>");
    label(2, "Level <color=#C00000>" + kArabicWord + "</color> 12 Cannon");
    label(3, kThai);
    Frame();
    renderer->RenderFrame();
    const auto path = std::filesystem::path(::testing::TempDir()) / "text_scripts.png";
    ASSERT_TRUE(renderer->SaveScreenshot(path.string(), &error)) << error;
    renderer.reset();
    std::cout << "  picture: " << path.string() << "\n";

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    for (int band = 0; band < kBands; ++band) {
        int ink = 0;
        for (int y = band * kH / kBands; y < (band + 1) * kH / kBands; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(shot->pixels) + y * shot->pitch);
            for (int x = 0; x < kW; ++x) ink += ((row[x] >> 8) & 0xFF) < 96;
        }
        EXPECT_GT(ink, 200) << "band " << band;
    }
    SDL_FreeSurface(shot);
}

}  // namespace
