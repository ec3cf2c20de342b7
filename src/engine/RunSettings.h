#pragma once
// The settings this run was started with (command line), readable by every layer. The app sets
// them once before the engine starts; nothing changes them afterwards.
#include <cstdint>
#include <string>

namespace engine {

struct RunSettings {
    bool headless = false;   // no window, simulated clock
    std::uint64_t seed = 0;  // the one random generator of the game
    std::string dataDir;     // the user's data folder (preference store, saves); exists
    bool offline = false;    // network reachability reported as "not reachable"
    std::string serviceUrl;  // the game-service; empty: requests fail, callers fall back
    std::string backendUrl;  // the game-backend; empty: the backend runs embedded
    std::string scriptPath;  // timed input, empty when none
    std::string tracePath;   // JSON lines of what happened, empty when none

    static const RunSettings& Current();
    static void Set(RunSettings settings);
};

}  // namespace engine
