#pragma once
// The measuring side of an autoplay run: follows the scene flow from frame to frame and writes
// one JSON line per level attempt and per upgrade bought, and a summary when the run ends.
// It reads the game's own counters (bursts, play time) for the record; the agent never sees
// them. It is also the one place that prepares a measured profile (StartPreset).
//
//   {"kind":"attempt","n":1,"level":1,"result":"clear"|"fail","continues":0,"play":31.2,
//    "start":12.0,"coins":14,"bursts":23,"gold":20,"upgrades":[1,1,1,1],
//    "startUpgrades":[1,1,1,1]}
//   {"kind":"purchase","t":40.1,"level":2,"upgrade":0,"to":2,"price":1,"gold":13}
//   {"kind":"summary","t":600.0,"attempts":12,"clears":10,"wall":1.9,
//    "physics":0.4,"logic":0.8,"agent":0.2}   (wall seconds by part of the frames)
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

#include "autoplay/Agent.h"
#include "autoplay/Observation.h"
#include "engine/Engine.h"

namespace autoplay {

class Recorder {
public:
    explicit Recorder(const std::string& path);

    void ApplyPreset(const StartPreset& preset);
    void Update(const Observation& o);
    // Writes the summary; `profile` holds the wall seconds the frames spent by part.
    void End(double time, const engine::FrameProfile& profile);
    int AttemptsEnded() const { return m_attempts; }

private:
    void Write(const std::string& line);
    void EndAttempt(const Observation& o, bool cleared);

    std::ofstream m_out;
    std::chrono::steady_clock::time_point m_wallStart = std::chrono::steady_clock::now();
    std::string m_flow;
    bool m_inAttempt = false;
    bool m_pendingClear = false;
    int m_attempts = 0;
    int m_clears = 0;
    int m_level = 0;
    int m_continues = 0;
    double m_start = 0;
    double m_play = 0;
    double m_lastTime = 0;
    std::int64_t m_lastGold = -1;
    std::int64_t m_earned = 0;
    int m_burstsAtStart = 0;
    int m_upgradeLevels[4] = {0, 0, 0, 0};
    int m_startUpgrades[4] = {0, 0, 0, 0};  // when the attempt began
};

}  // namespace autoplay
