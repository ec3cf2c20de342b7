#pragma once
// Temporary asset roots with files written by the test, a diagnostics capture, and an engine
// per test on the simulated clock.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace assets_test {

namespace fs = std::filesystem;

using test_support::TempDir;

inline void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A w × h PNG filled with one ARGB colour.
inline void WritePng(const std::string& path, int w, int h, std::uint32_t argb) {
    fs::create_directories(fs::path(path).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, argb);
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// A mono 16-bit PCM WAV of `samples` samples of a square wave.
inline std::string WavBytes(int samples) {
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                           char((v >> 24) & 0xff)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
    std::string data;
    for (int i = 0; i < samples; ++i) data += u16((i / 20) % 2 ? 0x2000 : 0xE000);
    std::string fmt = u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) + u16(16);
    std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" +
                       u32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

inline const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline bool HaveDejaVu() {
    return fs::exists(kDejaVu);
}

using LogCapture = test_support::LogCapture;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine = std::make_unique<engine::Engine>(); }
    void TearDown() override { engine.reset(); }
    engine::Scene& scene() { return engine->GetScene(); }
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace assets_test
