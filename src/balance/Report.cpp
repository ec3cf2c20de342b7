/*
 * Condenses simulated games into tables, charts and one HTML page. Sweep runs are grouped by level
 * and upgrade state in SummariseSweep, progression runs by level and by minute in
 * SummariseProgression, and both rest on Quantile, which gives 0 for an empty sample. WriteReport
 * calls the two, collects every output as text in memory, and touches the disk only at its end.
 * The charts are rendered once and used twice, as files of their own and inline in the page.
 */
#include "balance/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "balance/Svg.h"

namespace balance {

namespace {

namespace fs = std::filesystem;

// Takes its own copy, as it has to sort, and interpolates between the two values nearest to the
// wanted rank: for 1, 2, 3, 4 and q 0.5 the position is 1.5, so the result is 2 × 0.5 + 3 × 0.5 =
// 2.5. The early return matters because size() - 1 would wrap round on an empty vector. q is
// expected between 0 and 1.
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double pos = q * (v.size() - 1);
    const std::size_t i = static_cast<std::size_t>(pos);
    const double f = pos - i;
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}
double Median(const std::vector<double>& v) {
    return Quantile(v, 0.5);
}

// The flagged hard levels (flag 1) set against the levels on either side, among the levels
// at least half of the runs played (up to 100): harder is a lower first-try pass rate than
// the mean of the two.
struct HardLevels {
    int harder = 0, compared = 0;
};
HardLevels CompareHardLevels(const std::vector<LevelRow>& levels, int runs) {
    // Points into the caller's rows, which must outlive this call. Doubling reached avoids
    // rounding the half away: with 5 runs a level needs 3 that reached it, since 2 × 2 is below 5.
    std::map<int, const LevelRow*> measured;
    for (const LevelRow& row : levels)
        if (row.level <= 100 && row.cleared > 0 && row.reached * 2 >= runs)
            measured[row.level] = &row;
    HardLevels out;
    for (const auto& [level, row] : measured) {
        if (row->flag != 1) continue;
        auto before = measured.find(level - 1), after = measured.find(level + 1);
        // A flagged level at the edge of the measured range, or beside a gap, has nothing to be
        // set against and is left out of both counts.
        if (before == measured.end() || after == measured.end()) continue;
        ++out.compared;
        // Neighbours at 0.6 and 0.8 give a mean of 0.7, so a flagged level at 0.4 counts as
        // harder. An equal rate does not.
        const double firstTry = (before->second->firstTry + after->second->firstTry) / 2;
        if (row->firstTry < firstTry) ++out.harder;
    }
    return out;
}

// Formats with a fixed number of decimals, so columns keep the same precision throughout; text
// beyond 63 characters is cut off.
std::string F(double v, int decimals = 3) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Builds a new string in one pass over the source, so the ampersands of the entities it adds are
// not escaped again. Quotes pass through, which suits text between tags but not attribute values.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// error must point to a string, which is set only on failure. The folder has to exist already, as
// ofstream creates none. Binary mode keeps the line ends as they are on every platform.
bool WriteFile(const fs::path& path, const std::string& text, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing comes before the check because buffered text may reach the disk only now, and a full
    // disk would otherwise go unnoticed. A failed open shows up at the same check.
    out.close();
    if (!out) {
        *error = "cannot write '" + path.string() + "'";
        return false;
    }
    return true;
}

}  // namespace

// Groups the runs by level and state label; the map's order makes the points come out by level and
// then by label. The upgrade numbers are read from the first run of a group, so runs that share a
// label at one level are expected to share those numbers too. Only the first attempt of a run is
// used, whatever was played after it.
std::vector<SweepPoint> SummariseSweep(const std::vector<SweepRun>& runs) {
    std::map<std::pair<int, std::string>, std::vector<const SweepRun*>> points;
    for (const SweepRun& r : runs) points[{r.level, r.state.label}].push_back(&r);
    std::vector<SweepPoint> out;
    for (const auto& [key, list] : points) {
        SweepPoint p;
        p.level = key.first;
        p.state = key.second;
        p.bps = list.front()->state.bps;
        p.power = list.front()->state.power;
        p.coin = list.front()->state.coin;
        std::vector<double> clears, deaths;
        double coins = 0, bursts = 0, play = 0;
        for (const SweepRun* r : list) {
            // Counted before the empty check, so a run without an attempt still stands in the
            // denominator: 10 runs with 6 clears and 2 without an attempt give a clear rate of
            // 0.6, not 0.75. It also adds zero coins to the mean.
            ++p.runs;
            if (r->result.attempts.empty()) continue;
            const Attempt& a = r->result.attempts.front();
            if (a.cleared) {
                ++p.cleared;
                clears.push_back(a.play);
                // firstLife is the stricter count: a clear that needed a continue goes into
                // cleared and the median, but not here.
                if (a.continues == 0) ++p.firstLife;
            } else {
                deaths.push_back(a.play);
            }
            coins += a.coins;
            bursts += a.bursts;
            play += a.play;
        }
        p.medianClear = Median(clears);
        p.medianDeath = Median(deaths);
        p.meanCoins = p.runs ? coins / p.runs : 0;
        // Divides total by total, so long attempts weigh more than short ones: 20 bursts in 10 s
        // and 10 bursts in 20 s give 30 / 30 = 1 per second, where the mean of the two rates would
        // be 1.25.
        p.burstsPerSecond = play > 0 ? bursts / play : 0;
        out.push_back(p);
    }
    return out;
}

// Works in two passes: the first gathers one sample per run and level into acc, the second turns
// those samples into a row per level and into totals for the first 50 levels. A run that tried a
// level many times therefore weighs no more in the medians than one that cleared it at once.
// seconds sets how many minutes the curve over time covers.
ProgressionSummary SummariseProgression(const std::vector<RunResult>& runs,
                                        const std::map<int, int>& flags, double seconds) {
    ProgressionSummary s;
    struct Acc {
        int reached = 0, cleared = 0, firstTry = 0;
        std::vector<double> attempts, play, coins, steps, bps, power, coin;
        double stepPrice = 0;
        int stepCount = 0;
    };
    std::map<int, Acc> acc;
    for (const RunResult& run : runs) {
        // Attempts keep their order within a level, so front() below is the first try and back()
        // the last one.
        std::map<int, std::vector<const Attempt*>> byLevel;
        for (const Attempt& a : run.attempts) byLevel[a.level].push_back(&a);
        for (const auto& [level, list] : byLevel) {
            Acc& a = acc[level];
            ++a.reached;
            // What counts is that the first attempt ended in a clear, with or without continues.
            if (list.front()->cleared) ++a.firstTry;
            double play = 0, coins = 0;
            for (const Attempt* t : list) {
                play += t->play;
                coins += t->coins;
            }
            a.coins.push_back(coins);
            // Takes the upgrades the run brought to its first try, so steps bought between later
            // tries at the same level do not move these columns.
            a.bps.push_back(list.front()->startUpgrades[0]);
            a.power.push_back(list.front()->startUpgrades[1]);
            a.coin.push_back(list.front()->startUpgrades[2]);
            // A run that stopped in the middle of a level counts as having reached it, and its
            // coins count, but its attempts and play time are kept out of the medians, since the
            // full effort is not known.
            if (list.back()->cleared) {
                ++a.cleared;
                a.attempts.push_back(static_cast<double>(list.size()));
                a.play.push_back(play);
                // Steps bought from its clear on, until the next level is cleared: the
                // account's level is already the next one while they are bought.
                int steps = 0;
                for (const Purchase& p : run.purchases) {
                    // For level 3 this picks the purchases recorded at level 4.
                    if (p.level != level + 1) continue;
                    ++steps;
                    a.stepPrice += static_cast<double>(p.price);
                    ++a.stepCount;
                }
                a.steps.push_back(steps);
            }
        }
    }
    double coins50 = 0, price50 = 0, steps50 = 0;
    int levels50 = 0, count50 = 0;
    for (const auto& [level, a] : acc) {
        LevelRow row;
        row.level = level;
        auto f = flags.find(level);
        // A level without an entry in flags is an ordinary one, flag 0.
        row.flag = f == flags.end() ? 0 : f->second;
        row.reached = a.reached;
        row.cleared = a.cleared;
        row.firstTry = a.reached ? static_cast<double>(a.firstTry) / a.reached : 0;
        row.medianAttempts = Median(a.attempts);
        row.medianPlay = Median(a.play);
        double coins = 0;
        for (double c : a.coins) coins += c;
        row.meanCoins = a.coins.empty() ? 0 : coins / a.coins.size();
        double steps = 0;
        for (double st : a.steps) steps += st;
        row.stepsBought = a.steps.empty() ? 0 : steps / a.steps.size();
        // The mean is over all steps of all runs together, so a run that bought 9 steps weighs
        // three times as much as one that bought 3. It is 0 when nothing was bought.
        row.meanStepPrice = a.stepCount ? a.stepPrice / a.stepCount : 0;
        // With an even number of runs the median can fall between two levels; lround takes halves
        // away from zero, so 3.5 is shown as 4.
        row.bps = static_cast<int>(std::lround(Median(a.bps)));
        row.power = static_cast<int>(std::lround(Median(a.power)));
        row.coin = static_cast<int>(std::lround(Median(a.coin)));
        s.levels.push_back(row);
        // Levels that no run cleared are left out, as they have no purchases of their own and
        // would pull the average of steps down.
        if (level <= 50 && a.cleared > 0) {
            coins50 += row.meanCoins;
            price50 += a.stepPrice;
            // Price and count are summed over steps here, while coins and steps are summed over
            // levels, so each pair below needs its own divisor.
            count50 += a.stepCount;
            steps50 += row.stepsBought;
            ++levels50;
        }
    }
    if (levels50 > 0) {
        s.stepsPerLevel = steps50 / levels50;
        const double meanPrice = count50 ? price50 / count50 : 0;
        // Coins of an average level divided by the price of an average step: 30 coins a level at
        // 12 a step give 2.5. Without purchases there is no price to divide by, and the value
        // stays 0.
        s.coinsPerStep = meanPrice > 0 ? (coins50 / levels50) / meanPrice : 0;
    }
    // The level each run was playing, minute by minute.
    const int minutes = static_cast<int>(seconds / 60.0);
    // Both ends are included, so 600 seconds give 11 rows, minute 0 to minute 10. A part of a
    // minute at the end is dropped.
    for (int m = 0; m <= minutes; ++m) {
        std::vector<double> reached;
        for (const RunResult& run : runs) {
            // A run starts at level 1 and moves up when a clear is over: one that began at 12 s
            // and took 31.2 s of play is over at 43.2 s, so minute 0 still shows level 1 and
            // minute 1 shows level 2. A run without attempts stays at 1 and counts in the
            // quantiles.
            int level = 1;
            for (const Attempt& a : run.attempts)
                if (a.cleared && a.start + a.play <= m * 60.0) level = std::max(level, a.level + 1);
            reached.push_back(level);
        }
        s.byTime.push_back({static_cast<double>(m), Median(reached), Quantile(reached, 0.1),
                            Quantile(reached, 0.9)});
    }
    return s;
}

// Either half of the input may be empty, and its tables, charts and findings are then left out
// while the page is still written. Returns false with error set at the first file that cannot be
// written. The folder must exist.
bool WriteReport(const ReportInput& in, const std::string& folder, std::string* error) {
    const fs::path dir(folder);
    std::vector<std::pair<std::string, std::string>> files;  // name, text
    std::vector<std::pair<std::string, Chart>> charts;
    std::ostringstream summary;  // HTML of the findings

    if (!in.sweep.empty()) {
        std::ostringstream runs;
        runs << "level,state,bps,power,coin,seed,result,continues,play_s,coins,bursts,"
                "bursts_per_s\n";
        for (const SweepRun& r : in.sweep) {
            runs << r.level << ',' << r.state.label << ',' << r.state.bps << ',' << r.state.power
                 << ',' << r.state.coin << ',' << r.result.spec.seed << ',';
            if (!r.result.ok || r.result.attempts.empty()) {
                // "error" marks a run that failed, "none" one that ended properly but finished no
                // attempt. The five zeros fill the columns from continues to bursts_per_s, so the
                // row keeps its full width.
                runs << (r.result.ok ? "none" : "error") << ",0,0,0,0,0\n";
                continue;
            }
            const Attempt& a = r.result.attempts.front();
            runs << (a.cleared ? "clear" : "fail") << ',' << a.continues << ',' << F(a.play) << ','
                 << a.coins << ',' << a.bursts << ',' << F(a.play > 0 ? a.bursts / a.play : 0)
                 << '\n';
        }
        files.push_back({"sweep.csv", runs.str()});

        const std::vector<SweepPoint> points = SummariseSweep(in.sweep);
        std::ostringstream csv;
        csv << "level,state,bps,power,coin,runs,pass_rate,clear_rate,median_clear_s,"
               "median_death_s,mean_coins,bursts_per_s\n";
        std::map<std::string, Series> pass, time;
        const char* colours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#9467bd", "#8c564b", "#e377c2"};
        summary << "<h2>Sweep</h2><table><tr><th>level</th><th>upgrades</th><th>runs</th>"
                   "<th>pass (first life)</th><th>clear (with continue)</th><th>median clear s"
                   "</th><th>median death s</th><th>coins</th><th>bursts/s</th></tr>\n";
        for (const SweepPoint& p : points) {
            const double passRate = p.runs ? static_cast<double>(p.firstLife) / p.runs : 0;
            const double clearRate = p.runs ? static_cast<double>(p.cleared) / p.runs : 0;
            csv << p.level << ',' << p.state << ',' << p.bps << ',' << p.power << ',' << p.coin
                << ',' << p.runs << ',' << F(passRate) << ',' << F(clearRate) << ','
                << F(p.medianClear) << ',' << F(p.medianDeath) << ',' << F(p.meanCoins) << ','
                << F(p.burstsPerSecond) << '\n';
            summary << "<tr><td>" << p.level << "</td><td>" << Escape(p.state) << " (" << p.bps
                    << ':' << p.power << ':' << p.coin << ")</td><td>" << p.runs << "</td><td>"
                    << F(passRate * 100, 1) << " %</td><td>" << F(clearRate * 100, 1)
                    << " %</td><td>" << F(p.medianClear, 1) << "</td><td>" << F(p.medianDeath, 1)
                    << "</td><td>" << F(p.meanCoins, 1) << "</td><td>" << F(p.burstsPerSecond, 2)
                    << "</td></tr>\n";
            // Has to be taken before the insertion below enlarges the map: the first state then
            // gets colour 0, the second colour 1, and a seventh starts over at the first. The same
            // index serves both charts, so a state keeps its colour from one to the other.
            const std::size_t k = pass.size() % 6;
            if (!pass.count(p.state)) {
                pass[p.state].name = "upgrades: " + p.state;
                pass[p.state].colour = colours[k];
                pass[p.state].kind = Series::Kind::Bars;
                time[p.state].name = "upgrades: " + p.state;
                time[p.state].colour = colours[k];
                time[p.state].kind = Series::Kind::Points;
            }
            pass[p.state].points.push_back({static_cast<double>(p.level), passRate * 100});
            time[p.state].points.push_back({static_cast<double>(p.level), p.medianClear});
        }
        summary << "</table>\n";
        files.push_back({"sweep_points.csv", csv.str()});
        Chart c1{"Sweep: first-try pass rate by level", "level", "pass rate (%)", {}, 0.0, 100.0,
                 {{95, "95 %"}, {80, "80 %"}}};
        for (auto& [k, v] : pass) c1.series.push_back(v);
        charts.push_back({"sweep_pass", c1});
        Chart c2{"Sweep: median time to clear", "level", "seconds of play", {}, 0.0, {}, {}};
        for (auto& [k, v] : time) c2.series.push_back(v);
        charts.push_back({"sweep_time", c2});
    }

    if (!in.progression.empty()) {
        std::ostringstream attempts;
        attempts << "seed,n,level,result,continues,start_s,play_s,coins,bursts,gold,bps,power,"
                    "coin,offline\n";
        std::ostringstream purchases;
        purchases << "seed,t,level,upgrade,to,price\n";
        for (const RunResult& r : in.progression) {
            for (const Attempt& a : r.attempts)
                attempts << r.spec.seed << ',' << a.n << ',' << a.level << ','
                         << (a.cleared ? "clear" : "fail") << ',' << a.continues << ','
                         << F(a.start) << ',' << F(a.play) << ',' << a.coins << ',' << a.bursts
                         << ',' << a.gold << ',' << a.startUpgrades[0] << ',' << a.startUpgrades[1]
                         << ',' << a.startUpgrades[2] << ',' << a.startUpgrades[3] << '\n';
            for (const Purchase& p : r.purchases)
                purchases << r.spec.seed << ',' << F(p.t) << ',' << p.level << ',' << p.upgrade
                          << ',' << p.to << ',' << p.price << '\n';
        }
        files.push_back({"progression_attempts.csv", attempts.str()});
        files.push_back({"progression_purchases.csv", purchases.str()});

        const ProgressionSummary s =
            SummariseProgression(in.progression, in.flags, in.progressionSeconds);
        std::ostringstream levels;
        levels << "level,flag,reached,cleared,first_try_rate,median_attempts,median_play_s,"
                  "mean_coins,steps_bought,mean_step_price,bps,power,coin\n";
        // Flag 1 marks the hard levels, flag 2 the gentle ones; each has a series of its own.
        Series attemptsS{"median attempts", "#1f77b4", Series::Kind::Bars, {}, {}};
        Series hardA{"median attempts, flagged hard level", "#d62728", Series::Kind::Bars, {}, {}};
        Series gentleA{
            "median attempts, flagged gentle level", "#bcbd22", Series::Kind::Bars, {}, {}};
        Series firstTry{"first-try pass rate", "#2ca02c", Series::Kind::Line, {}, {}};
        Series hardFirst{"flagged hard level", "#d62728", Series::Kind::Points, {}, {}};
        Series playS{"median play seconds", "#9467bd", Series::Kind::Line, {}, {}};
        Series hardPlay{"flagged hard level", "#d62728", Series::Kind::Points, {}, {}};
        Series stepsS{"upgrade steps bought", "#ff7f0e", Series::Kind::Bars, {}, {}};
        Series coinsS{"coins earned", "#8c564b", Series::Kind::Line, {}, {}};
        Series priceS{"price of a step", "#17becf", Series::Kind::Line, {}, {}};
        int worstAttemptsLevel = 0;
        // minPlay starts far above real play times so that the first measured level replaces it,
        // and the findings print 0 in its place when no level was measured.
        double worstAttempts = 0, minPlay = 1e9, maxPlay = 0, minFlagged = 1;
        int levelsMeasured = 0;
        for (const LevelRow& row : s.levels) {
            levels << row.level << ',' << row.flag << ',' << row.reached << ',' << row.cleared
                   << ',' << F(row.firstTry) << ',' << F(row.medianAttempts, 1) << ','
                   << F(row.medianPlay) << ',' << F(row.meanCoins) << ',' << F(row.stepsBought)
                   << ',' << F(row.meanStepPrice) << ',' << row.bps << ',' << row.power << ','
                   << row.coin << '\n';
            const double x = row.level;
            // A level reached but never cleared keeps its line in the table, but its medians are 0
            // for want of samples and would draw as false dips in the charts.
            if (row.cleared == 0) continue;
            (row.flag == 1   ? hardA
             : row.flag == 2 ? gentleA
                             : attemptsS)
                .points.push_back({x, row.medianAttempts});
            firstTry.points.push_back({x, row.firstTry * 100});
            playS.points.push_back({x, row.medianPlay});
            // Flagged hard levels stay in the continuous lines and are marked a second time as
            // points, unlike the attempts bars, where a level goes into just one series.
            if (row.flag == 1) {
                hardFirst.points.push_back({x, row.firstTry * 100});
                hardPlay.points.push_back({x, row.medianPlay});
            }
            stepsS.points.push_back({x, row.stepsBought});
            coinsS.points.push_back({x, row.meanCoins});
            // A mean price of 0 means that no step was bought, not that steps were free, so the
            // point is left out.
            if (row.meanStepPrice > 0) priceS.points.push_back({x, row.meanStepPrice});
            // Levels reached by at least half the runs are the measured curve.
            if (row.level > 100 || row.reached * 2 < static_cast<int>(in.progression.size()))
                continue;
            // The levels that get here pass the same test as in CompareHardLevels: cleared at
            // least once, level 100 at most, reached by half the runs. A change to one has to be
            // made in the other, or the findings will speak of different sets of levels.
            ++levelsMeasured;
            // The strict comparison keeps the lowest level when several share the highest median.
            if (row.medianAttempts > worstAttempts) {
                worstAttempts = row.medianAttempts;
                worstAttemptsLevel = row.level;
            }
            minPlay = std::min(minPlay, row.medianPlay);
            maxPlay = std::max(maxPlay, row.medianPlay);
            if (row.flag == 1) minFlagged = std::min(minFlagged, row.firstTry);
        }
        const HardLevels hard =
            CompareHardLevels(s.levels, static_cast<int>(in.progression.size()));
        files.push_back({"progression_levels.csv", levels.str()});
        std::ostringstream time;
        time << "minute,median_level,p10_level,p90_level\n";
        Series reached{"median level reached", "#1f77b4", Series::Kind::Line, {}, {}};
        // A row holds the minute, the median, the 10th and the 90th percentile, in that order. The
        // band gets one pair for each point, so the two lists must grow together.
        for (const auto& row : s.byTime) {
            time << static_cast<int>(row[0]) << ',' << F(row[1], 1) << ',' << F(row[2], 1) << ','
                 << F(row[3], 1) << '\n';
            reached.points.push_back({row[0], row[1]});
            reached.band.push_back({row[2], row[3]});
        }
        files.push_back({"progression_time.csv", time.str()});

        charts.push_back({"progression_level_by_time",
                          Chart{"Level reached over play time (band: 10th to 90th percentile)",
                                "minutes of play",
                                "level",
                                {reached},
                                {},
                                {},
                                {}}});
        charts.push_back({"progression_attempts", Chart{"Attempts per level (median)",
                                                        "level",
                                                        "attempts",
                                                        {attemptsS, hardA, gentleA},
                                                        0.0,
                                                        {},
                                                        {{4, "at most 4"}}}});
        charts.push_back({"progression_first_try", Chart{"First-try pass rate by level",
                                                         "level",
                                                         "pass rate (%)",
                                                         {firstTry, hardFirst},
                                                         0.0,
                                                         100.0,
                                                         {{30, "30 %"}, {80, "80 %"}}}});
        charts.push_back(
            {"progression_play_time", Chart{"Play time per level (median, all attempts)",
                                            "level",
                                            "seconds",
                                            {playS, hardPlay},
                                            0.0,
                                            {},
                                            {{20, "20 s"}, {90, "90 s"}}}});
        charts.push_back(
            {"progression_economy", Chart{"Economy: coins earned per level and the price of a step",
                                          "level",
                                          "coins",
                                          {coinsS, priceS},
                                          0.0,
                                          {},
                                          {}}});
        charts.push_back({"progression_steps", Chart{"Upgrade steps bought per level",
                                                     "level",
                                                     "steps",
                                                     {stepsS},
                                                     0.0,
                                                     {},
                                                     {{1, "one step"}}}});

        summary << "<h2>Progression</h2><ul>"
                << "<li>runs: " << in.progression.size() << ", each "
                << F(in.progressionSeconds / 60, 0) << " minutes of simulated play</li>"
                << "<li>levels played by at least half the runs (up to 100): " << levelsMeasured
                << "</li><li>highest median attempts: " << F(worstAttempts, 1) << " (level "
                << worstAttemptsLevel
                << ")</li><li>median play time per level: " << F(levelsMeasured ? minPlay : 0, 1)
                << " to " << F(maxPlay, 1)
                << " s</li><li>lowest first-try pass rate of a flagged (hard) level: "
                << F(minFlagged * 100, 1) << " %</li><li>flagged hard levels harder than their "
                << "neighbours (a lower first-try pass rate than the mean of the levels on either "
                << "side): " << hard.harder << " of " << hard.compared
                << "</li><li>economy, levels 1–50: the coins of an average level buy "
                << F(s.coinsPerStep, 2) << " upgrade steps at the average step price; "
                << F(s.stepsPerLevel, 2) << " steps were bought per level</li></ul>\n";
    }

    double simulated = 0, wall = 0, physics = 0, logic = 0, agent = 0;
    int failed = 0;
    std::string firstError;
    // Failed games are counted but still add whatever times they report. Only the first message is
    // kept, and sweep runs are visited before progression runs.
    auto count = [&](const RunResult& r) {
        if (!r.ok) {
            ++failed;
            if (firstError.empty()) firstError = r.error;
        }
        simulated += r.simulated;
        wall += r.wall;
        physics += r.physics;
        logic += r.logic;
        agent += r.agent;
    };
    for (const SweepRun& r : in.sweep) count(r.result);
    for (const RunResult& r : in.progression) count(r);

    std::ostringstream html;
    // Two wall times appear here. in.wall is the time given for the whole batch, while wall is the
    // sum over the games, which exceeds it when jobs run side by side; the speed per game and the
    // shares use the sum. With 20 s in all, 5 of physics, 8 of logic and 2 of agent, the remainder
    // is 5 s, or 25 %. The tests for zero cover a report without timed games.
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Balance report</title>"
            "<style>body{font-family:sans-serif;max-width:1000px;margin:2em auto;color:#222}"
            "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #ccc;"
            "padding:2px 6px;text-align:right}code{background:#f4f4f4;padding:2px 4px}"
            "</style></head><body>\n<h1>Balance report</h1>\n<p>Made by <code>"
         << Escape(in.command) << "</code></p>\n<p>" << in.sweep.size() + in.progression.size()
         << " games, " << F(simulated / 3600, 2) << " hours simulated in " << F(in.wall, 1)
         << " s on " << in.jobs << " parallel jobs; per game "
         << F(wall > 0 ? simulated / wall : 0, 0) << " simulated seconds per wall second (physics "
         << F(wall > 0 ? physics / wall * 100 : 0, 0) << " %, game logic "
         << F(wall > 0 ? logic / wall * 100 : 0, 0) << " %, agent "
         << F(wall > 0 ? agent / wall * 100 : 0, 0) << " %, everything else "
         << F(wall > 0 ? (wall - physics - logic - agent) / wall * 100 : 0, 0) << " %).";
    if (failed) html << " <b>" << failed << " games failed</b>: " << Escape(firstError);
    html << "</p>\n" << summary.str();
    // The same SVG text goes into a file and into the page, so report.html shows its charts
    // without needing the files beside it.
    for (const auto& [name, chart] : charts) {
        const std::string svg = RenderSvg(chart);
        files.push_back({name + ".svg", svg});
        html << "<div>" << svg << "</div>\n";
    }
    html << "<p>Files: ";
    // Runs before the page and the command file are added, so the list names the tables and charts
    // but not those two. The page could not be added earlier in any case, as its text is complete
    // only after this list.
    for (const auto& [name, text] : files) html << "<code>" << name << "</code> ";
    html << "</p>\n</body></html>\n";
    files.push_back({"report.html", html.str()});
    files.push_back({"command.txt", in.command + "\n"});

    // Writing stops at the first failure, and the files written before it stay in the folder.
    for (const auto& [name, text] : files)
        if (!WriteFile(dir / name, text, error)) return false;
    return true;
}

}  // namespace balance
