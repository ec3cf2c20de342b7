#pragma once
// Headless runs of the real game over one data folder, and what their traces say.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/GameProcess.h"

namespace flowtest {

using Json = nlohmann::json;

// One run's trace, one JSON object a line.
struct Trace {
    std::vector<Json> lines;

    std::vector<Json> Of(const std::string& kind) const {
        std::vector<Json> out;
        for (const Json& line : lines)
            if (line.value("kind", "") == kind) out.push_back(line);
        return out;
    }
    // The first line of `kind` whose fields include every field of `match`.
    std::optional<Json> First(const std::string& kind, const Json& match = Json::object()) const {
        for (const Json& line : Of(kind)) {
            bool all = true;
            for (const auto& [key, value] : match.items())
                all = all && line.value(key, Json()) == value;
            if (all) return line;
        }
        return std::nullopt;
    }
    bool Has(const std::string& kind, const Json& match = Json::object()) const {
        return First(kind, match).has_value();
    }
    // The names of the scene-flow states entered, in order.
    std::vector<std::string> States() const {
        std::vector<std::string> out;
        for (const Json& line : Of("state"))
            if (line.value("owner", "") == "ScenePlayState") out.push_back(line.value("state", ""));
        return out;
    }
    // Screens shown (op "show") in order, optionally only from time `from` on.
    std::vector<std::string> ScreensShown(double from = 0.0) const {
        std::vector<std::string> out;
        for (const Json& line : Of("screen"))
            if (line.value("op", "") == "show" && line.value("t", 0.0) >= from)
                out.push_back(line.value("name", ""));
        return out;
    }
};

struct GameRun {
    gametest::GameResult result;
    Trace trace;
};

// A data folder that successive runs share, as one device's runs do.
class Device {
public:
    const std::filesystem::path& dir() const { return m_tmp.path(); }
    std::filesystem::path dataDir() const { return m_tmp.path() / "data"; }
    std::string File(const std::string& name) const { return (m_tmp.path() / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        return m_tmp.Write(name, text);
    }

    // Runs the game headless for `frames` frames with this folder's data and a fresh trace.
    GameRun Start(int frames, std::vector<std::string> extra = {},
                  const std::map<std::string, std::string>& env = {}) {
        const std::string tracePath = File("trace-" + std::to_string(++m_runs) + ".jsonl");
        std::vector<std::string> args{"--headless", "--frames",   std::to_string(frames), "--trace",
                                      tracePath,    "--data-dir", dataDir().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        GameRun run;
        run.result = gametest::RunGame(args, dir(), env);
        for (const std::string& line : gametest::Lines(gametest::ReadFile(tracePath)))
            if (!line.empty()) run.trace.lines.push_back(Json::parse(line));
        return run;
    }

private:
    gametest::TempDir m_tmp;
    int m_runs = 0;
};

// Every 12.5 s until `seconds`: taps on the lobby's upgrade button and on the continue offer's
// "No thanks", then the finger held on the field for 12 s and swept across it, firing all the
// while. It plays several levels: fails with the continue declined, clears, next levels.
inline Json SweepPlayScript(double seconds) {
    Json script = Json::array();
    auto at = [&](double t, const char* what, double x, double y) {
        script.push_back({{"t", std::round(t * 1000) / 1000},
                          {"do", what},
                          {"x", std::round(x * 1000) / 1000},
                          {"y", y}});
    };
    for (double t = 1.0; t < seconds; t += 12.5) {
        at(t, "down", 0.32, 0.913);
        at(t + 0.05, "up", 0.32, 0.913);
        at(t + 0.1, "down", 0.33, 0.672);
        at(t + 0.15, "up", 0.33, 0.672);
        at(t + 0.2, "down", 0.5, 0.6);
        for (double m = t + 0.3; m < t + 12.0; m += 0.1)
            at(m, "move", 0.5 + 0.4 * std::sin(m * 1.7), 0.6);
        at(t + 12.0, "up", 0.5, 0.6);
    }
    return script;
}

// The playing agent as a player who plays well but buys nothing beyond the tutorial's one
// upgrade: it clears level 1 whatever its length, then the next levels. Runs that must clear a
// level give these options instead of a script.
inline std::vector<std::string> AgentPlayArgs() {
    return {"--autoplay", "standard", "--autoplay-buy", "none"};
}

// Frames enough for a start to reach the lobby with time to spare. The simulated clock does not
// wait for the loader's and the network's worker threads, so how many frames a start takes
// varies widely between runs (from a few hundred to a few thousand on a busy machine); frames
// that wait cost next to nothing.
constexpr int kFramesToLobby = 12000;
// Simulated seconds of such a run.
constexpr double kSecondsToLobby = kFramesToLobby / 60.0;

}  // namespace flowtest
