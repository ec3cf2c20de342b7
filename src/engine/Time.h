#pragma once
// Frame and physics time of the running engine. Inside FixedUpdate, deltaTime() and time()
// answer the step length and the fixed time, as component engines do.
#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0.0;       // scaled, start of the current frame
    double fixedTime = 0.0;  // scaled, advanced in whole fixed steps
    double unscaledTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;  // bounds the catch-up of fixed steps per frame
    std::uint64_t frameCount = 0;
    bool inFixedTimeStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale);
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static double time();
    static double fixedTime();
    static double unscaledTime();
    static std::uint64_t frameCount();
    static bool inFixedTimeStep();
};

}  // namespace engine
