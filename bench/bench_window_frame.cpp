// The CPU cost of a whole frame of the heaviest play (the engine's frame and drawing it) in a
// portrait screen of 540 × 960 and of 1080 × 1920, drawn by SDL's software renderer into an
// off-screen picture: the path a window takes under a virtual X server (there the finished
// picture is also copied to the window). Counters, from the same run:
//   frame_ms     = engine frame + drawing, per frame
//   draw_ms      = drawing alone, per frame
//   draw_share   = draw_ms / frame_ms
//   of_60fps     = frame_ms / 16.7 ms, the share of a 60 frames-a-second budget
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "GameStart.h"
#include "engine/render/Renderer.h"

namespace {

using namespace benchgame;

void BM_WindowFrame(benchmark::State& state) {
    DataFolder folder;
    if (!FirstStart(state, folder)) return;
    engine::EngineOptions options;
    options.screenWidth = static_cast<int>(state.range(0));
    options.screenHeight = static_cast<int>(state.range(1));
    double frame = 0, draw = 0;
    int frames = 0;
    for (auto _ : state) {
        auto body = [&](engine::Engine& engine) {
            std::string error;
            auto renderer = engine::Renderer::CreateOffscreen(options.screenWidth,
                                                              options.screenHeight, &error);
            if (!renderer) {
                state.SkipWithError(error.c_str());
                return;
            }
            AcceptConsent();
            for (int i = 0; i < 300; ++i) {
                engine::AssetStore::Instance().WaitIdle();
                engine.RunSimulatedFrame();
            }
            Play play(engine, PlaySetup{});
            for (int i = 0; i < 600 && play.InPlay(); ++i) {
                engine::AssetStore::Instance().WaitIdle();
                const Clock::time_point start = Clock::now();
                engine.RunSimulatedFrame();
                const Clock::time_point drawStart = Clock::now();
                renderer->RenderFrame();
                // Reading one pixel makes SDL finish the batched drawing.
                Uint32 pixel = 0;
                SDL_Rect one{0, 0, 1, 1};
                SDL_RenderReadPixels(renderer->Sdl(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
                const Clock::time_point end = Clock::now();
                frame += std::chrono::duration<double>(end - start).count();
                draw += std::chrono::duration<double>(end - drawStart).count();
                ++frames;
            }
        };
        StartOnce(folder.path(), body, options);
    }
    if (frames == 0) return;
    state.counters["frame_ms"] = frame / frames * 1e3;
    state.counters["draw_ms"] = draw / frames * 1e3;
    state.counters["draw_share"] = draw / frame;
    state.counters["of_60fps"] = frame / frames * 60.0;
}
BENCHMARK(BM_WindowFrame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
