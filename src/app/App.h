#pragma once
// One run of the game: SDL, the engine, the window (or none), the frame loop, the trace.
#include "app/AppOptions.h"

namespace app {

// Runs until the window closes, --frames are done, the game quits, or SIGINT/SIGTERM arrives;
// returns the exit status (0 for every clean end, 2 for bad input, 1 when SDL can't start).
int RunApp(const AppOptions& options);

}  // namespace app
