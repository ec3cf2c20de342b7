#pragma once
// Starting the game in process, headless, as the app runs it: from building the scene to the
// lobby on the simulated clock, with the game's layer matrix. Each frame first lets the asset
// store's worker finish what was asked, so the frame count is the same in every run and the
// wall time is the work itself, not the race between the clock and the worker.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "battle/BattleInfo.h"
#include "battle/BattleLayers.h"
#include "battle/Player.h"
#include "data/Defines.h"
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

namespace benchgame {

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

// The process-wide game state a run leaves, cleared so the next run starts as a new process.
inline void ResetAfterRun() {
    LocalDataStorage::Close();
    TableManager::Reset();
    UIHooks::Reset();
    GameInfo::account = Account();
    GameInfo::configInfo = ConfigInfo();
    GameInfo::isNewUser = false;
}

// One start of the game to the lobby on `dataDir`; `inLobby` then runs with the engine before
// it closes.
inline Phases StartOnce(const std::string& dataDir,
                        const std::function<void(engine::Engine&)>& inLobby = {},
                        engine::EngineOptions options = {}) {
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
        engine::Engine engine(options);
        IgnoreBattleLayerCollisions();  // as the app does for its engine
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
    ResetAfterRun();
    return phases;
}

inline void RegisterTemplateTypes() {
    // Headless as the app runs it: no audio device, no window.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    StartupScene::PrepareGame();
}

// A first start on `folder`, so the starts that follow are a returning player's; false, with
// the benchmark skipped, when it did not reach the lobby.
inline bool FirstStart(benchmark::State& state, const DataFolder& folder) {
    RegisterTemplateTypes();
    if (StartOnce(folder.path()).reached) return true;
    state.SkipWithError("the first start did not reach the lobby");
    return false;
}

// Without a game-service the country is unknown, so the consent popup covers the lobby.
inline void AcceptConsent() {
    UIEntity& consent = UIManager::Instance()->GDPR;
    if (auto* gdpr = consent.GetComponent<UIGDPR>(); gdpr && consent.IsShow())
        gdpr->OnButton_Accept();
}

// The account a level is played with; the default is the heaviest natural play: a late level
// at the highest fire rate, with the power to burst its balls (so coins fly too).
struct PlaySetup {
    int level = 270;
    int bps = Defines::MAX_BPS;
    int power = 1 << 20;  // capped by the configuration
    bool finger = true;   // held on the field and swept across it, firing all the while
};

// From the lobby into a level played with `setup`; the cannon is shielded, so the level goes on
// instead of the first ball ending it. The finger is lifted when this goes.
class Play {
public:
    Play(engine::Engine& engine, const PlaySetup& setup) : m_engine(engine) {
        GameInfo::account.set_level(setup.level);
        GameInfo::account.set_bps(setup.bps);
        GameInfo::account.set_power(setup.power);
        const float width = static_cast<float>(engine.ScreenWidth());
        const float height = static_cast<float>(engine.ScreenHeight());
        // Without a finger a tap starts the level.
        m_finger = engine.AddHook(engine::Engine::Phase::Input, [=, this](float) {
            engine::InputState& input = m_engine.GetInput();
            // The play's start unshields the cannon, so this is kept up every frame.
            if (m_started)
                if (Player* player = BattleInfo::Current().player.Get())
                    player->SetInvincibility(true);
            if (!setup.finger && m_started) {
                if (input.PointerHeld()) input.PointerUp(input.PointerPosition());
                return;
            }
            // The upper middle of the field, swept over a third of the width every 2 s.
            const float x = width * (0.5f + 0.17f * std::sin(m_step++ * 0.05f));
            if (!input.PointerHeld())
                input.PointerDown({x, height * 0.6f});
            else
                input.PointerMove({x, height * 0.6f});
        });
        for (int i = 0; i < 600 && !InPlay(); ++i) {
            engine::AssetStore::Instance().WaitIdle();
            engine.RunSimulatedFrame();
        }
        m_started = true;
    }
    ~Play() { m_engine.RemoveHook(m_finger); }
    Play(const Play&) = delete;
    Play& operator=(const Play&) = delete;

    bool InPlay() const {
        return ScenePlayStateManager::Instance()->GetScenePlayState() ==
               ScenePlayState::ScenePlayStatePlay;
    }

private:
    engine::Engine& m_engine;
    int m_finger = 0;
    int m_step = 0;
    bool m_started = false;
};

}  // namespace benchgame
