#include "app/App.h"

#include <SDL.h>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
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
#include "app/Display.h"
#include "app/EventPump.h"
#include "app/replay/ReplayRun.h"
#include "autoplay/Agent.h"
#include "battle/BattleLayers.h"
#include "data/Settings.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PrivateFolder.h"
#include "engine/RunSettings.h"
#include "engine/ScriptInput.h"
#include "engine/Trace.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/AudioSystem.h"
#include "engine/desktop/DesktopControls.h"
#include "engine/desktop/DesktopWindow.h"
#include "engine/desktop/PictureFit.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenshotSchedule.h"
#include "flow/DesktopGame.h"
#include "flow/StartupScene.h"
#include "sdk/backend/Backend.h"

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

// What a run reads before it starts, checked before anything is written.
struct RunInputs {
    std::optional<engine::ScriptInput> script;
    engine::ScreenshotSchedule shots;
    std::string assetsDir;
};

// The folder a file goes into exists (none named: the working folder).
bool FolderExists(const std::string& file, std::string* folder) {
    *folder = std::filesystem::path(file).parent_path().string();
    std::error_code ec;
    return folder->empty() || std::filesystem::is_directory(*folder, ec);
}

// Each screenshot must be able to happen: its folder exists, and with --frames its time comes
// no later than the last frame's.
bool ReadScreenshots(const AppOptions& options, engine::ScreenshotSchedule& shots,
                     std::string* error) {
    for (const std::string& option : options.screenshots) {
        engine::ScreenshotSchedule one;
        if (!one.Parse(option, error)) return false;
        const engine::ScreenshotSchedule::Shot& shot = one.Shots().front();
        const std::string named = "--screenshot '" + option + "': ";
        if (std::string folder; !FolderExists(shot.path, &folder)) {
            *error = named + "no folder '" + folder + "'";
            return false;
        }
        if (options.frames) {
            const double end =
                static_cast<double>(*options.frames) * engine::Engine::kSimulatedFrame;
            if (shot.time > end + engine::ScreenshotSchedule::kTimeTolerance) {
                *error = named +
                         fmt::format("the run ends at {:g} s (--frames {})", end, *options.frames);
                return false;
            }
        }
        shots.Add(shot.time, shot.path);
    }
    return true;
}

// Everything the run is given to read, and the places it is told to write to.
bool ReadInputs(const AppOptions& options, RunInputs& inputs, std::string* error) {
    if (!options.scriptPath.empty()) {
        inputs.script = engine::ScriptInput::Load(options.scriptPath, error);
        if (!inputs.script) return false;
    }
    if (!ReadScreenshots(options, inputs.shots, error)) return false;
    inputs.assetsDir =
        options.assetsDir.empty() ? engine::AssetStore::DefaultRoot() : options.assetsDir;
    if (!std::filesystem::is_regular_file(std::filesystem::path(inputs.assetsDir) /
                                          "manifest.json")) {
        *error = "no asset manifest in '" + inputs.assetsDir + "'";
        return false;
    }
    if (std::string folder;
        !options.tracePath.empty() && !FolderExists(options.tracePath, &folder)) {
        *error = "cannot write trace file '" + options.tracePath + "': no folder '" + folder + "'";
        return false;
    }
    return true;
}

// Creates and locks the data folder; the exit status when the run can't have it.
std::optional<int> TakeDataFolder(const AppOptions& options, DataFolderLock& lock) {
    // The player's data, and everything else the game writes, is the player's alone.
    engine::UsePrivateFileMode();
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options.dataDir))
        return Fail(2, "cannot create data folder '" + options.dataDir +
                           "': " + (ec ? ec.message() : "not a folder"));
    // Before anything is written or shown: a second game on the folder leaves it as it is.
    std::string error;
    switch (lock.Acquire(options.dataDir, &error)) {
        case DataFolderLock::Result::Locked:
            break;
        case DataFolderLock::Result::InUse:
            return Fail(
                1, "the data folder '" + options.dataDir + "' is in use by another running game");
        case DataFolderLock::Result::Failed:
            return Fail(2, "cannot lock the data folder: " + error);
    }
    // What an earlier version left readable to others is tightened once the folder is ours.
    engine::MakePrivateFolder(options.dataDir, &error);
    return std::nullopt;
}

// Closes the trace however the run ends.
struct TraceCloser {
    TraceCloser() = default;
    TraceCloser(const TraceCloser&) = delete;
    TraceCloser& operator=(const TraceCloser&) = delete;
    ~TraceCloser() { engine::Trace::Close(); }
};

engine::RunSettings PublishSettings(const AppOptions& options) {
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
    return settings;
}

bool StartSdl(const AppOptions& options, SdlSession& sdl, std::string* error) {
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
    if (!sdl.Start(error)) return false;
    InstallStopHandlers();
    return true;
}

// The window (none in headless runs) and what draws: declared in the order they must go away
// in reverse (textures are released while the renderer's display exists).
struct Screen {
    std::unique_ptr<Display> display;
    std::optional<engine::DesktopWindow> desktop;
    std::unique_ptr<engine::Renderer> renderer;
    int drawableW = 0;
    int drawableH = 0;
};

bool OpenScreen(const AppOptions& options, const RunInputs& inputs,
                engine::EngineOptions& engineOptions, Screen& screen, std::string* error) {
    engineOptions.screenWidth = options.windowWidth;
    engineOptions.screenHeight = options.windowHeight;
    if (!options.headless) {
        const engine::DesktopWindow::Placement place = engine::DesktopWindow::Restore(
            options.dataDir, options.windowWidth, options.windowHeight, options.windowSizeGiven);
        screen.display =
            Display::OpenWindow("game", place.width, place.height, error, place.position);
        if (!screen.display) return false;
        screen.desktop.emplace(screen.display->Window(), screen.display->Renderer(),
                               options.dataDir);
        screen.desktop->SetIcon(inputs.assetsDir + "/Textures/app_icon.png");
        if (place.fullscreen) screen.desktop->ToggleFullscreen();
        screen.display->DrawableSize(&screen.drawableW, &screen.drawableH);
        // The picture keeps the shape asked for; the window around it may have any other.
        const engine::PixelRect picture = engine::FitPicture(
            screen.drawableW, screen.drawableH, options.windowWidth, options.windowHeight);
        engineOptions.screenWidth = picture.w;
        engineOptions.screenHeight = picture.h;
        screen.renderer = std::make_unique<engine::Renderer>(screen.display->Renderer());
    } else if (!inputs.shots.Empty()) {
        // Headless runs draw only when a screenshot asks for it.
        screen.renderer = engine::Renderer::CreateOffscreen(engineOptions.screenWidth,
                                                            engineOptions.screenHeight, error);
        if (!screen.renderer) return false;
    }
    return true;
}

// Input hooks run in adding order: live events first, then the script's, so a script acts on
// the state the player left.
void AttachInput(engine::Engine& engine, const AppOptions& options, RunInputs& inputs,
                 Screen& screen, std::optional<EventPump>& pump, engine::DesktopControls& controls,
                 bool replaying, std::uint64_t seed) {
    if (screen.display) {
        pump.emplace(engine, screen.display->Window());
        pump->UsePicture(options.windowWidth, options.windowHeight, screen.drawableW,
                         screen.drawableH);
        engine::DesktopControls::Hooks hooks = DesktopGame::ControlHooks();
        hooks.toggleFullscreen = [&screen] { screen.desktop->ToggleFullscreen(); };
        controls.SetHooks(std::move(hooks));
        pump->SetControls(&controls);
        if (!replaying) pump->Attach();  // a replay's input is its tape
    }
    if (inputs.script) engine::ScriptInput::Attach(engine, std::move(*inputs.script));
    if (options.autoplay.enabled) {
        autoplay::AgentSettings agent = options.autoplay.agent;
        agent.seed = seed;
        autoplay::AttachAgent(engine, agent);
    }
}

void AttachDrawing(engine::Engine& engine, Screen& screen, engine::ScreenshotSchedule& shots,
                   std::optional<EventPump>& pump) {
    if (screen.display) {
        engine.AddHook(engine::Engine::Phase::Render, [&](float) {
            screen.desktop->Track(DesktopGame::IsPlayingLevel());
            screen.desktop->BeginPicture(pump->Picture());
            screen.renderer->RenderFrame();
            screen.desktop->FinishPicture(pump->Picture());
            shots.OnFrameRendered(*screen.renderer, engine.GetTime().unscaledTime);
            screen.display->EndFrame();
        });
    } else if (screen.renderer) {
        engine.AddHook(engine::Engine::Phase::Render, [&](float) {
            const double t = engine.GetTime().unscaledTime;
            if (!shots.Due(t)) return;
            screen.renderer->RenderFrame();
            shots.OnFrameRendered(*screen.renderer, t);
        });
    }
}

// The frame loop, until a stop signal, the game's quit, or --frames.
void RunFrames(engine::Engine& engine, const AppOptions& options) {
    auto go = [&] {
        return !g_stopRequested.load() && !engine.QuitRequested() &&
               !(options.frames && engine.GetTime().frameCount >= *options.frames);
    };
    if (options.headless) {
        while (go()) {
            // The simulated clock waits for the workers, so a headless run with a seed takes
            // the same frames every time however fast files and answers come.
            engine::AssetStore::Instance().WaitIdle();
            if (engine::HttpClient::Instance().Pending() > 0)
                engine::HttpClient::Instance().WaitIdle(engine::HttpClient::kDefaultTimeout);
            sdk::backend::Backend::WaitAllIdle(engine::HttpClient::kDefaultTimeout);
            engine.RunSimulatedFrame();
        }
        return;
    }
    FrameLimiter limiter;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (go()) {
        Uint64 now = SDL_GetPerformanceCounter();
        engine.RunFrame(static_cast<double>(now - last) / frequency);
        last = now;
        limiter.Wait();
    }
}

// One engine from its first frame to its last; the exit status.
int RunGame(const AppOptions& options, const engine::RunSettings& settings,
            const engine::EngineOptions& engineOptions, RunInputs& inputs, Screen& screen,
            ReplayRun& replay) {
    engine::Engine engine(engineOptions);
    replay.Begin(engine);
    engine::Trace::Emit("start", {{"version", GAME_VERSION}, {"seed", settings.seed}});
    // The collision matrix belongs to this engine's world.
    IgnoreBattleLayerCollisions();

    std::optional<EventPump> pump;
    engine::DesktopControls controls(engine);
    AttachInput(engine, options, inputs, screen, pump, controls, replay.Playing(), settings.seed);
    AttachDrawing(engine, screen, inputs.shots, pump);
    int status = 0;
    try {
        // The game's scene; its root object starts the game as it wakes.
        if (!StartupScene::Build(engine.GetScene()))
            throw std::runtime_error("the game's scene can't be built");
        RunFrames(engine, options);
        engine.GetScene().Broadcast([](engine::Component& c) { c.OnApplicationQuit(); });
    } catch (const std::exception& e) {
        status = Fail(1, std::string("stopped by an error: ") + e.what());
    }
    status = replay.End(engine, status);
    engine::Trace::Emit("end", {{"frames", engine.GetTime().frameCount}});
    engine::Trace::Close();
    return status;
}

}  // namespace

int RunApp(const AppOptions& given) {
    ReplayRun replay;  // records this run, or plays a recorded one with its options
    if (auto stop = replay.Prepare(given)) return *stop;
    const AppOptions& options = replay.Options();
    if (options.log) engine::Log::SetEnabled(true);

    // Bad input is refused before anything is written.
    std::string error;
    RunInputs inputs;
    if (!ReadInputs(options, inputs, &error)) return Fail(2, error);
    DataFolderLock dataLock;
    if (auto stop = TakeDataFolder(options, dataLock)) return *stop;
    replay.ArmCrashReport();
    if (!options.tracePath.empty() && !engine::Trace::Open(options.tracePath, &error))
        return Fail(2, error);
    TraceCloser traceCloser;
    if (!options.headless) engine::Trace::CountFrom(g_processStart);
    const engine::RunSettings settings = PublishSettings(options);

    SdlSession sdl;
    if (!StartSdl(options, sdl, &error)) return Fail(1, error);
    // Templates name these components; register them before anything is instantiated.
    StartupScene::PrepareGame();
    engine::AssetStore::Instance().SetRoot(inputs.assetsDir);
    Settings::Load(settings.dataDir, inputs.assetsDir);

    engine::EngineOptions engineOptions;
    engineOptions.seed = settings.seed;
    Screen screen;  // outlives the engine
    if (!OpenScreen(options, inputs, engineOptions, screen, &error)) return Fail(1, error);
    const int status = RunGame(options, settings, engineOptions, inputs, screen, replay);
    engine::AudioSystem::Shutdown();
    return status;
}

}  // namespace app
