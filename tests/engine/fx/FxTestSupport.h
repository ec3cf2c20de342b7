#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Colorable.h"
#include "engine/render/RenderContext.h"

// One engine per test on the simulated clock, with the diagnostics of the test captured.
class FxTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{.seed = 7});
        previous = engine::Log::SetListener(
            [this](engine::LogLevel, const std::string& m) { diagnostics.push_back(m); });
    }
    void TearDown() override {
        // The engine goes first: whatever it logs while shutting down still reaches the capturing
        // listener, which uses `this`. Only then is the earlier listener put back.
        engine.reset();
        engine::Log::SetListener(previous);
    }
    engine::Scene& scene() { return engine->GetScene(); }
    engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        return scene().CreateGameObject(name, parent);
    }
    // Frames of the simulated clock that make `seconds`.
    void RunSeconds(double seconds) { engine->RunFrames(static_cast<int>(seconds * 60.0 + 0.5)); }
    int DiagnosticsWith(const std::string& part) const {
        int n = 0;
        // The comparison adds 0 or 1, so a message that holds `part` twice counts once.
        for (const auto& d : diagnostics) n += d.find(part) != std::string::npos;
        return n;
    }

    std::unique_ptr<engine::Engine> engine;
    std::vector<std::string> diagnostics;
    engine::Log::Listener previous;
};

// Stands in for a sprite or a text: something with a tint.
struct Tint : engine::Component, engine::Colorable {
    engine::Color color = engine::Color::white();
    engine::Color GetColor() const override { return color; }
    void SetColor(engine::Color c) override { color = c; }
};

// Records what a Renderable draws.
struct RecordingContext : engine::RenderContext {
    struct Quad {
        engine::Vector2 at;
        engine::Vector2 size;
        engine::Color color;
        bool textured;
    };
    std::vector<Quad> quads;
    SDL_Renderer* Sdl() override { return nullptr; }
    // The unnamed arguments are dropped; only position, size and tint are kept, and the quad is
    // marked as textured.
    void DrawTexture(engine::Texture&, const engine::Rect&, engine::Vector2 at,
                     engine::Vector2 size, engine::Vector2, float, engine::Color tint) override {
        quads.push_back({at, size, tint, true});
    }
    void FillRect(engine::Vector2 at, engine::Vector2 size, engine::Color color) override {
        quads.push_back({at, size, color, false});
    }
    // World coordinates pass through unchanged, so recorded positions compare directly with
    // transform positions.
    engine::Vector2 WorldToPixels(engine::Vector2 w) const override { return w; }
    float PixelsPerWorldUnit() const override { return 108.0f; }
};
