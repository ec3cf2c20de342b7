#pragma once
// The built game as a child process of a test, and the trace it writes.
#include <fcntl.h>
#include <spawn.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace servicestest {

// Starts the game with the arguments (after the program) and the extra environment entries;
// its output is dropped. The pid, or -1.
inline pid_t SpawnGame(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> args{GAME_BINARY};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> env;
    for (std::string& e : envText) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The trace's lines so far (a line still being written is left out).
inline std::vector<nlohmann::json> TraceLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) lines.push_back(std::move(j));
    }
    return lines;
}

// A tap of the script: down and up in the same frame, at screen fractions.
inline void Tap(nlohmann::json& script, double t, double x, double y) {
    script.push_back({{"t", t}, {"do", "down"}, {"x", x}, {"y", y}});
    script.push_back({{"t", t}, {"do", "up"}, {"x", x}, {"y", y}});
}

// The playing agent's arguments for `attempts` level attempts; its report goes to `report`.
inline std::vector<std::string> Autoplay(int attempts, const std::string& report) {
    return {"--autoplay",
            "--autoplay-attempts",
            std::to_string(attempts),
            "--autoplay-report",
            report,
            "--frames",
            "30000"};
}

// The agent's report: its level attempts and its summary line.
struct Played {
    std::vector<nlohmann::json> attempts;
    nlohmann::json summary;
};
inline Played ReadReport(const std::string& path) {
    Played played;
    for (const nlohmann::json& line : TraceLines(path)) {
        if (line.value("kind", "") == "attempt") played.attempts.push_back(line);
        if (line.value("kind", "") == "summary") played.summary = line;
    }
    return played;
}

}  // namespace servicestest
