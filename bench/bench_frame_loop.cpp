// The cost of the engine's per-frame dispatch against the floor it can't beat: a plain loop of
// virtual calls on the same components. 10 000 active components with empty Update and
// FixedUpdate overrides; the fixed step equals the frame, so every frame runs one fixed step.
//
// BM_DispatchRatio times both sides alternately in one run and reports the ratios as counters:
//   frame_vs_plain  = RunSimulatedFrame / (Update + FixedUpdate on every component)
//   update_vs_plain = Scene::RunUpdate  / (Update on every component)
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace {

constexpr int kComponents = 10000;

// Empty bodies as far as the machine goes. noinline and the compiler-only memory barrier keep
// the plain loop honest: its calls can be neither inlined nor dropped as side-effect free, just
// as the engine's calls from another translation unit can't.
class Empty : public engine::Component {
public:
    [[gnu::noinline]] void Update(float) override { benchmark::ClobberMemory(); }
    [[gnu::noinline]] void FixedUpdate(float) override { benchmark::ClobberMemory(); }
};

struct World {
    World() {
        engine.emplace();
        engine::Time::SetFixedDeltaTime(static_cast<float>(engine::Engine::kSimulatedFrame));
        auto& scene = engine->GetScene();
        components.reserve(kComponents);
        for (int i = 0; i < kComponents; ++i)
            components.push_back(scene.CreateGameObject("c")->AddComponent<Empty>());
        engine->RunSimulatedFrame();  // Start runs once; later frames are pure dispatch
    }
    std::optional<engine::Engine> engine;
    std::vector<engine::Component*> components;
};

[[gnu::noinline]] void PlainUpdateAndFixed(const std::vector<engine::Component*>& cs, float dt) {
    for (engine::Component* c : cs) c->FixedUpdate(dt);
    for (engine::Component* c : cs) c->Update(dt);
}

[[gnu::noinline]] void PlainUpdate(const std::vector<engine::Component*>& cs, float dt) {
    for (engine::Component* c : cs) c->Update(dt);
}

void BM_EngineFrame(benchmark::State& state) {
    World w;
    for (auto _ : state) w.engine->RunSimulatedFrame();
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualUpdateAndFixed(benchmark::State& state) {
    World w;
    const float dt = static_cast<float>(engine::Engine::kSimulatedFrame);
    for (auto _ : state) PlainUpdateAndFixed(w.components, dt);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainVirtualUpdateAndFixed)->Unit(benchmark::kMicrosecond);

void BM_SceneUpdate(benchmark::State& state) {
    World w;
    const float dt = static_cast<float>(engine::Engine::kSimulatedFrame);
    for (auto _ : state) w.engine->GetScene().RunUpdate(dt);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_SceneUpdate)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualUpdate(benchmark::State& state) {
    World w;
    const float dt = static_cast<float>(engine::Engine::kSimulatedFrame);
    for (auto _ : state) PlainUpdate(w.components, dt);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainVirtualUpdate)->Unit(benchmark::kMicrosecond);

void BM_DispatchRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    World w;
    const float dt = static_cast<float>(engine::Engine::kSimulatedFrame);
    Clock::duration frame{}, plainBoth{}, update{}, plainUpdate{};
    auto timed = [](Clock::duration& total, auto&& fn) {
        auto start = Clock::now();
        fn();
        total += Clock::now() - start;
    };
    for (auto _ : state) {
        timed(frame, [&] { w.engine->RunSimulatedFrame(); });
        timed(plainBoth, [&] { PlainUpdateAndFixed(w.components, dt); });
        timed(update, [&] { w.engine->GetScene().RunUpdate(dt); });
        timed(plainUpdate, [&] { PlainUpdate(w.components, dt); });
    }
    auto ratio = [](Clock::duration a, Clock::duration b) {
        return b.count() > 0 ? static_cast<double>(a.count()) / static_cast<double>(b.count())
                             : 0.0;
    };
    state.counters["frame_vs_plain"] = ratio(frame, plainBoth);
    state.counters["update_vs_plain"] = ratio(update, plainUpdate);
}
BENCHMARK(BM_DispatchRatio)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
