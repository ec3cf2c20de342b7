#pragma once
// Timed pointer and key input read from a JSON file (--script) and fed to the engine's input as
// if a player produced it. Made for headless runs and scenario tests; works in window runs too.
//
// The file is a JSON list of {"t": seconds, "do": "down"|"move"|"up"|"back"|"pause"|"resume",
// "x": 0..1, "y": 0..1}. Positions are screen fractions from the top left, required for down,
// move and up, and turned into pixels (origin bottom left) with the screen size current when the
// entry is applied. Entries are applied in time order (equal times in file order) in the first
// frame whose start time has reached their "t", the start time being the unscaled seconds run
// before that frame: with the simulated clock "t": 0 acts in frame 1 and "t": 1 in frame 61.
// pause and resume call Engine::SetApplicationPaused.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

struct ScriptStep {
    enum class Action { Down, Move, Up, Back, Pause, Resume };
    double t = 0.0;
    Action action = Action::Down;
    float x = 0.0f;  // fraction of the screen width from the left
    float y = 0.0f;  // fraction of the screen height from the top
};

class ScriptInput {
public:
    // nullopt and a one-line reason naming `source` and the entry when the text is not a valid
    // script.
    static std::optional<ScriptInput> Parse(std::string_view text, const std::string& source,
                                            std::string* error);
    // Reads and parses a file; nullopt and a one-line reason when it can't be read or is invalid.
    static std::optional<ScriptInput> Load(const std::string& path, std::string* error);

    explicit ScriptInput(std::vector<ScriptStep> steps);

    // Applies every step that is due at the engine's unscaled time. Meant for the start of a
    // frame (an Input hook), before the frame's time advance.
    void ApplyDue(Engine& engine);
    // Hands the script to an Input hook of the engine, which applies it every frame; returns the
    // hook's id.
    static int Attach(Engine& engine, ScriptInput script);

    const std::vector<ScriptStep>& Steps() const { return m_steps; }
    bool Finished() const { return m_next >= m_steps.size(); }

private:
    std::vector<ScriptStep> m_steps;
    std::size_t m_next = 0;
};

}  // namespace engine
