// Loading every data table of both phases from disk through TableManager (the asset store's
// worker reads the files, the frames deliver them through the ResourcesLoader, the readers turn
// them into rows), against the floor of that work: nlohmann-json parsing the same bytes, already
// in memory, into plain JSON values.
//
// Every sample starts with an empty asset cache, so the files are read again.
//
// BM_TableLoadRatio times both alternately in one run and reports
//   load_vs_parse = loading all tables / parsing their bytes
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/assets/AssetStore.h"

namespace {

const char* const kTables[] = {
    "t_language", "t_character",   "t_background", "t_ball",   "t_effect",
    "t_common",   "t_leveldesign", "t_ballcolor",  "t_coin",   "t_math",
    "t_sound",    "t_buygold",     "t_bg",         "t_google", "t_healthConfig1_1",
};

struct World {
    World() {
        engine.emplace();
        engine::AssetStore::Instance().SetRoot(engine::AssetStore::DefaultRoot());
        GameInfo::configInfo.balance.selectedConfig.idHpConfig = 1;
        for (const char* name : kTables) {
            std::ifstream in(std::filesystem::path(engine::AssetStore::DefaultRoot()) /
                             "TableDatas" / (std::string(name) + ".json"));
            std::ostringstream bytes;
            bytes << in.rdbuf();
            texts.push_back(bytes.str());
        }
        Load();  // warms the engine's own first-use work
    }
    ~World() { TableManager::Reset(); }

    // False when the tables did not all arrive (then the numbers mean nothing).
    bool Load() {
        engine::AssetStore::Instance().ClearCache();
        TableManager::FirstLoadTableAsync();
        TableManager::LoadTableAsync();
        for (int frame = 0; frame < 10; ++frame) {
            engine::AssetStore::Instance().WaitIdle();
            engine->RunSimulatedFrame();
            if (TableManager::isFirstDone() && TableManager::isDone()) return true;
        }
        return false;
    }
    void Parse() {
        for (const std::string& text : texts) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    }

    std::optional<engine::Engine> engine;
    std::vector<std::string> texts;
};

void BM_LoadAllTables(benchmark::State& state) {
    World w;
    for (auto _ : state)
        if (!w.Load()) state.SkipWithError("the tables did not load");
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMicrosecond);

void BM_ParseTableBytes(benchmark::State& state) {
    World w;
    for (auto _ : state) w.Parse();
}
BENCHMARK(BM_ParseTableBytes)->Unit(benchmark::kMicrosecond);

void BM_TableLoadRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    World w;
    Clock::duration load{}, parse{};
    for (auto _ : state) {
        auto start = Clock::now();
        if (!w.Load()) state.SkipWithError("the tables did not load");
        auto middle = Clock::now();
        w.Parse();
        load += middle - start;
        parse += Clock::now() - middle;
    }
    state.counters["load_vs_parse"] =
        parse.count() > 0 ? static_cast<double>(load.count()) / static_cast<double>(parse.count())
                          : 0.0;
}
BENCHMARK(BM_TableLoadRatio)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
