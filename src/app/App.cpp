#include "app/App.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/DataFolderLock.h"
#include "flow/DesktopGame.h"
#include "app/Display.h"
#include "app/EventPump.h"
#include "app/replay/ReplayRun.h"
#include "autoplay/Agent.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PrivateFolder.h"
#include "engine/RunSettings.h"
#include "engine/ScriptInput.h"
#include "engine/Trace.h"
#include "engine/desktop/DesktopControls.h"
#include "engine/desktop/DesktopWindow.h"
#include "engine/desktop/PictureFit.h"
#include "engine/assets/AssetStore.h"
#include "engine/net/HttpClient.h"
#include "sdk/backend/Backend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenshotSchedule.h"
#include "data/Settings.h"
#include "flow/StartupScene.h"
#include "battle/BattleLayers.h"

namespace app {

namespace {

// Taken as the program starts, before main: a window run's trace counts from here.
const auto g_processStart = std::chrono::steady_clock::now();

// Set from the signal handler, read by the frame loop: the only thing the handler does.
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int) {
    g_stopRequested.store(true);
}

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "game: %s\n", message.c_str());
    return status;
}

// Paces window runs to at most 60 frames a second against a running deadline, so the average
// stays at 60 although SDL_Delay only sleeps whole milliseconds.
class FrameLimiter {
public:
    FrameLimiter()
        : m_frequency(SDL_GetPerformanceFrequency()),
          m_period(m_frequency / 60),
          m_deadline(SDL_GetPerformanceCounter()) {}

    void Wait() {
        m_deadline += m_period;
        Uint64 now = SDL_GetPerformanceCounter();
        if (now >= m_deadline) {
            // Running behind by more than a frame: start over instead of rushing to catch up.
            if (now - m_deadline > m_period) m_deadline = now;
            return;
        }
        Uint64 ms = (m_deadline - now) * 1000 / m_frequency;
        if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
    }

private:
    Uint64 m_frequency;
    Uint64 m_period;
    Uint64 m_deadline;
};

class SdlSession {
public:
    bool Start(std::string* error) {
        m_started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
        if (!m_started && error) *error = std::string("cannot start SDL: ") + SDL_GetError();
        return m_started;
    }
    ~SdlSession() {
        if (m_started) SDL_Quit();
    }

private:
    bool m_started = false;
};

}  // namespace

int RunApp(const AppOptions& given) {
    ReplayRun replay;  // records this run, or plays a recorded one with its options
    if (auto stop = replay.Prepare(given)) return *stop;
    const AppOptions& options = replay.Options();
    if (options.log) engine::Log::SetEnabled(true);

    // Bad input is refused before anything starts.
    std::string error;
    std::optional<engine::ScriptInput> script;
    if (!options.scriptPath.empty()) {
        script = engine::ScriptInput::Load(options.scriptPath, &error);
        if (!script) return Fail(2, error);
    }
    // The player's data, and everything else the game writes, is the player's alone.
    engine::UsePrivateFileMode();
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options.dataDir))
        return Fail(2, "cannot create data folder '" + options.dataDir +
                           "': " + (ec ? ec.message() : "not a folder"));
    // Before anything is written or shown: a second game on the folder leaves it as it is.
    DataFolderLock dataLock;
    switch (dataLock.Acquire(options.dataDir, &error)) {
        case DataFolderLock::Result::Locked:
            break;
        case DataFolderLock::Result::InUse:
            return Fail(1, "the data folder '" + options.dataDir +
                               "' is in use by another running game");
        case DataFolderLock::Result::Failed:
            return Fail(2, "cannot lock the data folder: " + error);
    }
    // What an earlier version left readable to others is tightened once the folder is ours.
    engine::MakePrivateFolder(options.dataDir, &error);
    engine::ScreenshotSchedule shots;
    for (const std::string& shot : options.screenshots)
        if (!shots.Parse(shot, &error)) return Fail(2, "--screenshot " + shot + ": " + error);
    const std::string assetsDir =
        options.assetsDir.empty() ? engine::AssetStore::DefaultRoot() : options.assetsDir;
    if (!std::filesystem::is_regular_file(std::filesystem::path(assetsDir) / "manifest.json"))
        return Fail(2, "no asset manifest in '" + assetsDir + "'");
    if (!options.tracePath.empty() && !engine::Trace::Open(options.tracePath, &error))
        return Fail(2, error);
    if (!options.headless) engine::Trace::CountFrom(g_processStart);

    engine::RunSettings settings;
    settings.headless = options.headless;
    settings.seed = options.seed ? *options.seed : options.headless ? 0 : std::random_device{}();
    settings.dataDir = options.dataDir;
    settings.offline = options.offline;
    settings.serviceUrl = options.serviceUrl;
    settings.backendUrl = options.backendUrl;
    settings.scriptPath = options.scriptPath;
    settings.tracePath = options.tracePath;
    engine::RunSettings::Set(settings);

    // SDL reads these when it starts.
    if (options.headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours end the run with a trace
    // Software rendering presents straight to the window (X11 shared memory), not through a
    // second, OpenGL renderer that can itself be software.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SdlSession sdl;
    if (!sdl.Start(&error)) {
        engine::Trace::Close();
        return Fail(1, error);
    }
    InstallStopHandlers();

    // Templates name these components; register them before anything is instantiated.
    StartupScene::PrepareGame();
    engine::AssetStore::Instance().SetRoot(assetsDir);
    Settings::Load(settings.dataDir, assetsDir);

    std::unique_ptr<Display> display;
    engine::EngineOptions engineOptions;
    engineOptions.seed = settings.seed;
    engineOptions.screenWidth = options.windowWidth;
    engineOptions.screenHeight = options.windowHeight;
    std::optional<engine::DesktopWindow> desktop;
    int drawableW = 0, drawableH = 0;
    if (!options.headless) {
        const engine::DesktopWindow::Placement place = engine::DesktopWindow::Restore(
            options.dataDir, options.windowWidth, options.windowHeight, options.windowSizeGiven);
        display = Display::OpenWindow("game", place.width, place.height, &error, place.position);
        if (!display) {
            engine::Trace::Close();
            return Fail(1, error);
        }
        desktop.emplace(display->Window(), display->Renderer(), options.dataDir);
        desktop->SetIcon(assetsDir + "/Textures/app_icon.png");
        if (place.fullscreen) desktop->ToggleFullscreen();
        display->DrawableSize(&drawableW, &drawableH);
        // The picture keeps the shape asked for; the window around it may have any other.
        const engine::PixelRect picture =
            engine::FitPicture(drawableW, drawableH, options.windowWidth, options.windowHeight);
        engineOptions.screenWidth = picture.w;
        engineOptions.screenHeight = picture.h;
    }

    // Declared before the engine so it outlives it: textures are released while it exists.
    std::unique_ptr<engine::Renderer> renderer;
    if (display) {
        renderer = std::make_unique<engine::Renderer>(display->Renderer());
    } else if (!shots.Empty()) {
        // Headless runs draw only when a screenshot asks for it.
        renderer = engine::Renderer::CreateOffscreen(engineOptions.screenWidth,
                                                     engineOptions.screenHeight, &error);
        if (!renderer) {
            engine::Trace::Close();
            return Fail(1, error);
        }
    }

    int status = 0;
    {
        engine::Engine engine(engineOptions);
        replay.Begin(engine);
        engine::Trace::Emit("start", {{"version", GAME_VERSION}, {"seed", settings.seed}});
        // The collision matrix belongs to this engine's world.
        IgnoreBattleLayerCollisions();

        // Input hooks run in adding order: live events first, then the script's, so a script
        // acts on the state the player left.
        std::optional<EventPump> pump;
        engine::DesktopControls controls(engine);
        if (display) {
            pump.emplace(engine, display->Window());
            pump->UsePicture(options.windowWidth, options.windowHeight, drawableW, drawableH);
            engine::DesktopControls::Hooks hooks = DesktopGame::ControlHooks();
            hooks.toggleFullscreen = [&] { desktop->ToggleFullscreen(); };
            controls.SetHooks(std::move(hooks));
            pump->SetControls(&controls);
            if (!replay.Playing()) pump->Attach();  // a replay's input is its tape
        }
        if (script) engine::ScriptInput::Attach(engine, std::move(*script));
        if (options.autoplay.enabled) {
            autoplay::AgentSettings agent = options.autoplay.agent;
            agent.seed = settings.seed;
            autoplay::AttachAgent(engine, agent);
        }
        if (display) {
            engine.AddHook(engine::Engine::Phase::Render, [&](float) {
                desktop->Track(DesktopGame::IsPlayingLevel());
                desktop->BeginPicture(pump->Picture());
                renderer->RenderFrame();
                desktop->FinishPicture(pump->Picture());
                shots.OnFrameRendered(*renderer, engine.GetTime().unscaledTime);
                display->EndFrame();
            });
        } else if (renderer) {
            engine.AddHook(engine::Engine::Phase::Render, [&](float) {
                const double t = engine.GetTime().unscaledTime;
                if (!shots.Due(t)) return;
                renderer->RenderFrame();
                shots.OnFrameRendered(*renderer, t);
            });
        }

        auto framesDone = [&] {
            return options.frames && engine.GetTime().frameCount >= *options.frames;
        };
        try {
            // The game's scene; its root object starts the game as it wakes.
            if (!StartupScene::Build(engine.GetScene()))
                throw std::runtime_error("the game's scene can't be built");
            if (options.headless) {
                while (!g_stopRequested.load() && !engine.QuitRequested() && !framesDone()) {
                    // The simulated clock waits for the workers, so a headless run with a seed
                    // takes the same frames every time however fast files and answers come.
                    engine::AssetStore::Instance().WaitIdle();
                    if (engine::HttpClient::Instance().Pending() > 0)
                        engine::HttpClient::Instance().WaitIdle(engine::HttpClient::kDefaultTimeout);
                    sdk::backend::Backend::WaitAllIdle(engine::HttpClient::kDefaultTimeout);
                    engine.RunSimulatedFrame();
                }
            } else {
                FrameLimiter limiter;
                const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
                Uint64 last = SDL_GetPerformanceCounter();
                while (!g_stopRequested.load() && !engine.QuitRequested() && !framesDone()) {
                    Uint64 now = SDL_GetPerformanceCounter();
                    engine.RunFrame(static_cast<double>(now - last) / frequency);
                    last = now;
                    limiter.Wait();
                }
            }
            engine.GetScene().Broadcast([](engine::Component& c) { c.OnApplicationQuit(); });
        } catch (const std::exception& e) {
            status = Fail(1, std::string("stopped by an error: ") + e.what());
        }
        status = replay.End(engine, status);
        engine::Trace::Emit("end", {{"frames", engine.GetTime().frameCount}});
        engine::Trace::Close();
    }
    engine::AudioSystem::Shutdown();
    return status;
}

}  // namespace app
