// Software rendering keeps pictures stretched and tinted as they are drawn: drawn from its copy,
// a picture must look as when SDL stretches and tints it on the spot, and a copy must never
// outlive its use or show for another picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScaledCopies.h"
#include "engine/render/ViewRenderContext.h"

namespace {

using engine::Color;
using engine::Vector2;

constexpr int kSide = 120;

class ScaledCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        renderer = engine::Renderer::CreateOffscreen(kSide, kSide, &error);
        ASSERT_TRUE(renderer) << error;
        copies = std::make_unique<engine::ScaledCopies>(renderer->Sdl());
    }

    // One frame with the texture's quad at `at` (top left, output pixels), `size` pixels big;
    // through the copies, or drawn directly when `direct`.
    std::vector<Uint32> Frame(engine::Texture& texture, Vector2 at, Vector2 size, Color tint,
                              bool direct = false) {
        SDL_Renderer* sdl = renderer->Sdl();
        SDL_SetRenderDrawColor(sdl, 10, 20, 30, 255);
        SDL_RenderClear(sdl);
        const engine::RenderView view = rendertest::PixelView(kSide);
        engine::RenderStats stats;
        {
            engine::ViewRenderContext context(sdl, view, life, nullptr, &stats,
                                              direct ? nullptr : copies.get());
            const engine::Rect source{0, 0, static_cast<float>(texture.width()),
                                      static_cast<float>(texture.height())};
            context.DrawTexture(texture, source, {at.x, kSide - at.y}, size, {0.0f, 1.0f}, 0.0f,
                                tint);
        }
        if (!direct) copies->EndFrame();
        std::vector<Uint32> pixels(static_cast<std::size_t>(kSide * kSide));
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kSide * 4);
        return pixels;
    }

    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::ScaledCopies> copies;
    std::shared_ptr<const int> life = std::make_shared<const int>(0);
};

// Pixels that differ by more than 2 in a channel (tinting first, then blending, may round
// differently from SDL's tinted blend).
int Differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += !rendertest::Close(a[i], b[i]);
    return n;
}

std::shared_ptr<engine::Texture> Distinct(int w, int h, Uint32 alpha) {
    return rendertest::MakeTexture(w, h, [=](int x, int y) {
        const Uint32 a = alpha == 255 ? 255 : alpha + static_cast<Uint32>(x % 2);
        return (a << 24) | static_cast<Uint32>((x * 37 % 256) << 16) |
               static_cast<Uint32>((y * 53 % 256) << 8) | static_cast<Uint32>((x + y) % 7 * 30);
    });
}

TEST_F(ScaledCopiesTest, PicturesLookTheSameFromTheirCopies) {
    struct Case {
        const char* name;
        std::shared_ptr<engine::Texture> texture;
        Vector2 at, size;
        Color tint;
    };
    const Case cases[] = {
        {"opaque, stretched", Distinct(7, 5, 255), {10, 12}, {70.4f, 51.7f}, Color::white()},
        {"see-through, shrunk", Distinct(90, 80, 120), {5.5f, 3.25f}, {61, 47}, Color::white()},
        {"tinted at its own size",
         Distinct(30, 20, 200),
         {40, 50},
         {30, 20},
         Color{0.5f, 0.8f, 1.0f, 0.6f}},
        {"tinted, stretched past the output",
         Distinct(9, 9, 254),
         {-30, 70},
         {130, 90},
         Color{1.0f, 0.3f, 0.6f, 0.9f}},
        // Drawn as a filled rectangle: a see-through one blends from a flat picture.
        {"one colour, see-through",
         rendertest::MakeTexture(2, 2, [](int, int) { return 0xFF4080C0u; }),
         {-10, 20},
         {90, 150},
         Color{1.0f, 1.0f, 1.0f, 0.35f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Uint32> reference = Frame(*c.texture, c.at, c.size, c.tint, true);
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            EXPECT_EQ(Differing(Frame(*c.texture, c.at, c.size, c.tint), reference), 0);
            if (frame > 0) {
                EXPECT_GT(copies->Bytes(), 0u) << "drawn from a copy";
            }
        }
    }
}

TEST_F(ScaledCopiesTest, CopiesGoWithTheirUseAndNeverShowForAnotherPicture) {
    const Vector2 at{0, 0}, size{100, 100};
    // Two colours each: a picture of one is drawn as a filled rectangle.
    auto first = rendertest::MakeTexture(4, 4, [](int x, int) { return 0xFFFF0000u + x; });
    auto second = rendertest::MakeTexture(4, 4, [](int x, int) { return 0xFF00FF00u + x; });
    std::vector<Uint32> lastOfFirst;
    for (int i = 0; i < 3; ++i) lastOfFirst = Frame(*first, at, size, Color::white());
    ASSERT_EQ(copies->Count(), 1u);
    // Uploaded right after the first one's texture is freed, the second one's usually takes
    // its address (not under a sanitizer, which holds freed memory back).
    first.reset();
    const std::vector<Uint32> reference = Frame(*second, at, size, Color::white(), true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Differing(Frame(*second, at, size, Color::white()), reference), 0);
    EXPECT_NE(Differing(lastOfFirst, reference), 0);
    // Two frames without drawing it: every copy is let go.
    auto other = rendertest::MakeTexture(4, 4, [](int x, int) { return 0xFF0000F0u + x; });
    Frame(*other, at, {4, 4}, Color::white());
    Frame(*other, at, {4, 4}, Color::white());
    EXPECT_EQ(copies->Count(), 0u);
    EXPECT_EQ(copies->Bytes(), 0u);
}

}  // namespace
