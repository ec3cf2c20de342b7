#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Trace.h"

using Steps = std::vector<std::string>;

// One engine per test on the simulated clock, with the diagnostics and trace lines captured.
class FrameworkTest : public ::testing::Test {
protected:
    struct Diagnostic {
        engine::LogLevel level;
        std::string text;
    };

    void SetUp() override {
        engine = std::make_unique<engine::Engine>();
        previousListener =
            engine::Log::SetListener([this](engine::LogLevel level, const std::string& text) {
                diagnostics.push_back({level, text});
            });
        engine::Trace::SetTap(
            [this](const nlohmann::ordered_json& line) { trace.push_back(line); });
    }
    void TearDown() override {
        engine.reset();
        engine::Trace::SetTap(nullptr);
        engine::Log::SetListener(std::move(previousListener));
    }

    engine::Scene& scene() { return engine->GetScene(); }
    // Frames covering that many simulated seconds, plus one so a wait ending on it resumes.
    void RunSeconds(double seconds) {
        engine->RunFrames(static_cast<int>(seconds * 60.0 + 0.5) + 1);
    }

    std::vector<std::string> DiagnosticsAt(engine::LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& d : diagnostics)
            if (d.level == level) out.push_back(d.text);
        return out;
    }

    // Declared before the engine so hooks that run at shutdown can still record.
    Steps log;
    std::vector<Diagnostic> diagnostics;
    std::vector<nlohmann::ordered_json> trace;
    engine::Log::Listener previousListener;
    std::unique_ptr<engine::Engine> engine;
};
