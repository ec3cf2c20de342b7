#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TextRaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

class TextTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        font = rendertest::TestFont();
        if (!font) GTEST_SKIP() << "no test font at " << rendertest::kFontPath;
        std::string error;
        renderer = engine::Renderer::CreateOffscreen(270, 480, &error);
        ASSERT_TRUE(renderer) << error;
        MakeEngine(270, 480);
    }
    void TearDown() override {
        RenderTest::TearDown();
        renderer.reset();
    }
    void Render() {
        Frame();
        renderer->RenderFrame();
    }
    // A canvas over a white screen, under the main camera.
    engine::Canvas* WhiteCanvas() {
        MakeMainCamera();
        engine::Canvas* canvas = MakeCanvas();
        MakeElement(canvas->gameObject(), "Back", {0, 0}, {1, 1}, {}, {})
            ->gameObject()
            ->AddComponent<engine::Image>()
            ->color = {1, 1, 1, 1};
        return canvas;
    }
    // Renders a frame and hands every pixel of the screen to `pixel`.
    void EachScreenPixel(const std::function<void(int x, int y, SDL_Color c)>& pixel) {
        Render();
        std::string error;
        SDL_Surface* shot = renderer->Capture(&error);
        ASSERT_NE(shot, nullptr) << error;
        for (int y = 0; y < shot->h; ++y)
            for (int x = 0; x < shot->w; ++x) {
                Uint32 v = *reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4);
                SDL_Color c;
                SDL_GetRGBA(v, shot->format, &c.r, &c.g, &c.b, &c.a);
                pixel(x, y, c);
            }
        SDL_FreeSurface(shot);
    }
    std::shared_ptr<engine::Font> font;
    std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(TextTest, TextsRenderAgainOnlyWhenWhatTheyShowChanges) {
    MakeMainCamera();
    auto* mesh = scene().CreateGameObject("Ball")->AddComponent<engine::TextMesh>();
    mesh->font = font;
    mesh->text = "12";
    engine::Canvas* canvas = MakeCanvas();
    auto* label = MakeElement(canvas->gameObject(), "Label", {0, 0}, {1, 1}, {}, {})
                      ->gameObject()
                      ->AddComponent<engine::Text>();
    label->font = font;
    label->text = "Coins <color=#FFD700>120</color>";

    Render();
    EXPECT_EQ(mesh->RenderCount(), 1);
    EXPECT_EQ(label->RenderCount(), 1);

    // Unchanged frames, moves, scales and fades render nothing.
    Render();
    mesh->transform().SetLocalScale({1.5f, 1.5f, 1});
    mesh->transform().SetPosition({1, 2, 0});
    mesh->color.a = 0.5f;
    label->color.a = 0.25f;
    Render();
    EXPECT_EQ(mesh->RenderCount(), 1);
    EXPECT_EQ(label->RenderCount(), 1);

    // Each change of what shows renders once.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"text",
         [&] {
             mesh->text = "11";
             label->text = "Coins 121";
         }},
        {"size",
         [&] {
             mesh->fontSize = 60;
             label->fontSize = 50;
         }},
        {"colour",
         [&] {
             mesh->color = {1, 0, 0, 0.5f};
             label->color = {0, 1, 0, 0.25f};
         }},
        {"font",
         [&] {
             auto other = engine::Font::FromFile(rendertest::kFontPath, nullptr);
             mesh->font = other;
             label->font = other;
         }},
    };
    int expected = 1;
    for (const Change& c : changes) {
        c.apply();
        Render();
        Render();
        ++expected;
        EXPECT_EQ(mesh->RenderCount(), expected) << c.what;
        EXPECT_EQ(label->RenderCount(), expected) << c.what;
    }
    mesh->text = "11";  // the same text again
    Render();
    EXPECT_EQ(mesh->RenderCount(), expected);
}

TEST_F(TextTest, LinesWrapAtSpacesAndRunsFollowEachOther) {
    TTF_Font* face = font->Face(20);
    ASSERT_TRUE(face);
    int spaceW = 0, wordW = 0, h = 0;
    TTF_SizeUTF8(face, "word ", &spaceW, &h);
    TTF_SizeUTF8(face, "word", &wordW, &h);

    auto lines =
        engine::LayoutTextLines(face, engine::ParseColorRuns("word word word"), spaceW + wordW + 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].runs.front().text, "word word");
    EXPECT_EQ(lines[1].runs.front().text, "word");
    EXPECT_EQ(lines[1].width, wordW);

    // A word wider than the line breaks between characters; '\n' always breaks.
    lines = engine::LayoutTextLines(face, engine::ParseColorRuns("wordword\nx"), wordW);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LE(lines[0].width, wordW);
    EXPECT_EQ(lines[2].runs.front().text, "x");

    // A coloured run starts where the text before it ends, and keeps its colour over a wrap.
    lines = engine::LayoutTextLines(
        face, engine::ParseColorRuns("word <color=#FF0000>word word</color>"), spaceW + wordW + 2);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].runs.size(), 2u);
    EXPECT_EQ(lines[0].runs[1].text, "word");
    EXPECT_TRUE(lines[0].runs[1].color);
    EXPECT_EQ(lines[0].width, engine::RunsWidth(face, {{"word ", {}}, {"word", {}}}));
    ASSERT_EQ(lines[1].runs.size(), 1u);
    EXPECT_TRUE(lines[1].runs[0].color);

    // Ideographs break anywhere.
    lines = engine::LayoutTextLines(
        face, engine::ParseColorRuns("\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80"), 1);
    EXPECT_EQ(lines.size(), 3u);
}

// A drop shadow is the text's own picture drawn first, offset and darkened; none by default.
TEST_F(TextTest, ADropShadowDrawsDarkPixelsBesideTheTextOnlyWhenAsked) {
    engine::Canvas* canvas = WhiteCanvas();
    auto* label = MakeElement(canvas->gameObject(), "Label", {0, 0}, {1, 1}, {}, {})
                      ->gameObject()
                      ->AddComponent<engine::Text>();
    label->font = font;
    label->fontSize = 200;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->color = {1, 1, 1, 1};  // white on white: only a shadow can show
    label->text = "HI";
    auto darkPixels = [&] {
        int dark = 0;
        EachScreenPixel([&](int, int, SDL_Color c) { dark += c.r < 128; });
        return dark;
    };
    EXPECT_EQ(darkPixels(), 0);
    label->shadowColor = {0, 0, 0, 1};
    label->shadowDistance = {12, -12};
    EXPECT_GT(darkPixels(), 100);
    EXPECT_EQ(label->RenderCount(), 1) << "the shadow reuses the text's picture";
}

// A line too wide for its width ends in "…" where a character ends, keeping its colours.
TEST_F(TextTest, AnEllipsisCutsAWideLineToItsWidth) {
    TTF_Font* face = font->Face(20);
    ASSERT_TRUE(face);
    auto line = [&](const char* text) {
        return engine::LayoutTextLines(face, engine::ParseColorRuns(text), 0).front();
    };
    const engine::TextLine address = line("tester@example.com");
    const engine::TextLine fits = engine::EllipsizeTextLine(face, address, address.width);
    EXPECT_EQ(fits.runs, address.runs);

    const int half = address.width / 2;
    const engine::TextLine cut = engine::EllipsizeTextLine(face, address, half);
    ASSERT_EQ(cut.runs.size(), 1u);
    const std::string shown = cut.runs[0].text;
    EXPECT_LE(cut.width, half);
    EXPECT_EQ(shown.rfind("tester", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026") << shown;
    // One character more would not have fitted.
    const std::string longer =
        shown.substr(0, shown.size() - 3) + address.runs[0].text[shown.size() - 3] + "\u2026";
    EXPECT_GT(engine::RunsWidth(face, {{longer, {}}}), half);

    const engine::TextLine coloured =
        engine::EllipsizeTextLine(face, line("<color=#FF0000>12345</color>678901234"),
                                  engine::RunsWidth(face, {{"1234", {}}}));
    ASSERT_FALSE(coloured.runs.empty());
    EXPECT_TRUE(coloured.runs.front().color);
    EXPECT_EQ(coloured.runs.back().text.substr(coloured.runs.back().text.size() - 3), "\u2026");
}

// Best fit keeps a number or an address on one line inside its box: whole at its size when it
// fits, smaller down to the least size when not, and cut with "…" below that; without it the
// same texts break over lines.
TEST_F(TextTest, BestFitShrinksALineToItsBoxThenCutsIt) {
    engine::Canvas* canvas = WhiteCanvas();
    engine::RectTransform* box =
        MakeElement(canvas->gameObject(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 200});
    auto* label = box->gameObject()->AddComponent<engine::Text>();
    label->font = font;
    label->fontSize = 100;
    label->bestFitMinSize = 40;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->color = {0, 0, 0, 1};

    // The box of the dark pixels on the screen.
    struct Ink {
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
        int Width() const { return right - left + 1; }
        int Height() const { return bottom - top + 1; }
    };
    auto ink = [&] {
        Ink out;
        EachScreenPixel([&](int x, int y, SDL_Color c) {
            if (c.r >= 128) return;
            out.left = std::min(out.left, x);
            out.right = std::max(out.right, x);
            out.top = std::min(out.top, y);
            out.bottom = std::max(out.bottom, y);
        });
        return out;
    };
    const float pixelsPerUnit = 270.0f / 1080.0f;
    const int boxPixels = static_cast<int>(400 * pixelsPerUnit);
    // One line of the text at its full size, on screen.
    label->text = "8";
    const int lineHeight = ink().Height();

    struct Case {
        const char* text;
        bool shrinks;
        bool cut;
    };
    for (const Case& c : {Case{"12.5k", false, false}, Case{"421.27m", true, false},
                          Case{"+100000", true, false}, Case{"tester@example.com", true, true}}) {
        SCOPED_TRACE(c.text);
        label->text = c.text;
        label->bestFit = false;
        const Ink wrapped = ink();
        label->bestFit = true;
        const Ink fitted = ink();
        EXPECT_LE(fitted.Width(), boxPixels);
        EXPECT_LE(fitted.Height(), lineHeight + 2) << "one line";
        EXPECT_EQ(label->DrawnCut(), c.cut);
        if (!c.shrinks) {
            EXPECT_FLOAT_EQ(label->DrawnFontSize(), 100.0f);
            EXPECT_EQ(fitted.Height(), wrapped.Height());
            continue;
        }
        EXPECT_GT(wrapped.Height(), lineHeight * 3 / 2) << "without best fit it breaks";
        if (c.cut) {
            EXPECT_FLOAT_EQ(label->DrawnFontSize(), 40.0f);
        } else {
            EXPECT_LT(label->DrawnFontSize(), 100.0f);
        }
        EXPECT_GE(label->DrawnFontSize(), 40.0f);
    }
    // The fit is worked out again only when the text changes.
    const int renders = label->RenderCount();
    ink();
    EXPECT_EQ(label->RenderCount(), renders);
}

}  // namespace
