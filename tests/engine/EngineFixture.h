#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

// One engine per test, on the simulated clock.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine = std::make_unique<engine::Engine>(); }
    void TearDown() override { engine.reset(); }
    engine::Scene& scene() { return engine->GetScene(); }
    // Outlives the engine, so hooks that run at shutdown can still record.
    std::vector<std::string> log;
    std::unique_ptr<engine::Engine> engine;
};

// Records lifecycle calls as "name:Hook" into a shared log.
struct Recorder : engine::Component {
    Recorder(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void Awake() override { log->push_back(name + ":Awake"); }
    void OnEnable() override { log->push_back(name + ":OnEnable"); }
    void OnDisable() override { log->push_back(name + ":OnDisable"); }
    void Start() override { log->push_back(name + ":Start"); }
    void Update(float) override { log->push_back(name + ":Update"); }
    void FixedUpdate(float) override { ++fixedSteps; }
    void OnDestroy() override { log->push_back(name + ":OnDestroy"); }
    std::vector<std::string>* log;
    std::string name;
    int fixedSteps = 0;
};
