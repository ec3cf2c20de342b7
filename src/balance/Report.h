#pragma once
// What the simulator measures and writes: the sweep's points (a level with an upgrade state,
// over many seeds) and the progression of fresh profiles over their play time, as CSV files,
// SVG charts and one self-contained HTML page.
#include <map>
#include <string>
#include <vector>

#include "balance/Runs.h"

namespace balance {

struct UpgradeState {
    std::string label;  // "new", "progression" or "B:P:C"
    int bps = 1, power = 1, coin = 1;
};

struct SweepRun {
    int level = 0;
    UpgradeState state;
    RunResult result;
};

struct SweepPoint {
    int level = 0;
    std::string state;
    int bps = 1, power = 1, coin = 1;
    int runs = 0;
    int cleared = 0;         // cleared at all (a continue allowed)
    int firstLife = 0;       // cleared without a continue
    double medianClear = 0;  // play seconds of the clears
    double medianDeath = 0;  // play seconds to the first death of the failures
    double meanCoins = 0;
    double burstsPerSecond = 0;
};

struct LevelRow {
    int level = 0;
    int flag = 0;                      // the level design's mark
    int reached = 0;                   // runs that played it
    int cleared = 0;                   // runs that cleared it
    double firstTry = 0;               // share of the runs whose first attempt cleared it
    double medianAttempts = 0;         // over the runs that cleared it
    double medianPlay = 0;             // play seconds it took them, all attempts
    double meanCoins = 0;              // coins earned at it, all attempts
    double stepsBought = 0;            // upgrade steps bought between starting it and the next
    double meanStepPrice = 0;          // of those steps
    int bps = 1, power = 1, coin = 1;  // median upgrade levels on the first attempt
};

struct ProgressionSummary {
    std::vector<LevelRow> levels;
    // (minutes of play, median level reached, 10th and 90th percentile)
    std::vector<std::vector<double>> byTime;
    double coinsPerStep = 0;   // levels 1-50: coins earned ÷ what an upgrade step cost
    double stepsPerLevel = 0;  // levels 1-50: upgrade steps bought per level
};

ProgressionSummary SummariseProgression(const std::vector<RunResult>& runs,
                                        const std::map<int, int>& flags, double seconds);
std::vector<SweepPoint> SummariseSweep(const std::vector<SweepRun>& runs);

struct ReportInput {
    std::string command;
    std::vector<SweepRun> sweep;
    std::vector<RunResult> progression;
    double progressionSeconds = 0;
    std::map<int, int> flags;
    double wall = 0;  // seconds the whole report took
    int jobs = 1;
};

// Writes every file into `folder` (which exists); false with a reason.
bool WriteReport(const ReportInput& input, const std::string& folder, std::string* error);

}  // namespace balance
