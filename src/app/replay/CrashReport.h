#pragma once
// Crash reports. On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or an uncaught
// exception the game writes into "crash/" of the data folder:
//   crash-<unix seconds>-<pid>.txt     the game version, the cause, the last trace lines and
//                                      a symbolised backtrace;
//   crash-<unix seconds>-<pid>.replay  the run so far as a replay (plain JSON lines).
// Everything but the backtrace is written with write(2) from buffers made before the crash, so
// nothing allocates in the signal handler until the report's last section; the backtrace
// (backward-cpp over libdw) comes last because reading debug information allocates.
// The next start prints one line naming the report.
#include <string>

namespace app {

class CrashReport {
public:
    // Installs the handlers for a run whose data folder is `dataDir`; keeps the last trace lines.
    static void Install(const std::string& dataDir);
    // The line about a report the last run left ("" when none); the notice is given once.
    static std::string TakeNotice(const std::string& dataDir);
};

}  // namespace app
