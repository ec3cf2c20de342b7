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
// BM_PlayFrame goes on from a returning start's lobby: a finger is put on the play field and
// swept from side to side, and the frames of the level that follows are timed against the
// lobby's frames of the same run (the engine's frame only; nothing is drawn):
//   lobby_us, play_us = wall time of one frame in the lobby and while the level is played
//   play_to_lobby     = play_us / lobby_us
//   play_frames       = frames timed in play (at most 1200; the level may end sooner); the
//                       cannon is shielded, so balls in play come and go as in a long level
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "battle/BattleInfo.h"
#include "battle/Player.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/Settings.h"
#include "data/TableManager.h"
#include "engine/Engine.h"
#include "engine/RunSettings.h"
#include "engine/assets/AssetStore.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/StartupScene.h"
#include "framework/ResourcesLoader.h"
#include "screens/UIGDPR.h"
#include "screens/UIHooks.h"
#include "screens/UIManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Far more than a start needs; a start that takes this long is broken.
constexpr int kFrameLimit = 20000;

class DataFolder {
public:
    DataFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-startup-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~DataFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

struct Phases {
    bool reached = false;
    int frames = 0;
    double total = 0, tables = 0, assets = 0;
};

// One start of the game to the lobby on `dataDir`; `inLobby` then runs with the engine before
// it closes.
Phases StartOnce(const std::string& dataDir,
                 const std::function<void(engine::Engine&)>& inLobby = {}) {
    engine::RunSettings run;
    run.headless = true;
    run.dataDir = dataDir;
    engine::RunSettings::Set(run);
    const std::string assets = engine::AssetStore::DefaultRoot();
    engine::AssetStore::Instance().SetRoot(assets);
    engine::AssetStore::Instance().ClearCache();  // every start reads its files again
    Settings::Load(dataDir, assets);

    Phases phases;
    const Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> firstTables, secondTablesStart, intro;
    {
        engine::Engine engine;
        StartupScene::Build(engine.GetScene());
        ScenePlayStateManager* flow = ScenePlayStateManager::Instance();
        for (int frame = 1; frame <= kFrameLimit; ++frame) {
            engine::AssetStore::Instance().WaitIdle();
            engine.RunSimulatedFrame();
            const Clock::time_point now = Clock::now();
            if (!firstTables && TableManager::tableFirstTotalCount > 0 &&
                TableManager::isFirstDone())
                firstTables = now;
            if (!secondTablesStart && TableManager::tableTotalCount > 0) secondTablesStart = now;
            const ScenePlayState state = flow->GetScenePlayState();
            if (!intro && state == ScenePlayState::ScenePlayStateIntro) intro = now;
            // The intro's loading ends where its fade begins: the loader has nothing left.
            if (intro && !phases.assets &&
                (ResourcesLoader::Instance()->isDone() ||
                 state == ScenePlayState::ScenePlayStateLobby))
                phases.assets = std::chrono::duration<double>(now - *intro).count();
            if (state == ScenePlayState::ScenePlayStateLobby) {
                phases.reached = true;
                phases.frames = frame;
                break;
            }
        }
        phases.total = std::chrono::duration<double>(Clock::now() - start).count();
        if (phases.reached && inLobby) inLobby(engine);
        if (firstTables && secondTablesStart && intro)
            phases.tables = std::chrono::duration<double>(*firstTables - start).count() +
                            std::chrono::duration<double>(*intro - *secondTablesStart).count();
    }
    LocalDataStorage::Close();
    TableManager::Reset();
    UIHooks::Reset();
    GameInfo::account = Account();
    GameInfo::configInfo = ConfigInfo();
    GameInfo::isNewUser = false;
    return phases;
}

void RegisterTemplateTypes() {
    // Headless as the app runs it: no audio device, no window.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    StartupScene::PrepareGame();
}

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
    RegisterTemplateTypes();
    DataFolder folder;
    if (!StartOnce(folder.path()).reached) {
        state.SkipWithError("the first start did not reach the lobby");
        return;
    }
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

// Lobby frames, then a finger held on the play field and swept across it until the level ends
// or enough frames were timed.
FrameTimes TimeLobbyAndPlay(engine::Engine& engine) {
    FrameTimes times;
    ScenePlayStateManager* flow = ScenePlayStateManager::Instance();
    auto frame = [&engine] {
        engine::AssetStore::Instance().WaitIdle();
        const Clock::time_point start = Clock::now();
        engine.RunSimulatedFrame();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Without a game-service the country is unknown, so the consent popup covers the lobby.
    UIEntity& consent = UIManager::Instance()->GDPR;
    if (auto* gdpr = consent.GetComponent<UIGDPR>(); gdpr && consent.IsShow())
        gdpr->OnButton_Accept();
    for (int i = 0; i < 300; ++i) {
        times.lobby += frame();
        ++times.lobbyFrames;
    }
    const float width = static_cast<float>(engine.ScreenWidth());
    const float height = static_cast<float>(engine.ScreenHeight());
    int step = 0;
    const int finger =
        engine.AddHook(engine::Engine::Phase::Input, [&](float) {
            // The upper middle of the field, swept over a third of the width every 2 s.
            const float x = width * (0.5f + 0.17f * std::sin(step++ * 0.05f));
            engine::InputState& input = engine.GetInput();
            if (!input.PointerHeld()) input.PointerDown({x, height * 0.6f});
            else input.PointerMove({x, height * 0.6f});
        });
    for (int i = 0; i < 600 && flow->GetScenePlayState() != ScenePlayState::ScenePlayStatePlay;
         ++i)
        frame();
    // A shielded cannon plays the whole level instead of the first ball ending it.
    if (Player* player = BattleInfo::Current().player.Get()) player->SetInvincibility(true);
    while (flow->GetScenePlayState() == ScenePlayState::ScenePlayStatePlay &&
           times.playFrames < 1200) {
        times.play += frame();
        ++times.playFrames;
    }
    engine.RemoveHook(finger);
    return times;
}

void BM_PlayFrame(benchmark::State& state) {
    RegisterTemplateTypes();
    DataFolder folder;
    if (!StartOnce(folder.path()).reached) {
        state.SkipWithError("the first start did not reach the lobby");
        return;
    }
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
