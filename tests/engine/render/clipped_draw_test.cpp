// Quads reaching past the output are drawn clipped to it (so the software renderer never
// stretches more than what shows) and must still show the same picture as when the whole quad
// lands on a larger output: stretched, shrunk, see-through and flat pictures alike.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ViewRenderContext.h"

namespace {

using engine::Vector2;

constexpr int kOut = 100;     // the output under test, kOut × kOut pixels
constexpr int kMargin = 200;  // the reference output reaches this far past it on every side

// Draws `texture` as a quad whose top left sits at output pixel `at`, `size` pixels big, onto
// a square output of `side` pixels whose world units are its pixels, offset by `shift`.
std::vector<Uint32> Draw(engine::Texture& texture, Vector2 at, Vector2 size, int side, int shift) {
    std::string error;
    auto renderer = engine::Renderer::CreateOffscreen(side, side, &error);
    EXPECT_TRUE(renderer) << error;
    if (!renderer) return {};
    SDL_Renderer* sdl = renderer->Sdl();
    SDL_SetRenderDrawColor(sdl, 10, 20, 30, 255);
    SDL_RenderClear(sdl);
    const engine::RenderView view = rendertest::PixelView(side);
    engine::RenderStats stats;
    auto life = std::make_shared<const int>(0);
    {
        engine::ViewRenderContext context(sdl, view, life, nullptr, &stats);
        const engine::Rect source{0, 0, static_cast<float>(texture.width()),
                                  static_cast<float>(texture.height())};
        const Vector2 topLeft{at.x + shift, side - (at.y + shift)};
        context.DrawTexture(texture, source, topLeft, size, {0.0f, 1.0f}, 0.0f,
                            engine::Color{1, 1, 1, 1});
    }
    std::vector<Uint32> pixels(static_cast<std::size_t>(side * side));
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), side * 4);
    return pixels;
}

TEST(ClippedDraw, QuadsPastTheOutputShowWhatTheWholeQuadShows) {
    // Every texel its own colour, so a texel out of place shows.
    auto distinct = [](int w, int h, Uint32 alpha) {
        return rendertest::MakeTexture(w, h, [=](int x, int y) {
            return (alpha << 24) | static_cast<Uint32>((x * 37 % 256) << 16) |
                   static_cast<Uint32>((y * 53 % 256) << 8) | static_cast<Uint32>((x + y) % 7 * 30);
        });
    };
    struct Case {
        const char* name;
        std::shared_ptr<engine::Texture> texture;
        Vector2 at, size;
    };
    const Case cases[] = {
        {"big texels past the top left", distinct(4, 3, 255), {-70, -50}, {160, 120}},
        {"big texels past the bottom right", distinct(4, 3, 255), {30, 40}, {160, 120}},
        {"past every side", distinct(5, 4, 255), {-100, -130}, {300, 310}},
        {"texels of a few pixels", distinct(40, 30, 255), {-37.5f, -21.25f}, {170, 130}},
        // Shrunk, the two draws may sample neighbouring texels: a smooth picture.
        {"shrunk",
         rendertest::MakeTexture(200, 200,
                                 [](int x, int y) {
                                     return 0xFF000080u | static_cast<Uint32>(x << 16) |
                                            static_cast<Uint32>(y << 8);
                                 }),
         {-25, -30},
         {150, 150}},
        {"see-through", distinct(6, 5, 128), {-45, 10}, {190, 125}},
        {"one colour",
         rendertest::MakeTexture(16, 16, [](int, int) { return 0xFF336699u; }),
         {-4000, -3000},
         {5000, 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Uint32> clipped = Draw(*c.texture, c.at, c.size, kOut, 0);
        const int side = kOut + 2 * kMargin;
        const std::vector<Uint32> whole = Draw(*c.texture, c.at, c.size, side, kMargin);
        ASSERT_EQ(clipped.size(), static_cast<std::size_t>(kOut * kOut));
        auto reference = [&](int x, int y) {
            return whole[static_cast<std::size_t>((y + kMargin) * side + x + kMargin)];
        };
        // The same picture, but texel edges may move by a pixel (and a shrunk picture's samples
        // by a texel): every pixel has its colour, within 2 a channel, at most a pixel away.
        int misplaced = 0;
        for (int y = 0; y < kOut; ++y)
            for (int x = 0; x < kOut; ++x) {
                const Uint32 got = clipped[static_cast<std::size_t>(y * kOut + x)];
                if (got == reference(x, y)) continue;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        near = nx >= -kMargin && ny >= -kMargin && nx < kOut + kMargin &&
                               ny < kOut + kMargin && rendertest::Close(reference(nx, ny), got);
                    }
                if (!near) ++misplaced;
            }
        EXPECT_EQ(misplaced, 0);
    }
}

}  // namespace
