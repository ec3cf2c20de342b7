#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/AutoplayOptions.h"

namespace app {

struct AppOptions {
    // Portrait by default; in headless runs this is the screen size the engine reports.
    int windowWidth = 540;
    int windowHeight = 960;
    bool windowSizeGiven = false;  // --window-size was given: it wins over the saved size
    bool headless = false;
    std::optional<std::uint64_t> frames;  // run this many frames, then quit
    std::optional<std::uint64_t> seed;    // none: 0 in headless runs (they repeat), else random
    std::string dataDir;                  // resolved: --data-dir or the XDG default
    bool offline = false;
    std::string serviceUrl;
    std::string backendUrl;
    std::string scriptPath;
    std::string tracePath;
    bool log = false;
    std::vector<std::string> screenshots;  // "T:FILE.png", repeatable; checked by the app
    std::string assetsDir;                 // empty: the repository's assets/
    std::string recordPath;                // --record: the run as a replay, written at the end
    std::string replayPath;                // --replay: plays a recorded run back
    AutoplayOptions autoplay;
};

// Parses argv into options. Returns the exit status when the program should stop at once:
// 0 after --help or --version (printed on stdout), 2 after a usage error (one line on stderr).
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& options);

// `$XDG_DATA_HOME/game/`, else `~/.local/share/game/`; empty when no home is known.
std::string DefaultDataDir();

}  // namespace app
