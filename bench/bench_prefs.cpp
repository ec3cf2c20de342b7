// The cost of the preference stores with a profile-sized text (about 2 KB, as the game saves
// at every lasting change): a durable write to the plain store, the same write sealed by the
// encrypted store, and reading it back (opening the seal; reads never touch the disk).
//
// BM_PrefsRatio times them alternately in one run, in a temporary folder, and reports:
//   sealed_vs_plain_write = EncryptedPrefs::SetString / PrefsStore::SetString
//   sealed_read_vs_write  = EncryptedPrefs::GetString / EncryptedPrefs::SetString
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "engine/prefs/EncryptedPrefs.h"
#include "engine/prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;

const engine::EncryptedPrefs::KeyTexts kKeys{"bnch0001", "bnch0002", "bnch0003", "bnch0004",
                                             "bnch0005"};

struct Stores {
    Stores()
        : dir(fs::temp_directory_path() /
              ("prefs-bench-" + std::to_string(std::random_device{}()))),
          plain(engine::PrefsStore::Open(dir / engine::PrefsStore::kFileName)),
          sealed(engine::EncryptedPrefs::Open(dir / engine::EncryptedPrefs::kFileName)),
          profile(2048, 'p') {
        sealed.Initialize(kKeys);
        sealed.SetString("playerData", profile);
    }
    ~Stores() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    engine::PrefsStore plain;
    engine::EncryptedPrefs sealed;
    std::string profile;

    // A different text every time: SQLite skips rewriting a row whose bytes are unchanged.
    const std::string& NextProfile() {
        profile[counter++ % profile.size()] ^= 1;
        return profile;
    }
    std::size_t counter = 0;
};

void BM_PlainWrite(benchmark::State& state) {
    Stores s;
    for (auto _ : state) benchmark::DoNotOptimize(s.plain.SetString("playerData", s.NextProfile()));
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMicrosecond);

void BM_SealedWrite(benchmark::State& state) {
    Stores s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.sealed.SetString("playerData", s.NextProfile()));
}
BENCHMARK(BM_SealedWrite)->Unit(benchmark::kMicrosecond);

void BM_SealedRead(benchmark::State& state) {
    Stores s;
    for (auto _ : state) benchmark::DoNotOptimize(s.sealed.GetString("playerData"));
}
BENCHMARK(BM_SealedRead)->Unit(benchmark::kMicrosecond);

void BM_PrefsRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Stores s;
    Clock::duration plainWrite{}, sealedWrite{}, sealedRead{};
    auto timed = [](Clock::duration& total, auto&& fn) {
        const auto start = Clock::now();
        fn();
        total += Clock::now() - start;
    };
    for (auto _ : state) {
        timed(plainWrite,
              [&] { benchmark::DoNotOptimize(s.plain.SetString("p", s.NextProfile())); });
        timed(sealedWrite,
              [&] { benchmark::DoNotOptimize(s.sealed.SetString("p", s.NextProfile())); });
        timed(sealedRead, [&] { benchmark::DoNotOptimize(s.sealed.GetString("p")); });
    }
    auto ratio = [](Clock::duration a, Clock::duration b) {
        return b.count() > 0 ? static_cast<double>(a.count()) / static_cast<double>(b.count())
                             : 0.0;
    };
    state.counters["sealed_vs_plain_write"] = ratio(sealedWrite, plainWrite);
    state.counters["sealed_read_vs_write"] = ratio(sealedRead, sealedWrite);
}
BENCHMARK(BM_PrefsRatio)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
