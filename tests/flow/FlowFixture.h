#pragma once
// An engine per test with the interface root and camera the screens look up, the game's real
// assets, the scene flow, the trace lines of the test and pointer input held from the next
// frame on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/BuiltinComponents.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Trace.h"
#include "engine/assets/AssetStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "flow/ScenePlayStateManager.h"
#include "framework/FrameworkComponents.h"
#include "screens/UIHooks.h"

namespace flowtest {

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterBuiltinComponents();
        RegisterFrameworkComponents();
        ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(engine::AssetStore::DefaultRoot()));
        engine::EngineOptions options;
        options.screenWidth = 1080;
        options.screenHeight = 1920;
        engine = std::make_unique<engine::Engine>(options);
        engine->AddHook(engine::Engine::Phase::Input, [this](float) {
            if (auto f = std::exchange(feed, nullptr)) f(engine->GetInput());
        });
        engine::Trace::SetTap(
            [this](const nlohmann::ordered_json& line) { trace.push_back(line); });

        engine::GameObject* cameraObject = scene().CreateGameObject("UICamera");
        cameraObject->transform().SetPosition({100, 0, -10});
        auto* uiCamera = cameraObject->AddComponent<engine::Camera>();
        uiCamera->cullingMask = 1u << engine::Camera::kUILayer;
        uiCamera->clearFlags = engine::Camera::ClearFlags::Depth;
        uiCamera->depth = 1;
        canvasObject = scene().CreateGameObject("Canvas");
        canvasObject->SetLayer(engine::Camera::kUILayer);
        canvasObject->AddComponent<engine::Canvas>()->SetWorldCamera(uiCamera);

        GameInfo::isNewUser = true;  // the lobby then asks for no screens beyond two
        flow = ScenePlayStateManager::Instance();
    }

    void TearDown() override {
        engine::Trace::SetTap(nullptr);
        engine.reset();
        ScenePlayStateManager::SetBattleHooks({});
        UIHooks::Reset();
        TableManager::Reset();
        GameInfo::account = Account();
        GameInfo::isNewUser = false;
    }

    engine::Scene& scene() { return engine->GetScene(); }
    void Frames(int n) { engine->RunFrames(n); }
    // Lets the asset store answer what was asked, then runs the frames that deliver it.
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            engine::AssetStore::Instance().WaitIdle();
            engine->RunSimulatedFrame();
        }
    }
    // From the next frame on, the pointer is held at the centre of the screen.
    void HoldPointer() {
        feed = [](engine::InputState& input) { input.PointerDown({540, 960}); };
    }
    ScenePlayState State() const { return flow->GetScenePlayState(); }
    // In the lobby just entered, a touch held from the next frame on plays once the 0.2 s
    // delay (twelve frames) has passed, not a few frames before.
    void ExpectHeldTouchPlaysAfterTheDelay() {
        HoldPointer();
        Frames(10);
        EXPECT_EQ(State(), ScenePlayState::ScenePlayStateLobby);
        Frames(4);
        EXPECT_EQ(State(), ScenePlayState::ScenePlayStatePlay);
    }

    std::vector<nlohmann::ordered_json> TraceOf(const std::string& kind) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : trace)
            if (line.value("kind", "") == kind) out.push_back(line);
        return out;
    }

    std::unique_ptr<engine::Engine> engine;
    engine::GameObject* canvasObject = nullptr;
    ScenePlayStateManager* flow = nullptr;
    std::function<void(engine::InputState&)> feed;
    std::vector<nlohmann::ordered_json> trace;
};

}  // namespace flowtest
