// Every sound the shipped sound table names: present, decodable, audible, and for effects short.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/Engine.h"
#include "engine/assets/AssetRefs.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/ClipInfo.h"

namespace {

// Gathers the names into a set, so a sound shared by several rows or fields is tested once. A
// table that can't be read fails the running test here and gives an empty set, so the caller's
// list of expected names fails too.
std::set<std::string> TableSounds() {
    std::set<std::string> names;
    std::ifstream in(engine::AssetStore::DefaultRoot() + "/TableDatas/t_sound.json");
    // The false turns exceptions off: a missing or malformed file gives a discarded value, which
    // is not an array, and the checks below catch it.
    const nlohmann::json rows = nlohmann::json::parse(in, nullptr, false);
    EXPECT_TRUE(rows.is_array() && !rows.empty()) << "t_sound.json";
    if (!rows.is_array()) return names;
    for (const nlohmann::json& row : rows)
        for (const char* field : {"audioName1", "audioName2", "audioName3"})
            if (const std::string name = row.value(field, ""); !name.empty()) names.insert(name);
    return names;
}

// The loudest sample of a 16-bit WAV, 0..1, decoded by SDL rather than by the game's loader.
double Peak(const engine::AudioClip& clip, double* seconds) {
    const auto& bytes = clip.Bytes();
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close the memory stream itself, on failure too. A failed load returns -1.0,
    // below any real peak, and leaves *seconds as the caller set it.
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &spec,
                        &data, &length))
        return -1.0;
    int peak = 0;
    // Any other sample format leaves the peak at 0, which fails the caller's lower bound of 0.2.
    if (spec.format == AUDIO_S16LSB) {
        const auto* samples = reinterpret_cast<const std::int16_t*>(data);
        // length is in bytes and covers all channels: 88200 bytes of mono at 44100 Hz are 44100
        // samples, so 1 second. Widening to int before abs lets -32768 become 32768, a peak of
        // exactly 1.0.
        for (Uint32 i = 0; i < length / 2; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
        *seconds = static_cast<double>(length) / 2 / spec.channels / spec.freq;
    }
    SDL_FreeWAV(data);
    return peak / 32768.0;
}

TEST(SoundFiles, EverySoundTheTableNamesDecodesAndIsHeard) {
    assets_test::LogCapture log;
    engine::Engine engine;
    ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(engine::AssetStore::DefaultRoot()));
    const std::set<std::string> names = TableSounds();
    // The interface's and the result screens' sounds are in it, not only the battle's.
    for (const char* played : {"button", "tap_button", "popup_nomal", "score_best", "bonus_coin",
                               "clear_level", "title_rogo", "continue"})
        EXPECT_TRUE(names.contains(played)) << played;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::shared_ptr<engine::AudioClip> clip = engine::LoadSoundNow("Sound/" + name);
        // The rest dereferences clip, so a missing sound ends the whole test and the names after
        // it go unchecked.
        ASSERT_NE(clip, nullptr);
        const double length = engine::ClipLengthSeconds(*clip);
        double decoded = 0.0;
        const double peak = Peak(*clip, &decoded);
        EXPECT_GT(peak, 0.2) << "16-bit PCM with something to hear";
        EXPECT_LT(peak, 1.0) << "clipped";
        // The engine's length and SDL's must agree to within a millisecond.
        EXPECT_NEAR(decoded, length, 0.001);
        // Music loops run for bars; every effect is over within a second.
        if (name.starts_with("BGM"))
            EXPECT_GT(length, 4.0);
        else
            EXPECT_LT(length, 1.0);
    }
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

}  // namespace
