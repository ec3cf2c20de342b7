// How fast the balance simulator's games run: simulated seconds per wall-clock second of one
// headless autoplay game (no rendering, dummy audio, no screenshots), with the share of its
// frame time spent in physics, game logic, the agent and everything else; and how the
// throughput of several such games side by side grows with the number of cores.
//
//   ./build/bench_autoplay
//   BENCH_MAX_JOBS=6 ./build/bench_autoplay   (the scaling test's largest count; default: all)
//
// Counters of BM_OneGame: sim_per_wall, physics, logic, agent, other (shares of wall time).
// Counters of BM_Scaling: speedup_2, speedup_4, speedup_max (throughput against one game at a
// time, measured in the same run) and max_jobs.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Summary {
    double simulated = 0, wall = 0, physics = 0, logic = 0, agent = 0;
};

fs::path Folder(int i) {
    const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
    return base / ("bench-autoplay-" + std::to_string(getpid()) + "-" + std::to_string(i));
}

pid_t Start(int i, double seconds) {
    const fs::path dir = Folder(i);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> args = {GAME_BINARY,
                                     "--headless",
                                     "--seed",
                                     std::to_string(100 + i),
                                     "--data-dir",
                                     (dir / "data").string(),
                                     "--frames",
                                     std::to_string(static_cast<int>(seconds * 60)),
                                     "--autoplay",
                                     "--autoplay-report",
                                     (dir / "r.jsonl").string()};
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

Summary Collect(int i) {
    Summary s;
    std::ifstream in(Folder(i) / "r.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || j.value("kind", "") != "summary") continue;
        s = {j.value("t", 0.0), j.value("wall", 0.0), j.value("physics", 0.0),
             j.value("logic", 0.0), j.value("agent", 0.0)};
    }
    fs::remove_all(Folder(i));
    return s;
}

// Runs `jobs` games of `seconds` side by side; simulated seconds per wall second of them all.
double Throughput(int jobs, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (int i = 0; i < jobs; ++i) pids.push_back(Start(i, seconds));
    for (pid_t p : pids) waitpid(p, nullptr, 0);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double simulated = 0;
    for (int i = 0; i < jobs; ++i) simulated += Collect(i).simulated;
    return simulated / wall;
}

void BM_OneGame(benchmark::State& state) {
    Summary total;
    for (auto _ : state) {
        waitpid(Start(0, 600), nullptr, 0);
        const Summary s = Collect(0);
        total.simulated += s.simulated;
        total.wall += s.wall;
        total.physics += s.physics;
        total.logic += s.logic;
        total.agent += s.agent;
    }
    if (total.wall <= 0) {
        state.SkipWithError("the game wrote no summary");
        return;
    }
    state.counters["sim_per_wall"] = total.simulated / total.wall;
    state.counters["physics"] = total.physics / total.wall;
    state.counters["logic"] = total.logic / total.wall;
    state.counters["agent"] = total.agent / total.wall;
    state.counters["other"] = 1.0 - (total.physics + total.logic + total.agent) / total.wall;
}
BENCHMARK(BM_OneGame)->Unit(benchmark::kSecond)->Iterations(3);

void BM_Scaling(benchmark::State& state) {
    int most = static_cast<int>(std::thread::hardware_concurrency());
    if (const char* cap = std::getenv("BENCH_MAX_JOBS")) most = std::max(1, std::atoi(cap));
    double one = 0, two = 0, four = 0, max = 0;
    for (auto _ : state) {
        one = Throughput(1, 300);
        two = Throughput(2, 300);
        four = Throughput(4, 300);
        max = Throughput(most, 300);
    }
    state.counters["speedup_2"] = two / one;
    state.counters["speedup_4"] = four / one;
    state.counters["speedup_max"] = max / one;
    state.counters["max_jobs"] = most;
}
BENCHMARK(BM_Scaling)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
