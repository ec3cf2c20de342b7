#pragma once
// One headless game per run: the game binary started with the playing agent on a brand-new
// profile in a temporary data folder, offline from any service, and the agent's report read
// back. Runs go in parallel, one process each (the game keeps its state in process-wide
// holders), at most `jobs` at a time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace balance {

struct RunSpec {
    std::uint64_t seed = 1;
    std::string policy = "standard";
    std::string buy = "cheapest";
    std::optional<std::string> start;  // "L:B:P:C:G" for the agent's --autoplay-start
    std::optional<int> attempts;       // stop after this many attempts
    double seconds = 600;              // simulated time limit
};

struct Attempt {
    int n = 0;
    int level = 0;
    bool cleared = false;
    int continues = 0;
    double start = 0;  // simulated seconds since the run began
    double play = 0;   // seconds in play
    long long coins = 0;
    int bursts = 0;
    long long gold = 0;
    int upgrades[4] = {0, 0, 0, 0};       // after it (and the purchases on its results)
    int startUpgrades[4] = {0, 0, 0, 0};  // when it began
};

struct Purchase {
    double t = 0;
    int level = 0;
    int upgrade = 0;
    int to = 0;
    long long price = 0;
};

struct RunResult {
    RunSpec spec;
    bool ok = false;  // the game ran and wrote its summary
    std::string error;
    std::vector<Attempt> attempts;
    std::vector<Purchase> purchases;
    double simulated = 0;  // seconds
    double wall = 0;       // seconds the game took
    // Wall seconds the game spent in physics, game logic, the agent and everything else.
    double physics = 0, logic = 0, agent = 0;
};

// Parses an agent report (JSON lines); false with a reason when it holds no summary.
bool ParseReport(const std::string& text, RunResult* out);

class RunPool {
public:
    RunPool(std::string gameBinary, int jobs) : m_game(std::move(gameBinary)), m_jobs(jobs) {}
    // Runs every spec; results come back in the order of the specs. `progress` is called
    // after each finished run with the number done.
    std::vector<RunResult> Run(const std::vector<RunSpec>& specs,
                               const std::function<void(std::size_t done)>& progress);

private:
    std::string m_game;
    int m_jobs;
};

}  // namespace balance
