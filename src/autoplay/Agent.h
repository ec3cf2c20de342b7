#pragma once
// The playing agent of `game --autoplay`: once a frame it looks at the game (Observation.h)
// and acts through the same input as a finger, pointer down, move and up and the back key,
// exactly as scripted input does. Between levels it answers the screens: accepts the consent,
// spends coins on upgrades by its rule, uses a continue when it has a life, declines videos
// unless told otherwise, and goes on to the next level.
//
// Policies:
//   standard  a competent player: quick finger, looks a second ahead, dodges, collects coins;
//   novice    reacts a quarter of a second late, aims loosely, slides slower, looks less ahead;
//   idle      holds the finger down where play began and never moves.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace autoplay {

// A prepared profile for measurements: the new profile starts at this level with these
// upgrade levels and coins, set once before the first level is played.
struct StartPreset {
    int level = 1;
    int bps = 1, power = 1, coin = 1;
    std::int64_t gold = 0;
};

struct AgentSettings {
    std::string policy = "standard";
    // How upgrades are bought: "cheapest" (the cheapest affordable, fire rate first on ties),
    // "firerate" (fire rate only), "none".
    std::string buy = "cheapest";
    bool watchVideos = false;
    std::string reportPath;  // JSON lines of every attempt and purchase; empty: none
    std::optional<StartPreset> start;
    std::optional<int> attempts;  // quit after this many level attempts have ended
    std::uint64_t seed = 0;       // of the agent's own aim error
};

const std::vector<std::string>& PolicyNames();
const std::vector<std::string>& BuyRuleNames();
// "L:B:P:C[:G]" (level, fire rate, power, coin value, coins); false with a reason otherwise.
bool ParseStartPreset(const std::string& text, StartPreset* out, std::string* error);
// Checks the settings before the run starts (names, the report file); false with a reason.
bool ValidateAgentSettings(const AgentSettings& settings, std::string* error);

// Hands the agent to the engine's input phase; it plays until the run ends.
void AttachAgent(engine::Engine& engine, const AgentSettings& settings);

}  // namespace autoplay
