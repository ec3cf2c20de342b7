// Headless drawing cost: 300 sprites and 100 world texts (ball numbers) per frame into a
// 1080 × 1920 off-screen software renderer; each frame a tenth of the numbers change, as when
// bullets hit balls.
//
// BM_CachedFrame     frames as the game draws them: only changed texts render again.
// BM_UncachedFrame   the same frames with every text rendered again every frame.
// BM_TextCacheRatio  both alternately in one run; counters:
//   cached_fps, uncached_fps        frames per second of each
//   uncached_vs_cached              uncached frame time ÷ cached frame time
//   text_share_uncached             share of an uncached frame spent beyond the cached one
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TextRaster.h"

namespace {

constexpr int kSprites = 300;
constexpr int kTexts = 100;
constexpr int kChangedPerFrame = 10;
// An absolute system path: on a machine without this font the benchmarks stop with an error
// instead of reporting numbers.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Draws an opaque disc on a transparent 64 × 64 square. The test is strict, so on the middle row x
// = 0 (32² < 32² fails) stays clear while x = 1 (31² = 961 < 1024) is filled.
std::shared_ptr<engine::Sprite> BallSprite() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 64; ++y) {
        // The pitch counts bytes and may include padding, so the row is found on a byte pointer
        // before the cast to pixels.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32;
            row[x] = dx * dx + dy * dy < 32 * 32 ? 0xFFFF8800u : 0u;
        }
    }
    return engine::Sprite::WholeTexture(std::make_shared<engine::Texture>(s, "ball"), "ball");
}

struct World {
    World() {
        engine::EngineOptions options;
        engine.emplace(options);
        std::string error;
        renderer = engine::Renderer::CreateOffscreen(1080, 1920, &error);
        font = engine::Font::FromFile(kFont, &error);
        auto& scene = engine->GetScene();
        auto* cam = scene.CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<engine::Camera>();
        auto sprite = BallSprite();
        for (int i = 0; i < kSprites; ++i) {
            auto* o = scene.CreateGameObject("Ball");
            // Fifteen columns by twenty rows: the last ball, i = 299, lands at x = 4.46, y = 7.2.
            o->transform().SetPosition({-4.5f + (i % 15) * 0.64f, -8.0f + (i / 15) * 0.8f, 0});
            o->AddComponent<engine::SpriteRenderer>()->sprite = sprite;
        }
        for (int i = 0; i < kTexts; ++i) {
            auto* o = scene.CreateGameObject("Number");
            o->transform().SetPosition({-4.5f + (i % 10) * 1.0f, -8.0f + (i / 10) * 1.6f, 0});
            auto* t = o->AddComponent<engine::TextMesh>();
            t->font = font;
            t->fontSize = 40;
            // Must stay a whole number, because Frame parses it back with std::stoi.
            t->text = std::to_string(1000 + i);
            t->sortingOrder = 1;
            texts.push_back(t);
        }
    }
    // Left to themselves, members are destroyed in reverse order of declaration, which would take
    // the renderer before the engine; hence the explicit resets.
    ~World() {
        texts.clear();
        engine.reset();  // the scene's textures go before the renderer
        renderer.reset();
    }

    // Both modes change the same count of numbers and run the same engine frame; they differ only
    // in whether the other ninety texts lose their cached render too.
    void Frame(bool cached) {
        for (int k = 0; k < kChangedPerFrame; ++k) {
            // Walks the texts in a ring that continues across frames: the first call changes 0 to
            // 9, the next 10 to 19, and the eleventh starts over.
            engine::TextMesh* t = texts[static_cast<std::size_t>(next++ % kTexts)];
            t->text = std::to_string(std::stoi(t->text) - 1);
        }
        if (!cached)
            for (engine::TextMesh* t : texts) t->InvalidateCache();
        engine->RunSimulatedFrame();
        renderer->RenderFrame();
        // SDL may queue draw commands; flushing makes their cost fall inside the frame being
        // timed.
        SDL_RenderFlush(renderer->Sdl());
    }

    // The constructor carries on when the renderer or font fails, so check this before calling
    // Frame, which dereferences the renderer.
    bool ok() const { return renderer && font; }

    std::optional<engine::Engine> engine;
    std::unique_ptr<engine::Renderer> renderer;
    std::shared_ptr<engine::Font> font;
    std::vector<engine::TextMesh*> texts;
    int next = 0;
};

void RunFrames(benchmark::State& state, bool cached) {
    World w;
    if (!w.ok()) {
        state.SkipWithError("no off-screen renderer or test font");
        return;
    }
    w.Frame(true);  // first renders of every text
    for (auto _ : state) w.Frame(cached);
    // A rate counter divides by the benchmark's measured time, which is CPU time unless real time
    // is requested; BM_TextCacheRatio uses wall time instead.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CachedFrame(benchmark::State& state) {
    RunFrames(state, true);
}
void BM_UncachedFrame(benchmark::State& state) {
    RunFrames(state, false);
}

void BM_TextCacheRatio(benchmark::State& state) {
    World w;
    if (!w.ok()) {
        state.SkipWithError("no off-screen renderer or test font");
        return;
    }
    w.Frame(true);
    using Clock = std::chrono::steady_clock;
    double cached = 0, uncached = 0;
    // Alternating the modes spreads any drift in machine speed over both sums.
    for (auto _ : state) {
        auto t0 = Clock::now();
        w.Frame(true);
        auto t1 = Clock::now();
        w.Frame(false);
        auto t2 = Clock::now();
        cached += std::chrono::duration<double>(t1 - t0).count();
        uncached += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cached_fps"] = n / cached;
    state.counters["uncached_fps"] = n / uncached;
    state.counters["uncached_vs_cached"] = uncached / cached;
    // With 100 iterations, 0.5 s cached and 2 s uncached give 200 and 50 fps, a ratio of 4 and a
    // share of 0.75. The cached frame still renders its ten changed texts, so the share leaves
    // that work out.
    state.counters["text_share_uncached"] = (uncached - cached) / uncached;
}

// Texts that did not change against their sprites: the same kTexts numbers drawn each frame as
// cached texts, as texts rendered again, and as sprites of the very pictures the texts show.
//   cached_vs_rerendered  cached texts / every text rendered again
//   cached_vs_sprite      cached texts / the sprites (1: a cached text costs its sprite)
// each as the frame's time beyond that of the same frame with nothing in it.
void BM_TextDrawRatio(benchmark::State& state) {
    engine::Engine engine;
    std::string error;
    auto renderer = engine::Renderer::CreateOffscreen(1080, 1920, &error);
    auto font = engine::Font::FromFile(kFont, &error);
    if (!renderer || !font) {
        state.SkipWithError("no off-screen renderer or test font");
        return;
    }
    auto& scene = engine.GetScene();
    auto* cam = scene.CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>();
    const float pixelsPerUnit = 1080.0f / 10.0f;
    std::vector<engine::TextMesh*> texts;
    std::vector<engine::GameObject*> textObjects, spriteObjects;
    for (int i = 0; i < kTexts; ++i) {
        const engine::Vector3 at{-4.5f + (i % 10) * 1.0f, -8.0f + (i / 10) * 1.6f, 0};
        auto* o = scene.CreateGameObject("Number");
        o->transform().SetPosition(at);
        auto* t = o->AddComponent<engine::TextMesh>();
        t->font = font;
        t->fontSize = 40;
        t->text = std::to_string(1000 + i);
        texts.push_back(t);
        textObjects.push_back(o);
        engine::TextRasterRequest request;
        request.text = t->text;
        request.font = font.get();
        request.pixelSize =
            static_cast<int>(std::lround(t->fontSize * t->characterSize / 100.0f * pixelsPerUnit));
        request.color = t->color;
        auto picture = std::make_shared<engine::Texture>(engine::RasterizeText(request), "text");
        auto* s = scene.CreateGameObject("Picture");
        s->transform().SetPosition(at);
        const float k = 100.0f / pixelsPerUnit;  // the sprite's 100 pixels a unit to the screen's
        s->transform().SetLocalScale({k, k, 1});
        s->AddComponent<engine::SpriteRenderer>()->sprite =
            engine::Sprite::WholeTexture(picture, "text");
        s->SetActive(false);
        spriteObjects.push_back(s);
    }
    using Clock = std::chrono::steady_clock;
    auto frame = [&] {
        const Clock::time_point start = Clock::now();
        engine.RunSimulatedFrame();
        renderer->RenderFrame();
        SDL_RenderFlush(renderer->Sdl());
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    auto show = [&](bool asTexts, bool asSprites) {
        for (auto* o : textObjects) o->SetActive(asTexts);
        for (auto* o : spriteObjects) o->SetActive(asSprites);
    };
    frame();  // first renders of every text
    double cached = 0, rerendered = 0, sprites = 0, empty = 0;
    for (auto _ : state) {
        cached += frame();
        for (engine::TextMesh* t : texts) t->InvalidateCache();
        rerendered += frame();
        show(false, true);
        sprites += frame();
        show(false, false);
        empty += frame();
        show(true, false);
    }
    // Each against the same frame with nothing in it, so only the drawing counts.
    state.counters["cached_vs_rerendered"] = (cached - empty) / (rerendered - empty);
    state.counters["cached_vs_sprite"] = (cached - empty) / (sprites - empty);
    texts.clear();
}

BENCHMARK(BM_CachedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncachedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextCacheRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDrawRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
