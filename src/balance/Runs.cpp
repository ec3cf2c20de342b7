/*
 * Plays batches of headless games as child processes and turns what each one leaves behind into a
 * RunResult. RunPool::Run keeps up to m_jobs children going: per spec it makes a folder, forks
 * through Start, then waits for whichever child ends first. Results travel through that folder and
 * the exit status: the child's report and stderr are read once it has ended, and only then is the
 * folder deleted.
 */
#include "balance/Runs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace balance {

namespace {

namespace fs = std::filesystem;

// A fresh folder for one run's profile and report; memory-backed when the machine has one,
// so the game's durable saves cost no disk flushes.
fs::path MakeRunFolder() {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "game-balance-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer. The empty
    // path returned on failure is what Run checks for.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// A file that can't be opened gives an empty string, so a game that died before writing its report
// reaches ParseReport as text without a summary.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Children end in any order; the index leads from a pid back to its spec and its place in the
// results.
struct Running {
    std::size_t index;
    fs::path folder;
};

// Returns in the parent only, with the child's pid or -1 when fork fails. The child either becomes
// the game or leaves with 127.
pid_t Start(const std::string& game, const RunSpec& spec, const fs::path& folder) {
    // The time limit is passed as frames, 60 to a simulated second and rounded up: 600 s gives
    // 36000 frames, 0.51 s gives 31.
    std::vector<std::string> args = {
        game,
        "--headless",
        "--seed",
        std::to_string(spec.seed),
        "--data-dir",
        (folder / "data").string(),
        "--frames",
        std::to_string(static_cast<long long>(std::ceil(spec.seconds * 60.0))),
        "--autoplay",
        spec.policy,
        "--autoplay-buy",
        spec.buy,
        "--autoplay-report",
        (folder / "report.jsonl").string(),
    };
    if (spec.start) args.insert(args.end(), {"--autoplay-start", *spec.start});
    if (spec.attempts)
        args.insert(args.end(), {"--autoplay-attempts", std::to_string(*spec.attempts)});
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: quiet, in its own folder, on the dummy drivers.
    const int null = open("/dev/null", O_RDWR);
    // Kept in the run's folder so that Run can quote its last line when the game fails.
    const int err = open((folder / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
    }
    if (err >= 0) dup2(err, STDERR_FILENO);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice. Since the folder changes before execv, a relative game
    // path would be looked up inside the run's folder.
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The pointers refer to the strings in args, which must stay unchanged until execv; the null
    // marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

// Entries are appended to `out` as they are read, so attempts and purchases survive even when the
// summary is missing and the result is false.
bool ParseReport(const std::string& text, RunResult* out) {
    std::istringstream lines(text);
    std::string line;
    bool summary = false;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        // With exceptions off, a line cut short in mid-write comes back as discarded and is
        // skipped instead of ending the parse.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("kind")) continue;
        const std::string kind = j["kind"];
        if (kind == "attempt") {
            Attempt a;
            a.n = j.value("n", 0);
            a.level = j.value("level", 0);
            a.cleared = j.value("result", "") == "clear";
            a.continues = j.value("continues", 0);
            a.start = j.value("start", 0.0);
            a.play = j.value("play", 0.0);
            a.coins = j.value("coins", 0LL);
            a.bursts = j.value("bursts", 0);
            a.gold = j.value("gold", 0LL);
            // Taken only with exactly four entries, the size of the array; otherwise the zeros
            // stay.
            if (j.contains("upgrades") && j["upgrades"].size() == 4)
                for (int i = 0; i < 4; ++i) a.upgrades[i] = j["upgrades"][i];
            if (j.contains("startUpgrades") && j["startUpgrades"].size() == 4)
                for (int i = 0; i < 4; ++i) a.startUpgrades[i] = j["startUpgrades"][i];
            out->attempts.push_back(a);
        } else if (kind == "purchase") {
            Purchase p;
            p.t = j.value("t", 0.0);
            p.level = j.value("level", 0);
            p.upgrade = j.value("upgrade", 0);
            p.to = j.value("to", 0);
            p.price = j.value("price", 0LL);
            out->purchases.push_back(p);
        } else if (kind == "summary") {
            summary = true;
            out->simulated = j.value("t", 0.0);
            out->wall = j.value("wall", 0.0);
            out->physics = j.value("physics", 0.0);
            out->logic = j.value("logic", 0.0);
            out->agent = j.value("agent", 0.0);
        }
    }
    if (!summary) out->error = "the game wrote no summary";
    return summary;
}

std::vector<RunResult> RunPool::Run(const std::vector<RunSpec>& specs,
                                    const std::function<void(std::size_t)>& progress) {
    // Sized up front, so each run fills its own slot and the order matches the specs whatever
    // finishes first.
    std::vector<RunResult> results(specs.size());
    std::map<pid_t, Running> running;
    std::size_t next = 0, done = 0;
    while (done < specs.size()) {
        while (next < specs.size() && static_cast<int>(running.size()) < m_jobs) {
            results[next].spec = specs[next];
            const fs::path folder = MakeRunFolder();
            const pid_t pid = folder.empty() ? -1 : Start(m_game, specs[next], folder);
            // Covers a missing folder as well as a failed fork. Such a run counts as done at once
            // and takes no job slot.
            if (pid < 0) {
                results[next].error = "cannot start the game: " + std::string(std::strerror(errno));
                ++done;
                if (progress) progress(done);
            } else {
                running[pid] = {next, folder};
            }
            ++next;
        }
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        // Also reached when the last starts all failed and no child is left to wait for.
        if (pid < 0) break;
        auto it = running.find(pid);
        // waitpid takes any child of this process, so one that wasn't started here is passed over.
        if (it == running.end()) continue;
        RunResult& r = results[it->second.index];
        r.ok = ParseReport(ReadAll(it->second.folder / "report.jsonl"), &r);
        // A bad exit overrides a readable report, though the parsed attempts are kept. Death by
        // signal 11 shows as 128 + 11 = 139. Without a newline in the text, rfind gives npos, and
        // adding 1 wraps to 0, so the whole text is quoted.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            r.ok = false;
            std::string err = ReadAll(it->second.folder / "stderr.txt");
            while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
            r.error =
                "the game ended with status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) +
                (err.empty() ? "" : ": " + err.substr(err.rfind('\n') + 1));
        }
        // With an error code, a folder that can't be removed doesn't throw and stop the batch.
        std::error_code ec;
        fs::remove_all(it->second.folder, ec);
        running.erase(it);
        ++done;
        if (progress) progress(done);
    }
    return results;
}

}  // namespace balance
