// The cost of one profile save and one profile load as the game does them, against the backend
// stand-in on a temporary data folder, with a signed-in user:
//   save: the profile record filled from the account, sealed into the encrypted store, and the
//         cloud write queued and run to the hosted side (the frames until it is taken);
//   load: the cloud read, the comparison with the device's copy and the installation (the
//         frames until its completion).
//
// BM_ProfileRatio times them alternately in one run together with a bare sealed write of the
// same text, and reports:
//   save_vs_sealed_write = SavePlayerData (device + cloud) / EncryptedPrefs::SetString
//   load_vs_save         = LoadPlayerData / SavePlayerData
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/Settings.h"
#include "engine/Engine.h"
#include "engine/RunSettings.h"
#include "engine/prefs/EncryptedPrefs.h"
#include "services/FirebaseManager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxFrames = 120;

class Game {
public:
    Game()
        : m_dir(fs::temp_directory_path() /
                ("profile-bench-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(m_dir);
        engine::RunSettings run;
        run.headless = true;
        run.dataDir = m_dir.string();
        engine::RunSettings::Set(run);
        Settings settings;
        settings.prefsCipherKey1 = "bnch0001";
        settings.prefsCipherKey2 = "bnch0002";
        settings.prefsCipherKey3 = "bnch0003";
        settings.prefsCipherKey4 = "bnch0004";
        settings.prefsCipherKey5 = "bnch0005";
        Settings::Set(settings);
        sdk::backend::BackendOptions options;
        options.dataDir = m_dir.string();
        FirebaseManager::SetBackendOptions(options);
        GameInfo::account = Account{};

        m_engine = std::make_unique<engine::Engine>();
        LocalDataStorage::Initialize();
        int status = -1;
        FirebaseManager::Instance()->Initialized([&status](int s) { status = s; });
        RunUntil([&] { return status != -1; });
        if (status != FirebaseManager::kAvailable) return;
        FirebaseManager::Instance()->GetAuth()->SignInAnonymously();
        RunUntil([] { return !GameInfo::account.uid.empty(); });
        uid = GameInfo::account.uid;
        ok = !uid.empty() && Load();
    }
    ~Game() {
        m_engine.reset();
        LocalDataStorage::Close();
        FirebaseManager::SetBackendOptions(std::nullopt);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    template <class Done>
    void RunUntil(Done done) {
        for (int i = 0; i < kMaxFrames && !done(); ++i) m_engine->RunSimulatedFrame();
    }

    // Every save differs (the gold changes), as the game's saves do.
    void Save() {
        GameInfo::account.set_gold(GameInfo::account.gold() + 1);
        LocalDataStorage::SavePlayerData(uid);
        sdk::backend::Database& db = FirebaseManager::Instance()->GetApp()->GetDatabase();
        RunUntil([&db] { return db.PendingWriteCount() == 0; });
    }
    bool Load() {
        bool done = false;
        LocalDataStorage::LoadPlayerData(uid, [&done] { done = true; });
        RunUntil([&done] { return done; });
        return done;
    }

    std::string uid;
    bool ok = false;

private:
    fs::path m_dir;
    std::unique_ptr<engine::Engine> m_engine;
};

void BM_ProfileSave(benchmark::State& state) {
    Game game;
    if (!game.ok) return state.SkipWithError("the backend did not start");
    for (auto _ : state) game.Save();
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

void BM_ProfileLoad(benchmark::State& state) {
    Game game;
    if (!game.ok) return state.SkipWithError("the backend did not start");
    game.Save();
    for (auto _ : state) benchmark::DoNotOptimize(game.Load());
}
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMicrosecond);

void BM_ProfileRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Game game;
    if (!game.ok) return state.SkipWithError("the backend did not start");
    Clock::duration save{}, load{}, sealed{};
    auto timed = [](Clock::duration& total, auto&& fn) {
        const auto start = Clock::now();
        fn();
        total += Clock::now() - start;
    };
    std::string text = GameInfo::account.playerInfo.ToJson();
    std::size_t flip = 0;
    for (auto _ : state) {
        timed(save, [&] { game.Save(); });
        timed(load, [&] { benchmark::DoNotOptimize(game.Load()); });
        text[flip++ % text.size()] ^= 1;  // SQLite skips rewriting unchanged bytes
        timed(sealed, [&] {
            benchmark::DoNotOptimize(LocalDataStorage::EncryptedStore().SetString("bench", text));
        });
    }
    auto ratio = [](Clock::duration a, Clock::duration b) {
        return b.count() > 0 ? static_cast<double>(a.count()) / static_cast<double>(b.count())
                             : 0.0;
    };
    state.counters["save_vs_sealed_write"] = ratio(save, sealed);
    state.counters["load_vs_save"] = ratio(load, save);
}
BENCHMARK(BM_ProfileRatio)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
