#pragma once
// An engine per test on the simulated clock, a temporary asset root with pool templates, a
// small pooled component, and the diagnostics of the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/ComponentRegistry.h"
#include "framework/MnExtention.h"
#include "framework/MnIPools.h"

namespace pools_test {

// A pooled object that counts what its pool does to it.
struct TestPooled : MnExtention, MnIPools {
    int awakes = 0;
    int switchedOn = 0;
    void Kel_OnAwake() override { ++awakes; }
    void SetActive(bool active) override {
        if (active) ++switchedOn;
        MnIPools::SetActive(active);
    }
};

// Another pooled class, for a Pop of the wrong type.
struct OtherPooled : MnExtention, MnIPools {};

inline const char* kManifest = R"({
  "folders": [
    {"prefix": "Prefabs/", "dir": "Prefabs", "kind": "template", "ext": [".json"]},
    {"prefix": "TableDatas/", "dir": "TableDatas", "kind": "text", "ext": [".json"]},
    {"prefix": "Textures/", "dir": "Textures", "kind": "image", "ext": [".png"]},
    {"prefix": "Sound/", "dir": "Sound", "kind": "sound", "ext": [".wav"]}
  ]
})";

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ComponentRegistry::Register(
            "TestPooled", [](engine::GameObject& o, const nlohmann::json&, std::string*) {
                return static_cast<engine::Component*>(o.AddComponent<TestPooled>());
            });
        engine = std::make_unique<engine::Engine>();
        using assets_test::WriteFile;
        WriteFile((dir / "manifest.json").string(), kManifest);
        WriteFile((dir / "Prefabs/Ball/Ball_1.json").string(),
                  R"({"name": "Ball_1", "components": [{"type": "TestPooled"}],
                      "children": [{"name": "Face"}]})");
        WriteFile((dir / "Prefabs/Ball/Ball_2.json").string(),
                  R"({"name": "Ball_2", "components": [{"type": "TestPooled"}]})");
        WriteFile((dir / "Prefabs/Plain/Plain.json").string(), R"({"name": "Plain"})");
        WriteFile((dir / "Prefabs/UI/UI_Top.json").string(),
                  R"({"name": "UI_Top", "position": [1, 2], "children": [{"name": "Bar"}]})");
        WriteFile((dir / "TableDatas/t_ball.json").string(), R"([{"index": 1}])");
        assets_test::WritePng((dir / "Textures/dot.png").string(), 2, 2, 0xFFFFFFFFu);
        ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(dir.path().string()));
    }
    void TearDown() override { engine.reset(); }

    engine::Scene& scene() { return engine->GetScene(); }
    // Lets the store answer everything asked so far, then runs the frame that delivers it.
    void Settle() {
        engine::AssetStore::Instance().WaitIdle();
        engine->RunSimulatedFrame();
    }
    int ErrorsWith(const std::string& part) const {
        int n = 0;
        for (const auto& e : log.Errors()) n += e.find(part) != std::string::npos;
        return n;
    }

    // Declared first so the capture outlives the engine's shutdown messages.
    assets_test::LogCapture log;
    assets_test::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace pools_test
