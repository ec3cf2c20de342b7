// The cost of recording a run, and the speed of playing one back: the same seeded headless run
// (a returning start, the lobby, then a finger held on the field and swept for a level with a
// shielded cannon) three ways in one process, timing only the engine's frames:
//   plain   without a tape;
//   record  recording (what every run that is not a replay does, for its crash report);
//   replay  played back from that recording, its inputs and answers from the tape.
// Frame time is the main thread's CPU time: the runs' waits for the disk (every save is synced)
// are the same work in every way, yet on a shared machine they vary more than all else.
// Counters, from the same run:
//   record_to_plain = record frame time / plain frame time (at most 1.02 is the aim)
//   replay_to_plain = replay frame time / plain frame time (at most 1 is the aim)
//   *_wall          = the same ratios of wall-clock frame times
//   frames          = frames timed in each way
//   tape_kb         = the recording's size, uncompressed
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameStart.h"
#include "engine/replay/Tape.h"

namespace {

using benchgame::Clock;
using benchgame::DataFolder;
using engine::replay::Tape;
namespace fs = std::filesystem;

constexpr int kFrames = 2400;
constexpr int kFingerFrom = 700;  // well after the lobby is reached

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Times {
    double cpu = 0;
    double wall = 0;
    Times& operator+=(const Times& o) {
        cpu += o.cpu;
        wall += o.wall;
        return *this;
    }
};

// One run on a copy of `profile`; returns the CPU and wall time of its frames. `finger` puts the
// finger on the field (the plain and recorded runs; a replay takes it from the tape).
Times RunOnce(const std::string& profile, bool finger) {
    DataFolder data;
    fs::copy(profile, data.path(), fs::copy_options::recursive);
    engine::RunSettings run;
    run.headless = true;
    run.seed = 7;
    run.dataDir = data.path();
    engine::RunSettings::Set(run);
    const std::string assets = engine::AssetStore::DefaultRoot();
    engine::AssetStore::Instance().SetRoot(assets);
    engine::AssetStore::Instance().ClearCache();
    Settings::Load(data.path(), assets);

    Times seconds;
    {
        engine::EngineOptions options;
        options.seed = 7;
        engine::Engine engine(options);
        IgnoreBattleLayerCollisions();  // as the app does for its engine
        StartupScene::Build(engine.GetScene());
        ScenePlayStateManager* flow = ScenePlayStateManager::Instance();
        int frame = 0;
        if (finger)
            engine.AddHook(engine::Engine::Phase::Input, [&](float) {
                if (frame < kFingerFrom) return;
                Tape::InputSource source;
                const float x = engine.ScreenWidth() * (0.5f + 0.17f * std::sin(frame * 0.05f));
                const float y = engine.ScreenHeight() * 0.6f;
                engine::InputState& input = engine.GetInput();
                if (!input.PointerHeld())
                    input.PointerDown({x, y});
                else
                    input.PointerMove({x, y});
            });
        bool consented = false;
        for (frame = 1; frame <= kFrames; ++frame) {
            engine::AssetStore::Instance().WaitIdle();
            const Clock::time_point start = Clock::now();
            const double cpuStart = ThreadSeconds();
            engine.RunSimulatedFrame();
            seconds.cpu += ThreadSeconds() - cpuStart;
            seconds.wall += std::chrono::duration<double>(Clock::now() - start).count();
            // The same steps in every way, at the same frames: without a game-service the
            // consent popup covers the lobby, and a shielded cannon plays the whole level.
            if (!consented && flow->GetScenePlayState() == ScenePlayState::ScenePlayStateLobby) {
                UIEntity& consent = UIManager::Instance()->GDPR;
                if (auto* gdpr = consent.GetComponent<UIGDPR>(); gdpr && consent.IsShow())
                    gdpr->OnButton_Accept();
                consented = true;
            }
            if (flow->GetScenePlayState() == ScenePlayState::ScenePlayStatePlay)
                if (Player* player = BattleInfo::Current().player.Get())
                    player->SetInvincibility(true);
        }
    }
    benchgame::ResetAfterRun();
    return seconds;
}

std::vector<nlohmann::json> EventsOf(const std::string& lines) {
    std::vector<nlohmann::json> events;
    std::size_t at = lines.find('\n') + 1;  // after the header
    while (at < lines.size()) {
        const std::size_t end = lines.find('\n', at);
        events.push_back(nlohmann::json::parse(lines.substr(at, end - at)));
        at = end + 1;
    }
    return events;
}

void BM_RecordAndReplay(benchmark::State& state) {
    benchgame::RegisterTemplateTypes();
    Tape::InstallEntropySource();
    DataFolder profile;
    Tape::Stop();
    RunOnce(profile.path(), false);  // a first start makes the profile the runs return to

    Times plain, recorded, replayed;
    double tapeBytes = 0;
    for (auto _ : state) {
        Tape::Stop();
        plain += RunOnce(profile.path(), true);
        Tape::StartRecording(R"({"replay":1})");
        recorded += RunOnce(profile.path(), true);
        const std::string lines = Tape::Lines();
        tapeBytes = static_cast<double>(lines.size());
        std::string error;
        if (!Tape::StartPlaying(EventsOf(lines), &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        replayed += RunOnce(profile.path(), false);
        if (Tape::Diverged()) {
            state.SkipWithError(("the replay diverged at " + Tape::DivergedReason()).c_str());
            break;
        }
        Tape::Stop();
    }
    if (plain.cpu > 0 && plain.wall > 0) {
        state.counters["record_to_plain"] = recorded.cpu / plain.cpu;
        state.counters["replay_to_plain"] = replayed.cpu / plain.cpu;
        state.counters["record_to_plain_wall"] = recorded.wall / plain.wall;
        state.counters["replay_to_plain_wall"] = replayed.wall / plain.wall;
    }
    state.counters["frames"] = kFrames;
    state.counters["tape_kb"] = tapeBytes / 1024.0;
}
BENCHMARK(BM_RecordAndReplay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
