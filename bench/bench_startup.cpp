// The start of the game, headless, from building the scene to the lobby: what the app does when
// it runs, in process, on the simulated clock. Each frame first lets the asset store's worker
// finish what was asked, so the frame count is the same in every run and the wall time is the
// work itself, not the race between the clock and the worker.
//
// BM_FirstStart starts on an empty data folder (a new profile); BM_ReturningStart on a folder a
// first start left (the saved profile). Both report, from the same run:
//   frames        = simulated frames to the lobby
//   tables_share  = wall time of the two table phases / the whole start
//   assets_share  = wall time of the intro's loading (screens, pools, sounds, fonts) / the whole
//   other_share   = the rest: managers, sign-in, profile and configuration, the intro's fade
// There is no game-service, so the time and the country take their fallbacks at once.
//
// BM_PlayFrame goes on from a returning start's lobby into the heaviest play (the last levels'
// balls at the highest fire rate, a finger swept over the field), and times its frames against
// the lobby's frames of the same run (the engine's frame only; nothing is drawn):
//   lobby_us, play_us = wall time of one frame in the lobby and while the level is played
//   play_to_lobby     = play_us / lobby_us
//   play_frames       = frames timed in play (at most 1200; the level may end sooner); the
//                       cannon is shielded, so balls in play come and go as in a long level
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "GameStart.h"

namespace {

using namespace benchgame;

void Report(benchmark::State& state, const Phases& sum, int starts) {
    if (starts == 0 || sum.total <= 0) return;
    state.counters["frames"] = static_cast<double>(sum.frames) / starts;
    state.counters["tables_share"] = sum.tables / sum.total;
    state.counters["assets_share"] = sum.assets / sum.total;
    state.counters["other_share"] = (sum.total - sum.tables - sum.assets) / sum.total;
}

void Accumulate(Phases& sum, const Phases& one) {
    sum.frames += one.frames;
    sum.total += one.total;
    sum.tables += one.tables;
    sum.assets += one.assets;
}

void BM_FirstStart(benchmark::State& state) {
    RegisterTemplateTypes();
    Phases sum;
    int starts = 0;
    for (auto _ : state) {
        // Making and removing the folder is not part of a start.
        state.PauseTiming();
        auto folder = std::make_unique<DataFolder>();
        state.ResumeTiming();
        const Phases one = StartOnce(folder->path());
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
        if (!one.reached) {
            state.SkipWithError("the start did not reach the lobby");
            break;
        }
        Accumulate(sum, one);
        ++starts;
    }
    Report(state, sum, starts);
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReturningStart(benchmark::State& state) {
    DataFolder folder;
    if (!FirstStart(state, folder)) return;
    Phases sum;
    int starts = 0;
    for (auto _ : state) {
        const Phases one = StartOnce(folder.path());
        if (!one.reached) {
            state.SkipWithError("the start did not reach the lobby");
            break;
        }
        Accumulate(sum, one);
        ++starts;
    }
    Report(state, sum, starts);
}
BENCHMARK(BM_ReturningStart)->Unit(benchmark::kMillisecond)->Iterations(5);

struct FrameTimes {
    double lobby = 0, play = 0;
    int lobbyFrames = 0, playFrames = 0;
};

// Lobby frames, then the heaviest play until the level ends or enough frames were timed.
FrameTimes TimeLobbyAndPlay(engine::Engine& engine) {
    FrameTimes times;
    auto frame = [&engine] {
        engine::AssetStore::Instance().WaitIdle();
        const Clock::time_point start = Clock::now();
        engine.RunSimulatedFrame();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    AcceptConsent();
    for (int i = 0; i < 300; ++i) {
        times.lobby += frame();
        ++times.lobbyFrames;
    }
    Play play(engine, PlaySetup{});
    while (play.InPlay() && times.playFrames < 1200) {
        times.play += frame();
        ++times.playFrames;
    }
    return times;
}

void BM_PlayFrame(benchmark::State& state) {
    DataFolder folder;
    if (!FirstStart(state, folder)) return;
    FrameTimes sum;
    for (auto _ : state) {
        FrameTimes one;
        if (!StartOnce(folder.path(), [&one](engine::Engine& e) { one = TimeLobbyAndPlay(e); })
                 .reached ||
            one.playFrames == 0) {
            state.SkipWithError("the level did not start");
            break;
        }
        sum.lobby += one.lobby;
        sum.play += one.play;
        sum.lobbyFrames += one.lobbyFrames;
        sum.playFrames += one.playFrames;
    }
    if (sum.lobbyFrames == 0 || sum.playFrames == 0) return;
    const double lobby = sum.lobby / sum.lobbyFrames, play = sum.play / sum.playFrames;
    state.counters["lobby_us"] = lobby * 1e6;
    state.counters["play_us"] = play * 1e6;
    state.counters["play_to_lobby"] = play / lobby;
    state.counters["play_frames"] = static_cast<double>(sum.playFrames) / state.iterations();
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
