#pragma once
// One engine per test on the simulated clock, a fresh data folder, the trace captured, and
// helpers to wait for answers and to tap the stand-ins' buttons.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RunSettings.h"
#include "engine/Trace.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "support/TempDir.h"

namespace standintest {

class StandinTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedSettings = engine::RunSettings::Current();
        engine::RunSettings settings;
        settings.headless = true;
        settings.dataDir = dataDir;
        engine::RunSettings::Set(settings);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        engine::Trace::SetTap(
            [this](const nlohmann::ordered_json& line) { trace.push_back(line); });
        MakeEngine();
    }

    void TearDown() override {
        engine.reset();
        engine::Trace::SetTap(nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        engine::RunSettings::Set(m_savedSettings);
    }

    // A new engine, as after a restart of the app (the test remakes its clients).
    void MakeEngine() {
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        engine->AddHook(engine::Engine::Phase::Input, [this](float) {
            if (!m_feed) return;
            auto feed = std::move(m_feed);
            m_feed = nullptr;
            feed(engine->GetInput());
        });
    }

    void SetOffline(bool offline) {
        engine::RunSettings settings = engine::RunSettings::Current();
        settings.offline = offline;
        engine::RunSettings::Set(settings);
    }

    // One frame; `input` runs in its input phase.
    void Frame(std::function<void(engine::InputState&)> input = {}) {
        m_feed = std::move(input);
        engine->RunSimulatedFrame();
    }
    // Frames until `done` holds, at most `maxFrames`; whether it held.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 30) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // A press and release in one frame at the middle of the button.
    void Tap(engine::Button* button) {
        ASSERT_NE(button, nullptr);
        Frame();  // lays the canvas out
        auto* rt = button->GetComponent<engine::RectTransform>();
        const engine::Rect r = rt->GetScreenRect();
        const engine::Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
        Frame([at](engine::InputState& in) {
            in.PointerDown(at);
            in.PointerUp(at);
        });
    }
    void Back() {
        Frame([](engine::InputState& in) { in.Back(); });
    }

    std::vector<nlohmann::ordered_json> TraceOf(const std::string& kind) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : trace)
            if (line["kind"] == kind) out.push_back(line);
        return out;
    }

    test_support::TempDir dataFolder{"sdkstandins"};
    std::string dataDir = dataFolder.path();
    std::unique_ptr<engine::Engine> engine;
    std::vector<nlohmann::ordered_json> trace;

private:
    engine::RunSettings m_savedSettings;
    std::function<void(engine::InputState&)> m_feed;
};

}  // namespace standintest
