#pragma once
// An engine per test on the simulated clock with a screen of the test's size, a main camera
// carrying MainCamera, a temporary asset root (templates and sounds written by the test), the
// tables the presentation services read, and the trace and diagnostics of the test.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/GameInfo.h"
#include "data/OptionInfo.h"
#include "data/TableManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Trace.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/render/Camera.h"
#include "flow/presentation/BackGroundManager.h"
#include "flow/presentation/Effect.h"
#include "flow/presentation/FontChange.h"
#include "flow/presentation/MainCamera.h"

namespace presentation_test {

inline const char* kManifest = R"({
  "folders": [
    {"prefix": "Prefabs/", "dir": "Prefabs", "kind": "template", "ext": [".json"]},
    {"prefix": "Sound/", "dir": "Sound", "kind": "sound", "ext": [".wav"]}
  ]
})";

// Loads a table text into a fresh reader.
template <class Reader>
std::shared_ptr<Reader> LoadTable(const nlohmann::json& rows) {
    auto reader = std::make_shared<Reader>();
    EXPECT_TRUE(reader->TextFileRead(rows.dump()));
    return reader;
}

struct Screen {
    int width = 1080;
    int height = 1920;
    bool notched = false;  // safe area 100 px short of the display at the top
};

class PresentationTest : public ::testing::Test {
protected:
    void SetUp() override { MakeEngine({}); }
    void TearDown() override {
        if (HasFailure())
            for (const auto& [level, line] : log.lines) std::cerr << "  log: " << line << "\n";
        engine.reset();
        engine::Trace::SetTap(nullptr);
        TableManager::Reset();
        BackGroundManager::getBattleBackground = nullptr;
        BackGroundManager::setBattleBackground = nullptr;
        OptionInfo::Sound = 0;
        OptionInfo::Vibration = 0;
        OptionInfo::Language = 0;
        GameInfo::account = Account();
    }

    // A new engine (the old one goes first) with the screen, a main camera at (0, 0, −10) and
    // the test's asset root.
    void MakeEngine(Screen screen) {
        engine.reset();
        engine::EngineOptions options;
        options.screenWidth = screen.width;
        options.screenHeight = screen.height;
        engine = std::make_unique<engine::Engine>(options);
        if (screen.notched)
            engine->SetSafeArea(
                {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height - 100)});
        engine::GameObject* o = scene().CreateGameObject("Main Camera");
        o->SetTag("MainCamera");
        o->transform().SetPosition({0, 0, -10});
        camera = o->AddComponent<engine::Camera>();
        mainCamera = o->AddComponent<MainCamera>();
        UseTestAssets();
        engine::Trace::SetTap(
            [this](const nlohmann::ordered_json& line) { trace.push_back(line); });
    }

    void UseTestAssets() {
        if (!wroteManifest) {
            assets_test::WriteFile((dir / "manifest.json").string(), kManifest);
            wroteManifest = true;
        }
        ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(dir.path().string()));
    }
    void WriteTemplate(const std::string& key, const nlohmann::json& object) {
        assets_test::WriteFile((dir / (key + ".json")).string(), object.dump());
    }
    // A sound of `seconds` under "Sound/<name>".
    void WriteSound(const std::string& name, double seconds = 0.5) {
        assets_test::WriteFile((dir / ("Sound/" + name + ".wav")).string(),
                               assets_test::WavBytes(static_cast<int>(seconds * 8000)));
    }

    engine::Scene& scene() { return engine->GetScene(); }
    // Lets the store answer everything asked so far, then runs the frames that deliver it
    // (the loader's routines pick the answers up on the frame after).
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            engine::AssetStore::Instance().WaitIdle();
            engine->RunSimulatedFrame();
        }
    }
    void Frames(int n) { engine->RunFrames(n); }

    std::vector<nlohmann::ordered_json> TraceOf(const std::string& kind) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : trace)
            if (line.value("kind", "") == kind) out.push_back(line);
        return out;
    }
    int ErrorsWith(const std::string& part) const {
        int n = 0;
        for (const auto& e : log.Errors()) n += e.find(part) != std::string::npos;
        return n;
    }

    // Declared first so the capture outlives the engine's shutdown messages.
    assets_test::LogCapture log;
    assets_test::TempDir dir;
    bool wroteManifest = false;
    std::unique_ptr<engine::Engine> engine;
    engine::Camera* camera = nullptr;
    MainCamera* mainCamera = nullptr;
    std::vector<nlohmann::ordered_json> trace;
};

}  // namespace presentation_test
