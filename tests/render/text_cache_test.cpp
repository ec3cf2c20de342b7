/*
 * Checks when text is rasterised, how it is broken into lines and how its shadow is drawn. The
 * caching and shadow tests render whole frames and read each component's RenderCount, which must
 * grow only when the visible text changes. The layout test calls LayoutTextLines directly with
 * widths measured from the same font face. All of them need the test font and are skipped without
 * it.
 */
#include <gtest/gtest.h>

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
        // Skipping here returns before the renderer is made. TearDown still runs, and resetting an
        // empty pointer does nothing.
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
    // One full step: the scene updates, then is drawn. The tests read RenderCount after both.
    void Render() {
        Frame();
        renderer->RenderFrame();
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

    // The first frame has to rasterise each text once; the later counts build on this 1.
    Render();
    EXPECT_EQ(mesh->RenderCount(), 1);
    EXPECT_EQ(label->RenderCount(), 1);

    // Unchanged frames, moves, scales and fades render nothing.
    Render();
    mesh->transform().SetLocalScale({1.5f, 1.5f, 1});
    mesh->transform().SetPosition({1, 2, 0});
    // Only alpha changes here. A fade is applied to the finished picture, so it must not cost a
    // new one.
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
    // Each step changes both components, so one expected count serves for the two. The names
    // appear in failure messages.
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
             // The alphas are the ones already set by the fade above, so only the change of red,
             // green and blue can cause the new picture.
             mesh->color = {1, 0, 0, 0.5f};
             label->color = {0, 1, 0, 0.25f};
         }},
        {"font",
         [&] {
             // A second Font object from the same file: a different object counts as a change even
             // though the letters look alike.
             auto other = engine::Font::FromFile(rendertest::kFontPath, nullptr);
             mesh->font = other;
             label->font = other;
         }},
    };
    int expected = 1;
    for (const Change& c : changes) {
        c.apply();
        // The first call picks up the change and the second must add nothing. After the four
        // changes the count is 5.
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
    // Widths are measured, not written as numbers, so the test holds for whatever the face gives.
    TTF_SizeUTF8(face, "word ", &spaceW, &h);
    TTF_SizeUTF8(face, "word", &wordW, &h);

    // Room for two words and the space between them plus 2 pixels, but not for a third word. The
    // space at the break belongs to neither line.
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
    // The space before the coloured run counts towards the width of the line.
    EXPECT_EQ(lines[0].width, engine::RunsWidth(face, {{"word ", {}}, {"word", {}}}));
    // The space at the wrap is dropped, so no uncoloured or blank run comes before the second
    // coloured word.
    ASSERT_EQ(lines[1].runs.size(), 1u);
    EXPECT_TRUE(lines[1].runs[0].color);

    // Ideographs break anywhere.
    lines = engine::LayoutTextLines(
        face, engine::ParseColorRuns("\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80"), 1);
    EXPECT_EQ(lines.size(), 3u);
}

// A drop shadow is the text's own picture drawn first, offset and darkened; none by default.
TEST_F(TextTest, ADropShadowDrawsDarkPixelsBesideTheTextOnlyWhenAsked) {
    MakeMainCamera();
    engine::Canvas* canvas = MakeCanvas();
    MakeElement(canvas->gameObject(), "Back", {0, 0}, {1, 1}, {}, {})
        ->gameObject()
        ->AddComponent<engine::Image>()
        ->color = {1, 1, 1, 1};
    auto* label = MakeElement(canvas->gameObject(), "Label", {0, 0}, {1, 1}, {}, {})
                      ->gameObject()
                      ->AddComponent<engine::Text>();
    label->font = font;
    label->fontSize = 200;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->color = {1, 1, 1, 1};  // white on white: only a shadow can show
    label->text = "HI";
    // Renders a frame and counts its dark pixels. Red alone is enough, since the scene holds only
    // white and black. A failed capture gives -1, which fails both kinds of check below.
    auto darkPixels = [&] {
        Render();
        std::string error;
        SDL_Surface* shot = renderer->Capture(&error);
        EXPECT_NE(shot, nullptr) << error;
        if (!shot) return -1;
        int dark = 0;
        for (int y = 0; y < shot->h; ++y)
            for (int x = 0; x < shot->w; ++x) {
                Uint32 v = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shot->pixels) +
                                                            y * shot->pitch + x * 4);
                SDL_Color c;
                // Reads the channels through the surface's own format, so their order in memory
                // doesn't matter.
                SDL_GetRGBA(v, shot->format, &c.r, &c.g, &c.b, &c.a);
                dark += c.r < 128;
            }
        SDL_FreeSurface(shot);
        return dark;
    };
    // White text on a white image leaves nothing dark, so the later count can come only from the
    // shadow.
    EXPECT_EQ(darkPixels(), 0);
    label->shadowColor = {0, 0, 0, 1};
    // To the right and down, as y grows upwards on the canvas.
    label->shadowDistance = {12, -12};
    EXPECT_GT(darkPixels(), 100);
    EXPECT_EQ(label->RenderCount(), 1) << "the shadow reuses the text's picture";
}

}  // namespace
