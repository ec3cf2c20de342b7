#pragma once
// The screenshots a run was asked for ("--screenshot T:FILE.png", repeatable): each is taken
// on the first rendered frame whose unscaled time is at least T simulated seconds.
//
// The app, per frame, after Renderer::RenderFrame() and before presenting:
//     schedule.OnFrameRendered(renderer, engine.GetTime().unscaledTime);
// A headless run may render only the frames where Due() is true.
#include <string>
#include <vector>

namespace engine {

class Renderer;

class ScreenshotSchedule {
public:
    struct Shot {
        double time = 0.0;
        std::string path;
        bool taken = false;
        bool failed = false;
    };

    // A frame this close before a shot's time takes it: the simulated clock sums its frame
    // lengths, so the N-th frame's time can fall a rounding error short of N frame lengths.
    static constexpr double kTimeTolerance = 1e-6;

    // Adds one "T:FILE.png" (T a number ≥ 0, FILE ending in .png); false and a reason if the
    // text doesn't read so.
    bool Parse(const std::string& option, std::string* error);
    void Add(double time, std::string path);

    // Some shot waits for a frame at this time.
    bool Due(double unscaledTime) const;
    // Takes every shot due at this time; answers how many were written. Failures are logged
    // ("[Screenshot] …") and marked, and do not stop the run.
    int OnFrameRendered(Renderer& renderer, double unscaledTime);
    // Every shot taken (or failed).
    bool Done() const;
    bool Empty() const { return m_shots.empty(); }
    const std::vector<Shot>& Shots() const { return m_shots; }

private:
    std::vector<Shot> m_shots;
};

}  // namespace engine
