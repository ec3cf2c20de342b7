#pragma once
// One engine and one temporary data folder per test; the backend is created (and re-created, to
// stand for a restart of the app) on that folder, and answers are awaited by running simulated
// frames up to a bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backend/core/Service.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "sdk/backend/Admin.h"
#include "sdk/backend/Analytics.h"
#include "sdk/backend/Auth.h"
#include "sdk/backend/Backend.h"
#include "sdk/backend/Database.h"
#include "sdk/backend/Messaging.h"
#include "support/LogCapture.h"
#include "support/StoreKinds.h"
#include "support/TempDir.h"

namespace backend_test {

using namespace sdk::backend;
using test_support::StoreKind;

using test_support::TempDir;

// What a server left in its folder and database, read as an operator would: the body of an
// admin call (null when the store can't be opened).
inline nlohmann::json StoredAnswer(const std::string& dataDir, const std::string& database,
                                   const std::string& op, const nlohmann::json& body) {
    hosted::ServiceOptions options;
    options.dataDir = dataDir;
    options.database = database;
    std::string error;
    auto service = hosted::Service::Open(options, &error);
    EXPECT_TRUE(service) << error;
    return service ? service->HandleTrusted(op, body).body : nlohmann::json();
}

// The app's rules file, whose paths these tests use.
inline std::string RulesPath() {
    return std::string(GAME_SOURCE_DIR) + "/assets/backend/rules.json";
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BackendTest : public ::testing::Test {
protected:
    static constexpr int kMaxFrames = 30;

    void SetUp() override { engine = std::make_unique<engine::Engine>(); }
    void TearDown() override {
        backend.reset();
        engine.reset();
    }

    // Creates the backend on the test's folder; a second call stands for a restart.
    Backend& Start(bool reachable = true, std::string configSeed = {}) {
        backend.reset();
        BackendOptions options;
        options.dataDir = dir.path();
        options.reachable = reachable;
        options.configSeedPath = std::move(configSeed);
        options.rulesPath = RulesPath();
        std::string error;
        backend = Backend::Create(options, &error);
        if (!backend) throw std::runtime_error("backend did not start: " + error);
        return *backend;
    }

    Auth& auth() { return backend->GetAuth(); }
    Database& db() { return backend->GetDatabase(); }
    DatabaseReference Ref(const std::string& path) { return db().GetReference(path); }
    std::unique_ptr<Admin> OpenAdmin() { return Admin::Open(dir.path()); }

    void Frames(int n) { engine->RunFrames(n); }

    // Runs frames until the task has finished (bounded).
    template <class T>
    Task<T> Await(Task<T> task) {
        for (int i = 0; i < kMaxFrames && !task.IsCompleted(); ++i) engine->RunSimulatedFrame();
        EXPECT_TRUE(task.IsCompleted()) << "no answer within " << kMaxFrames << " frames";
        return task;
    }

    // Signs in a new anonymous user and returns its id.
    std::string SignInAnonymously() {
        const auto task = Await(auth().SignInAnonymouslyAsync());
        EXPECT_TRUE(task.IsCompletedSuccessfully()) << task.Error().message;
        return task.Result() ? task.Result()->UserId() : std::string();
    }

    nlohmann::json ReadValue(const std::string& path) {
        const auto task = Await(Ref(path).GetValueAsync());
        EXPECT_TRUE(task.IsCompletedSuccessfully()) << path << ": " << task.Error().message;
        return task.Result().Value();
    }

    void Write(const std::string& path, const nlohmann::json& value) {
        const auto task = Await(Ref(path).SetValueAsync(value));
        EXPECT_TRUE(task.IsCompletedSuccessfully()) << path << ": " << task.Error().message;
    }

    TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<Backend> backend;
};

using test_support::LogCapture;

}  // namespace backend_test
