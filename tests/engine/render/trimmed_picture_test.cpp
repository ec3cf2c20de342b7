// A run-time picture trimmed to the pixels that show must be drawn where those pixels lay in
// the whole picture: unturned, stretched, turned and mirrored, in the world and on a canvas.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SurfaceTexture.h"
#include "engine/render/TextRaster.h"
#include "engine/render/ViewRenderContext.h"

namespace {

using engine::Color;
using engine::Vector2;

constexpr int kSide = 160;

// A 40 × 30 picture: an asymmetric mark with margins of 7, 5, 11 and 3 pixels (left, top,
// right, bottom) and a see-through edge, no stroke thinner than 3 pixels (turned, a thinner one
// may lose pixels whatever the picture's margins).
SDL_Surface* Marked() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 30; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 40; ++x) {
            const bool in =
                x >= 7 && x < 29 && y >= 5 && y < 27 && (x < 12 || y > 20 || std::abs(x - y) < 3);
            row[x] = !in ? 0u
                         : (x == 7 ? 0x80000000u : 0xFF000000u) |
                               static_cast<Uint32>((x * 9) << 16 | (y * 7) << 8 | 0x40);
        }
    }
    return s;
}

std::vector<Uint32> Frame(const std::function<void(engine::ViewRenderContext&)>& draw) {
    std::string error;
    auto renderer = engine::Renderer::CreateOffscreen(kSide, kSide, &error);
    EXPECT_TRUE(renderer) << error;
    if (!renderer) return {};
    SDL_Renderer* sdl = renderer->Sdl();
    SDL_SetRenderDrawColor(sdl, 10, 20, 30, 255);
    SDL_RenderClear(sdl);
    engine::RenderStats stats;
    auto life = std::make_shared<const int>(0);
    {
        engine::ViewRenderContext context(sdl, rendertest::PixelView(kSide), life, nullptr, &stats);
        draw(context);
    }
    std::vector<Uint32> pixels(static_cast<std::size_t>(kSide * kSide));
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kSide * 4);
    return pixels;
}

// Pixels of `got` whose colour (within 2 a channel) is not at the same place in `want`, nor a
// pixel away: a stretched or turned picture may sample its texels a pixel off.
int Misplaced(const std::vector<Uint32>& got, const std::vector<Uint32>& want, int reach) {
    int n = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const Uint32 g = got[static_cast<std::size_t>(y * kSide + x)];
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < kSide && ny < kSide &&
                           rendertest::Close(want[static_cast<std::size_t>(ny * kSide + nx)], g);
                }
            if (!near) ++n;
        }
    return n;
}

TEST(TrimmedPicture, KeepsItsPixelsWhereTheyLayInTheWhole) {
    engine::SurfaceTexture whole(Marked());
    engine::SurfaceTexture trimmed(Marked());
    trimmed.Trim();
    ASSERT_EQ(trimmed.width(), 40);
    ASSERT_EQ(trimmed.height(), 30);
    const SDL_Rect shown = trimmed.Shown();
    EXPECT_EQ(shown.x, 7);
    EXPECT_EQ(shown.y, 5);
    EXPECT_EQ(shown.w, 22);
    EXPECT_EQ(shown.h, 22);

    struct Case {
        const char* name;
        Vector2 size, pivot;
        float degrees;
        bool exact;
    };
    const Case cases[] = {
        {"unturned, its own size", {40, 30}, {0.5f, 0.5f}, 0.0f, true},
        {"unturned, stretched", {97, 71}, {0.2f, 0.9f}, 0.0f, false},
        {"turned", {40, 30}, {0.3f, 0.6f}, 90.0f, false},
        {"mirrored", {-80, 60}, {0.5f, 0.5f}, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector2 at{80.0f, 75.0f};
        const auto want = Frame([&](engine::ViewRenderContext& v) {
            v.DrawSdlTexture(whole.For(v), nullptr, at, c.size, c.pivot, c.degrees, Color::white());
        });
        const auto got = Frame([&](engine::ViewRenderContext& v) {
            v.DrawPicture(trimmed, at, c.size, c.pivot, c.degrees, Color::white());
        });
        EXPECT_EQ(Misplaced(got, want, c.exact ? 0 : 1), 0);
    }
    // On a canvas: a local rectangle on a scaled plane. (Turned and stretched at once, SDL
    // stretches each picture before turning it, and the samples of a smaller one fall
    // differently along every edge.)
    const engine::Affine2 plane = engine::Affine2::TRS({70, 60}, 0.0f, {1.5f, 1.25f});
    const engine::Rect block{-10, -5, 40, 30};
    const auto want = Frame([&](engine::ViewRenderContext& v) {
        v.DrawLocalRect(whole.For(v), nullptr, plane, block, Color::white());
    });
    const auto got = Frame([&](engine::ViewRenderContext& v) {
        v.DrawLocalPicture(trimmed, plane, block, Color::white());
    });
    EXPECT_EQ(Misplaced(got, want, 1), 0);
}

TEST(TrimmedPicture, TextPicturesAreTrimmedAndABlankOneKeepsOnePixel) {
    auto font = rendertest::TestFont();
    if (!font) GTEST_SKIP() << "no test font";
    engine::TextRasterRequest request;
    request.font = font.get();
    request.pixelSize = 40;
    request.text = "1000";
    engine::TextRasterCache cache;
    engine::SurfaceTexture* picture = cache.Get(request);
    ASSERT_NE(picture, nullptr);
    const engine::TextMetrics box = engine::MeasureText(request);
    EXPECT_EQ(picture->width(), box.width);
    EXPECT_EQ(picture->height(), box.height);
    EXPECT_LT(picture->Shown().h, box.height) << "the line's empty rows above and below go";
    EXPECT_EQ(picture->Surface()->h, picture->Shown().h);

    engine::SurfaceTexture blank(
        SDL_CreateRGBSurfaceWithFormat(0, 12, 9, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(blank.Surface(), nullptr, 0);
    blank.Trim();
    EXPECT_EQ(blank.width(), 12);
    EXPECT_EQ(blank.Shown().w, 1);
    EXPECT_EQ(blank.Shown().h, 1);
}

}  // namespace
