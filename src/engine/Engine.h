#pragma once
// The running engine: scene, physics, input, time, main-thread queue, and the frame loop.
//
// Every frame, in this order:
//   1. input is polled (the back key and pointer state for the frame are fixed), then the
//      main-thread queue is drained, then Events hooks run (interface pointer handling);
//   2. zero or more fixed steps (accumulator, catch-up bounded by maximumDeltaTime): each runs
//      every FixedUpdate, then the physics step, then the contact callbacks of that step;
//   3. every Update(deltaTime);
//   4. routines waiting for this frame resume; Late hooks (tweens, animation) advance;
//   5. deferred destruction; Render hooks.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/Input.h"
#include "engine/MainThreadQueue.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {

class Physics2D;

// Wall seconds a run spends in each part of its frames, summed while a profile is set.
struct FrameProfile {
    double input = 0;    // input hooks (players, scripts, agents)
    double physics = 0;  // the physics steps themselves
    double logic = 0;    // fixed updates, contacts, updates, routines, tweens and clips
};

struct EngineOptions {
    std::uint64_t seed = 0;
    int screenWidth = 1080;
    int screenHeight = 1920;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this run; one exists at a time.
    static Engine& Current();
    static Engine* TryCurrent();

    Scene& GetScene() { return *m_scene; }
    Physics2D& GetPhysics() { return *m_physics; }
    InputState& GetInput() { return m_input; }
    MainThreadQueue& GetMainThreadQueue() { return m_queue; }
    TimeState& GetTime() { return m_time; }
    const TimeState& GetTime() const { return m_time; }
    // The one random generator of the game, seeded by --seed so runs repeat.
    std::mt19937& Rng() { return m_rng; }
    std::uint64_t Seed() const { return m_options.seed; }

    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }
    void SetScreenSize(int width, int height);
    Rect SafeArea() const { return m_safeArea; }
    void SetSafeArea(Rect area) { m_safeArea = area; }

    // One frame after rawDeltaSeconds of real (or simulated) time.
    void RunFrame(double rawDeltaSeconds);
    // One frame of the simulated clock: exactly 1/60 s, no sleeping.
    void RunSimulatedFrame() { RunFrame(kSimulatedFrame); }
    void RunFrames(int count) {
        for (int i = 0; i < count && !m_quit; ++i) RunSimulatedFrame();
    }
    // 1/60 s as the float the game writes into the physics step (1f/60f), so at time scale 1
    // every simulated frame runs exactly one fixed step instead of drifting by rounding.
    static constexpr double kSimulatedFrame = static_cast<double>(1.0f / 60.0f);

    enum class Phase { Input, Events, Late, Render };
    // Hooks of the layers above the core (event pump, tweens, renderer), in adding order.
    int AddHook(Phase phase, std::function<void(float deltaTime)> hook);
    // Safe from inside a hook: the entry stops running at once and is dropped after the pass.
    void RemoveHook(int id);
    // Runs first thing in ~Engine, before the scene is torn down, in adding order; services
    // with worker threads join them here so nothing posts into a queue that is going away.
    void AddShutdownHook(std::function<void()> hook);

    // Called around every fixed step: true before its FixedUpdates, false after its contact
    // callbacks. For measurements; empty by default.
    std::function<void(bool begin)> fixedStepProbe;

    // Starts (or with null stops) adding the frames' times to `profile`, which must outlive
    // the engine or the next call.
    void SetProfile(FrameProfile* profile) { m_profile = profile; }

    // App lifecycle: broadcast OnApplicationPause to every live component.
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return m_paused; }
    void RequestQuit() { m_quit = true; }
    bool QuitRequested() const { return m_quit; }

private:
    struct HookEntry {
        int id;
        Phase phase;
        std::function<void(float)> fn;
        bool removed = false;
    };
    void RunHooks(Phase phase, float dt);

    EngineOptions m_options;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<Physics2D> m_physics;
    InputState m_input;
    MainThreadQueue m_queue;
    TimeState m_time;
    std::mt19937 m_rng;
    int m_screenWidth;
    int m_screenHeight;
    Rect m_safeArea;
    std::vector<HookEntry> m_hooks;
    std::vector<std::function<void()>> m_shutdownHooks;
    int m_nextHook = 1;
    int m_hookDepth = 0;
    bool m_paused = false;
    bool m_quit = false;
    FrameProfile* m_profile = nullptr;
};

}  // namespace engine
