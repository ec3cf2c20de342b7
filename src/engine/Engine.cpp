/*
 * Advances the program one frame at a time and owns the scene, the physics and the clock. RunFrame
 * takes a raw delta through input, queued completions, fixed physics steps, updates, routines,
 * deferred destruction and drawing, with hooks called by phase along the way. One engine exists at
 * a time, reached through g_current, and the Time functions read and write its time state. During
 * a fixed step some of them answer with the step's values instead of the frame's.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/replay/Tape.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
}

namespace detail {
std::uint64_t RoutineFrame() {
    return g_current ? g_current->GetTime().frameCount : 0;
}
double RoutineTime() {
    return g_current ? g_current->GetTime().time : 0.0;
}
void RoutineFailed(const std::string& name, const std::string& what) {
    Log::Error("[Routine] " + (name.empty() ? std::string("routine") : name) +
               " ended by an exception: " + what);
}
}  // namespace detail

Engine::Engine(EngineOptions options)
    : m_options(options),
      m_rng(static_cast<std::mt19937::result_type>(options.seed)),
      m_screenWidth(options.screenWidth),
      m_screenHeight(options.screenHeight),
      m_safeArea{0, 0, static_cast<float>(options.screenWidth),
                 static_cast<float>(options.screenHeight)} {
    if (g_current) throw std::logic_error("[Engine] only one engine may run at a time");
    // Set before the scene and physics are built, so code run by their constructors can already
    // find the engine.
    g_current = this;
    m_scene = std::make_unique<Scene>();
    m_physics = std::make_unique<Physics2D>(*this);
}

Engine::~Engine() {
    // Moved out first, so a hook that adds another shutdown hook does not change the list being
    // walked.
    auto shutdown = std::move(m_shutdownHooks);
    for (auto& hook : shutdown) hook();
    // The scene is cleared while the physics still exists, so components torn down here can remove
    // their fixtures from a living world.
    m_scene->Clear();
    m_physics.reset();
    m_scene.reset();
    g_current = nullptr;
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    if (!g_current) throw std::logic_error("[Engine] no engine is running");
    return *g_current;
}

Engine* Engine::TryCurrent() {
    return g_current;
}

void Engine::SetScreenSize(int width, int height) {
    // A safe area that covered the whole old screen grows or shrinks with it; a custom one is kept
    // as it is.
    bool fullSafe = m_safeArea == Rect{0, 0, static_cast<float>(m_screenWidth),
                                       static_cast<float>(m_screenHeight)};
    m_screenWidth = width;
    m_screenHeight = height;
    replay::Tape::NoteInput(replay::Tape::InputKind::Size,
                            {static_cast<float>(width), static_cast<float>(height)});
    if (fullSafe) m_safeArea = Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
}

int Engine::AddHook(Phase phase, std::function<void(float)> hook) {
    int id = m_nextHook++;
    m_hooks.push_back(HookEntry{id, phase, std::move(hook)});
    return id;
}

void Engine::RemoveHook(int id) {
    // Only marked here, because erasing while RunHooks walks the list would shift its indices. The
    // outermost RunHooks erases marked entries when it ends.
    for (auto& h : m_hooks)
        if (h.id == id) h.removed = true;
    if (m_hookDepth == 0) std::erase_if(m_hooks, [](const HookEntry& h) { return h.removed; });
}

void Engine::AddShutdownHook(std::function<void()> hook) {
    m_shutdownHooks.push_back(std::move(hook));
}

void Engine::RunHooks(Phase phase, float dt) {
    // Index loop: a hook may add hooks (they run from the next frame on) or remove any hook.
    ++m_hookDepth;
    const std::size_t count = m_hooks.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_hooks[i].phase != phase || m_hooks[i].removed) continue;
        auto fn = m_hooks[i].fn;  // the vector may grow while it runs
        fn(dt);
    }
    if (--m_hookDepth == 0) std::erase_if(m_hooks, [](const HookEntry& h) { return h.removed; });
}

void Engine::SetApplicationPaused(bool paused) {
    if (m_paused == paused) return;
    m_paused = paused;
    replay::Tape::NoteInput(paused ? replay::Tape::InputKind::Pause
                                   : replay::Tape::InputKind::Resume);
    replay::Tape::Reaction reaction;
    m_scene->Broadcast([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::RunFrame(double rawDelta) {
    TimeState& t = m_time;
    ++t.frameCount;
    rawDelta = replay::Tape::FrameDelta(t.frameCount, rawDelta);
    // Without a profile the clock is never read.
    using Clock = std::chrono::steady_clock;
    Clock::time_point mark;
    // Adds the time since the last mark to one part of the profile and moves the mark. With
    // nullptr it only moves the mark, so the span before it is not counted.
    auto lap = [&](double FrameProfile::*part) {
        if (!m_profile) return;
        const Clock::time_point now = Clock::now();
        if (part) m_profile->*part += std::chrono::duration<double>(now - mark).count();
        mark = now;
    };
    lap(nullptr);

    // 1. Input and completions from worker threads.
    m_input.BeginFrame();
    replay::Tape::ApplyInputs();
    RunHooks(Phase::Input, 0.0f);
    lap(&FrameProfile::input);
    m_queue.Drain();
    RunHooks(Phase::Events, 0.0f);

    if (rawDelta < 0) rawDelta = 0;
    // With a maximum of 0.1, a raw delta of 0.5 at time scale 0.5 gives a deltaTime of 0.05, while
    // the unscaled values take the full 0.5.
    double clamped = std::min(rawDelta, static_cast<double>(t.maximumDeltaTime));
    double scaled = clamped * static_cast<double>(t.timeScale);
    t.unscaledDeltaTime = static_cast<float>(rawDelta);
    t.unscaledTime += rawDelta;
    t.deltaTime = static_cast<float>(scaled);
    t.time += scaled;

    // 2. Fixed steps: as many whole steps as the scaled time allows (none at scale 0).
    Scene& scene = *m_scene;
    lap(nullptr);
    scene.RunPendingStarts();
    const double step = static_cast<double>(t.fixedDeltaTime);
    if (step > 0) {
        // The small tolerance keeps a step from slipping to the next frame through rounding in the
        // sums. With a step of 0.02, fixedTime 1.00 and time 1.05, two steps run and the remaining
        // 0.01 carries over.
        while (t.fixedTime + step <= t.time + 1e-9) {
            t.fixedTime += step;
            t.inFixedTimeStep = true;
            if (fixedStepProbe) fixedStepProbe(true);
            // Runs before the physics step, so forces and velocities set in FixedUpdate act in
            // this same step.
            scene.RunFixedUpdate(t.fixedDeltaTime);
            lap(&FrameProfile::logic);
            m_physics->Step(t.fixedDeltaTime);
            lap(&FrameProfile::physics);
            m_physics->DeliverContacts();
            if (fixedStepProbe) fixedStepProbe(false);
            t.inFixedTimeStep = false;
            // Components that became active during this step get Start before the next step's
            // FixedUpdate.
            scene.RunPendingStarts();
        }
    }
    t.inFixedTimeStep = false;

    // 3. Updates.
    scene.RunPendingStarts();
    scene.RunUpdate(t.deltaTime);

    // 4. Routines, then tweens and clips.
    scene.RunRoutines(t.frameCount, t.time);
    RunHooks(Phase::Late, t.deltaTime);
    lap(&FrameProfile::logic);

    // 5. Deferred destruction, then drawing.
    scene.FlushDestroyed();
    RunHooks(Phase::Render, t.deltaTime);
}

// --- Time: static access to the running engine ---
namespace {
// Throws when no engine is running, so the Time functions built on it need one; unscaledTime and
// frameCount return 0 instead.
TimeState& T() {
    return Engine::Current().GetTime();
}
}  // namespace

float Time::deltaTime() {
    return T().inFixedTimeStep ? T().fixedDeltaTime : T().deltaTime;
}
float Time::unscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return T().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    // A step of 0 would never advance fixedTime, so values that are not positive are ignored and
    // the old step stays.
    if (seconds > 0) T().fixedDeltaTime = seconds;
}
float Time::timeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale becomes 0, which halts scaled time instead of running it backwards.
    T().timeScale = scale < 0 ? 0.0f : scale;
}
float Time::maximumDeltaTime() {
    return T().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0) T().maximumDeltaTime = seconds;
}
double Time::time() {
    // When one frame runs several fixed steps, each sees its own time, one step length after the
    // last.
    return T().inFixedTimeStep ? T().fixedTime : T().time;
}
double Time::fixedTime() {
    return T().fixedTime;
}
double Time::unscaledTime() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetTime().unscaledTime : 0.0;
}
std::uint64_t Time::frameCount() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetTime().frameCount : 0;
}
bool Time::inFixedTimeStep() {
    return T().inFixedTimeStep;
}

}  // namespace engine
