// game-balance: many seeded headless games played by the agent, in parallel, and a report of
// what they measured (README, "The balance simulator").
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "balance/Report.h"
#include "balance/Runs.h"

namespace {

namespace fs = std::filesystem;
using balance::UpgradeState;

// Writes the message as one stderr line and returns 2, so main can write return Fail(...). Line
// breaks become spaces because parser messages and quoted arguments may contain them. Games that
// ran but failed give exit code 1 instead.
int Fail(const std::string& message) {
    std::string line = message;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "game-balance: %s\n", line.c_str());
    return 2;
}

// True only if the whole text is one number that fits: "12x" stops at the x and is refused, as are
// a leading space or plus sign. *out may already be written when this returns false, so use it
// only on true. Negative numbers pass; the callers check ranges.
bool ParseInt(std::string_view text, long long* out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "L" or "L1..L2", levels from 1.
bool ParseLevels(const std::string& text, int* from, int* to, std::string* error) {
    const std::size_t dots = text.find("..");
    long long a = 0, b = 0;
    // A single level becomes a range of one: "5" gives 5..5 through the comma expression. "3..7"
    // is split at the first two dots, and "3.." fails because its second half is empty.
    const bool ok = dots == std::string::npos
                        ? ParseInt(text, &a) && (b = a, true)
                        : ParseInt(std::string_view(text).substr(0, dots), &a) &&
                              ParseInt(std::string_view(text).substr(dots + 2), &b);
    // The upper limit also keeps both casts to int below in range.
    if (!ok || a < 1 || b < a || b > 100000) {
        *error = "--sweep: expected levels L1..L2 with 1 <= L1 <= L2 <= 100000, got '" + text + "'";
        return false;
    }
    *from = static_cast<int>(a);
    *to = static_cast<int>(b);
    return true;
}

// Appends one state per comma-separated item, in the order given and with duplicates kept. It
// stops at the first bad item, leaving the earlier ones in *out, so the list is only usable on
// true.
bool ParseStates(const std::string& text, std::vector<UpgradeState>* out, std::string* error) {
    std::size_t from = 0;
    // The <= lets an empty last item through to be refused: for "new," from becomes 4, the text's
    // size, and the item is "". With < a trailing comma would be silently accepted.
    while (from <= text.size()) {
        const std::size_t comma = text.find(',', from);
        const std::string item =
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        UpgradeState s;
        s.label = item;
        // A named state keeps the default numbers here. For progression, main fills them in for
        // each level of the sweep.
        if (item == "new" || item == "progression") {
        } else {
            long long v[3];
            std::size_t c1 = item.find(':'),
                        c2 = c1 == std::string::npos ? std::string::npos : item.find(':', c1 + 1);
            // The c2 test comes first because the offsets after it need both colons. In "12:30:5"
            // c1 is 2 and c2 is 5, giving "12", "30" and "5". A third colon ends up in the last
            // part, which then fails to parse.
            if (c2 == std::string::npos || !ParseInt(std::string_view(item).substr(0, c1), &v[0]) ||
                !ParseInt(std::string_view(item).substr(c1 + 1, c2 - c1 - 1), &v[1]) ||
                !ParseInt(std::string_view(item).substr(c2 + 1), &v[2]) || v[0] < 1 || v[0] > 200 ||
                v[1] < 1 || v[1] > 100000 || v[2] < 1 || v[2] > 291) {
                *error =
                    "--upgrades: expected new, progression or FIRERATE:POWER:COIN "
                    "(1..200, >= 1, 1..291), got '" +
                    item + "'";
                return false;
            }
            s.bps = static_cast<int>(v[0]);
            s.power = static_cast<int>(v[1]);
            s.coin = static_cast<int>(v[2]);
        }
        out->push_back(s);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return true;
}

// Asks Linux for the path of the running program, so the default game binary is found whatever the
// working directory; falls back to the working directory when the link can't be read.
std::string SelfFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

// Maps each level to its flag. Parsing runs with exceptions off, so a missing or malformed file
// gives a value that is not an array, and the map stays empty. A missing field counts as 0, and a
// later row for the same level replaces the earlier one.
std::map<int, int> ReadFlags() {
    std::map<int, int> flags;
    std::ifstream in(fs::path(GAME_SOURCE_DIR) / "assets" / "TableDatas" / "t_leveldesign.json");
    nlohmann::json rows = nlohmann::json::parse(in, nullptr, false);
    if (rows.is_array())
        for (const auto& r : rows) flags[r.value("level", 0)] = r.value("flag", 0);
    return flags;
}

// A bar on the terminal for long runs; elsewhere (a log, a pipe) a plain line at every tenth.
class Progress {
public:
    Progress(std::string what, std::size_t total)
        : m_what(std::move(what)),
          m_total(total),
          m_tty(isatty(STDERR_FILENO)),
          m_start(std::chrono::steady_clock::now()) {}
    // done must not exceed the total, as the games left are computed unsigned.
    void Update(std::size_t done) {
        if (m_total == 0) return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        // Mean time per finished game times the games left: 10 of 40 done after 20 s is 2 s each,
        // so 60 s left. With none done there is no mean, and 0 is shown.
        const double eta = done ? elapsed / done * (m_total - done) : 0;
        if (!m_tty) {
            // Rounds down: 7 of 30 games gives 70 / 30 = 2, written as 20 %. Further calls within
            // that tenth return silently, and a jump over several tenths writes one line.
            const std::size_t tenth = done * 10 / m_total;
            if (tenth <= m_tenth) return;
            m_tenth = tenth;
            std::fprintf(stderr, "%s: %zu %% (%zu/%zu games, %.0f s, %.0f s left)\n",
                         m_what.c_str(), tenth * 10, done, m_total, elapsed, eta);
            std::fflush(stderr);
            return;
        }
        const int width = 30;
        const int filled = static_cast<int>(width * done / m_total);
        // The carriage return redraws the bar in place. The precision cuts the string of marks to
        // the filled part and the padded empty string fills the rest, so the string needs as many
        // marks as width: 5 of 40 games draws 3 marks and 27 spaces.
        std::fprintf(stderr, "\r%s [%.*s%*s] %zu/%zu games, %.0f s, %.0f s left ", m_what.c_str(),
                     filled, "##############################", width - filled, "", done, m_total,
                     elapsed, eta);
        // The line stays open while it is being redrawn; only the last update ends it, so later
        // output starts on a fresh line.
        if (done == m_total) std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }

private:
    std::string m_what;
    std::size_t m_total;
    bool m_tty;
    std::size_t m_tenth = 0;  // the last tenth written as a line
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{
        "Plays many seeded headless games with the autoplay agent and reports the "
        "balance they measure.",
        "game-balance"};
    std::string out, sweep, upgrades = "new", policy = "standard", buy = "cheapest", game;
    int seeds = 20, firstSeed = 1, jobs = static_cast<int>(std::thread::hardware_concurrency());
    double progression = 0, attemptSeconds = 600;
    // 0 means not given, and the seed count is used instead. The option's own range starts at 1,
    // so a user can't enter 0.
    int progressionRuns = 0;
    cli.add_option("--out", out, "Folder for the report (created when missing)")
        ->type_name("DIR")
        ->required();
    cli.add_option("--sweep", sweep, "Levels to sweep: L or L1..L2")->type_name("LEVELS");
    cli.add_option("--upgrades", upgrades,
                   "Upgrade states of the sweep, comma-separated: new, progression (what the "
                   "progression runs had bought by then) or FIRERATE:POWER:COIN (default new)")
        ->type_name("STATES");
    cli.add_option("--seeds", seeds, "Seeds per sweep point (default 20)")
        ->check(CLI::Range(1, 100000));
    cli.add_option("--first-seed", firstSeed, "First seed (default 1)")
        ->check(CLI::Range(0, 1 << 30));
    cli.add_option("--progression", progression,
                   "Simulated seconds of play of each progression run (0: none)")
        ->check(CLI::Range(0.0, 1e7));
    cli.add_option("--progression-runs", progressionRuns,
                   "Progression runs (default: as many as --seeds)")
        ->check(CLI::Range(1, 100000));
    cli.add_option("--policy", policy, "The agent's policy: standard, novice, idle");
    cli.add_option("--buy", buy, "The agent's upgrade rule: cheapest, firerate, none");
    cli.add_option("--attempt-seconds", attemptSeconds,
                   "Longest simulated time of one sweep game (default 600)")
        ->check(CLI::Range(10.0, 1e6));
    cli.add_option("--jobs", jobs, "Games at a time (default: every core)")
        ->check(CLI::Range(1, 4096));
    cli.add_option("--game", game, "The game binary (default: the one beside this program)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // A request for help arrives here as an exception. Success derives from ParseError, so it
        // has to be caught first, or --help would end as an error.
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        return Fail(std::string(e.what()) + " (see --help)");
    }

    // Everything is checked before the first game starts.
    std::string error;
    if (policy != "standard" && policy != "novice" && policy != "idle")
        return Fail("unknown policy '" + policy + "' (known: standard, novice, idle)");
    if (buy != "cheapest" && buy != "firerate" && buy != "none")
        return Fail("unknown upgrade rule '" + buy + "' (known: cheapest, firerate, none)");
    int from = 0, to = 0;
    std::vector<UpgradeState> states;
    if (!sweep.empty()) {
        if (!ParseLevels(sweep, &from, &to, &error)) return Fail(error);
        if (!ParseStates(upgrades, &states, &error)) return Fail(error);
        // This state takes its numbers from the progression games of the same run, so without them
        // it would have nothing to start from.
        for (const UpgradeState& s : states)
            if (s.label == "progression" && progression <= 0)
                return Fail("--upgrades progression needs --progression SECONDS");
    }
    if (sweep.empty() && progression <= 0)
        return Fail("nothing to measure: give --sweep LEVELS, --progression SECONDS or both");
    if (game.empty()) game = SelfFolder() + "/game";
    if (access(game.c_str(), X_OK) != 0) return Fail("cannot run the game binary '" + game + "'");
    std::error_code ec;
    fs::create_directories(out, ec);
    // Creating a folder that already exists succeeds even when it is read-only, so a file is
    // really opened in it. The temporary stream closes at the end of the condition, before the
    // file is removed.
    const fs::path probe = fs::path(out) / ".game-balance-probe";
    if (ec || !fs::is_directory(out) || !std::ofstream(probe))
        return Fail("cannot write the report folder '" + out + "'");
    fs::remove(probe, ec);

    std::string command;
    for (int i = 0; i < argc; ++i) command += (i ? " " : "") + std::string(argv[i]);
    const auto started = std::chrono::steady_clock::now();
    balance::RunPool pool(game, jobs);
    balance::ReportInput input;
    input.command = command;
    input.flags = ReadFlags();
    input.jobs = jobs;

    // Runs before the sweep, whose progression state is built from these results.
    if (progression > 0) {
        std::vector<balance::RunSpec> specs;
        for (int i = 0; i < (progressionRuns ? progressionRuns : seeds); ++i) {
            balance::RunSpec s;
            s.seed = static_cast<std::uint64_t>(firstSeed + i);
            s.policy = policy;
            s.buy = buy;
            s.seconds = progression;
            specs.push_back(s);
        }
        Progress bar("progression", specs.size());
        input.progression = pool.Run(specs, [&](std::size_t done) { bar.Update(done); });
        input.progressionSeconds = progression;
    }

    if (!sweep.empty()) {
        // Stays empty when no progression games were played.
        const balance::ProgressionSummary learned =
            input.progression.empty()
                ? balance::ProgressionSummary{}
                : balance::SummariseProgression(input.progression, input.flags, progression);
        std::vector<balance::RunSpec> specs;
        // Kept in step with specs: entry i of both describes the same game, so the two must be
        // filled together.
        std::vector<balance::SweepRun> runs;
        for (int level = from; level <= to; ++level) {
            // A copy, because the progression numbers differ by level while the list must stay as
            // parsed.
            for (UpgradeState state : states) {
                if (state.label == "progression") {
                    // What the progression runs had bought when they first played the level;
                    // a level none reached is left out.
                    const balance::LevelRow* row = nullptr;
                    for (const auto& r : learned.levels)
                        if (r.level == level) row = &r;
                    if (!row) continue;
                    state.bps = row->bps;
                    state.power = row->power;
                    state.coin = row->coin;
                }
                for (int i = 0; i < seeds; ++i) {
                    balance::RunSpec s;
                    // Every level and state is played with the same seeds, so points of the sweep
                    // differ by their setup and not by their draw of seeds. First seed 5 with 3
                    // seeds gives 5, 6 and 7.
                    s.seed = static_cast<std::uint64_t>(firstSeed + i);
                    s.policy = policy;
                    s.buy = buy;
                    s.attempts = 1;
                    s.seconds = attemptSeconds;
                    // Level 12 with upgrades 5:30:2 gives "12:5:30:2:0".
                    s.start = std::to_string(level) + ":" + std::to_string(state.bps) + ":" +
                              std::to_string(state.power) + ":" + std::to_string(state.coin) + ":0";
                    specs.push_back(s);
                    runs.push_back({level, state, {}});
                }
            }
        }
        Progress bar("sweep", specs.size());
        std::vector<balance::RunResult> results =
            pool.Run(specs, [&](std::size_t done) { bar.Update(done); });
        // Matched by index alone, which relies on the pool returning one result per spec in the
        // order of specs.
        for (std::size_t i = 0; i < runs.size(); ++i) runs[i].result = std::move(results[i]);
        input.sweep = std::move(runs);
    }

    // Taken before the report is written, so it covers the games of both parts but not the
    // writing.
    input.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!balance::WriteReport(input, out, &error)) return Fail(error);
    std::printf("report: %s\n", (fs::path(out) / "report.html").c_str());
    // Failed games don't stop the report: it is already written here, and they only change the
    // exit code to 1.
    int failed = 0;
    for (const auto& r : input.progression) failed += !r.ok;
    for (const auto& r : input.sweep) failed += !r.result.ok;
    if (failed) {
        std::fprintf(stderr, "game-balance: %d games failed (see the report)\n", failed);
        return 1;
    }
    return 0;
}
