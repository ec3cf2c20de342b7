#pragma once
// Runs the built game binary as a child process inside a temporary folder.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace gametest {

using test_support::TempDir;

struct GameResult {
    bool exited = false;  // false: ended by a signal
    int status = -1;      // exit status, or the signal number
    std::string out;
    std::string err;
};

// Starts the game in `workDir` with stdout and stderr captured to files there; `env` entries
// are set in the child (an empty value unsets).
pid_t StartGame(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                const std::map<std::string, std::string>& env = {});
// The same for another program of the build.
pid_t StartProgram(const std::string& binary, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir,
                   const std::map<std::string, std::string>& env = {});
// Waits for a started game and collects its result.
GameResult WaitGame(pid_t pid, const std::filesystem::path& workDir);
inline GameResult RunProgram(const std::string& binary, const std::vector<std::string>& args,
                             const std::filesystem::path& workDir) {
    return WaitGame(StartProgram(binary, args, workDir), workDir);
}
inline GameResult RunGame(const std::vector<std::string>& args,
                          const std::filesystem::path& workDir,
                          const std::map<std::string, std::string>& env = {}) {
    return WaitGame(StartGame(args, workDir, env), workDir);
}

std::string ReadFile(const std::filesystem::path& path);
std::vector<std::string> Lines(const std::string& text);

}  // namespace gametest
