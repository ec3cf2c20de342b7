#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Trace.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSystem.h"

// A 16-bit PCM WAV of `seconds` of a quiet tone, as the asset store would hand it over.
inline std::vector<unsigned char> MakeWav(double seconds, int rate = 44100, int channels = 1,
                                          int bits = 16) {
    auto frames = static_cast<std::uint32_t>(seconds * rate + 0.5);
    std::uint32_t blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
    std::uint32_t dataSize = frames * blockAlign;
    std::vector<unsigned char> b;
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    put(36 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate) * blockAlign, 4);
    put(blockAlign, 2);
    put(static_cast<std::uint32_t>(bits), 2);
    tag("data");
    put(dataSize, 4);
    for (std::uint32_t i = 0; i < dataSize; ++i)
        b.push_back(static_cast<unsigned char>((i * 7) & 0x0f));
    return b;
}

inline std::shared_ptr<engine::AudioClip> MakeClip(double seconds, const std::string& key) {
    return std::make_shared<engine::AudioClip>(MakeWav(seconds), key);
}

// One engine per test on the simulated clock, with the trace's lines collected.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy device unless the runner chose one: tests never open a real speaker.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine = std::make_unique<engine::Engine>();
        engine::Trace::SetTap(
            [this](const nlohmann::ordered_json& line) { trace.push_back(line); });
    }
    void TearDown() override {
        engine::Trace::SetTap(nullptr);
        engine.reset();
    }
    engine::Scene& scene() { return engine->GetScene(); }
    std::vector<nlohmann::ordered_json> Lines(const std::string& kind) const {
        std::vector<nlohmann::ordered_json> out;
        for (auto& l : trace)
            if (l["kind"] == kind) out.push_back(l);
        return out;
    }
    // Frames of the simulated clock covering `seconds`.
    int Frames(double seconds) const {
        return static_cast<int>(seconds / engine::Engine::kSimulatedFrame + 0.5);
    }

    std::unique_ptr<engine::Engine> engine;
    std::vector<nlohmann::ordered_json> trace;
};
