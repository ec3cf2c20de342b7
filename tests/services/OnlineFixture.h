#pragma once
// One engine and one temporary data folder per test, with the online managers started as the
// game starts them: the preference stores, the backend (dependency check, then the backend on
// that folder), the anonymous sign-in and the attribution client. Restart() stands for a new
// run of the app on the same folder. Answers are awaited by running simulated frames up to a
// bound; the trace is captured.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analytics/Kel_AppsFlyer.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/OptionInfo.h"
#include "data/Settings.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/Trace.h"
#include "engine/prefs/EncryptedPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "sdk/backend/Admin.h"
#include "sdk/backend/Backend.h"
#include "sdk/identity/SignInClient.h"
#include "services/FirebaseManager.h"
#include "services/Kel_GoogleManager.h"
#include "services/StorageLinks.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace online_test {

inline std::string ConfigSeed() {
    return std::string(GAME_SOURCE_DIR) + "/assets/config/app-config.json";
}

// Deployment settings of the tests: keys of their own, ids the games stand-in accepts.
inline Settings TestSettings() {
    Settings s;
    s.APPSFLYER_DEV_KEY = "test-attribution-key";
    s.AUTH_WEBCLIENT_ID = "test-web-client";
    s.leaderboard_GoogleLevel = "board-level";
    s.leaderboard_GoogleScore = "board-score";
    s.leaderboard_GoogleballDestroy = "board-balls";
    s.prefsCipherKey1 = "k1k1k1k1";
    s.prefsCipherKey2 = "k2k2k2k2";
    s.prefsCipherKey3 = "k3k3k3k3";
    s.prefsCipherKey4 = "k4k4k4k4";
    s.prefsCipherKey5 = "k5k5k5k5";
    return s;
}

using test_support::LogCapture;

// The game's process-wide state as a fresh run has it.
inline void ResetGameState() {
    GameInfo::account = Account{};
    GameInfo::configInfo = ConfigInfo{};
    GameInfo::isNewUser = false;
    GameInfo::isDifferentAccount = false;
    GameInfo::isShowAchievement = false;
    GameInfo::isShowLeaderboard = false;
    GameInfo::countryCode.clear();
    XLib::XEncryptionDividedNumberManager::Clear();
    OptionInfo::Sound = 0;
    OptionInfo::Vibration = 0;
    OptionInfo::Language = 0;
}

class OnlineTest : public ::testing::Test {
protected:
    static constexpr int kMaxFrames = 60;

    void SetUp() override {
        m_savedRun = engine::RunSettings::Current();
        m_savedSettings = Settings::Current();
        SetRunSettings(false);
        Settings::Set(TestSettings());
        ::unsetenv(sdk::identity::SignInClient::kEmailVariable);
        engine::Trace::SetTap(
            [this](const nlohmann::ordered_json& line) { trace.push_back(line); });
        UseConfigSeed(true);
        ResetGameState();
        MakeEngine();
    }

    void TearDown() override {
        engine.reset();
        LocalDataStorage::Close();
        FirebaseManager::SetBackendOptions(std::nullopt);
        Kel_GoogleManager::SetHooks({});
        Kel_AppsFlyer::SetPlayTimerSource(nullptr);
        ::unsetenv(sdk::identity::SignInClient::kEmailVariable);
        engine::Trace::SetTap(nullptr);
        Settings::Set(m_savedSettings);
        engine::RunSettings::Set(m_savedRun);
        ResetGameState();
    }

    void SetRunSettings(bool offline) {
        engine::RunSettings run;
        run.headless = true;
        run.seed = 7;
        run.dataDir = dataDir;
        run.offline = offline;
        engine::RunSettings::Set(run);
    }

    // Backends made from now on seed "app/config" from the shipped file, or leave it absent.
    void UseConfigSeed(bool seed, std::optional<int> dependencyStatus = std::nullopt) {
        sdk::backend::BackendOptions options;
        options.dataDir = dataDir;
        if (seed) options.configSeedPath = ConfigSeed();
        options.dependencyStatus = dependencyStatus;
        FirebaseManager::SetBackendOptions(options);
    }

    // A new engine and the stores opened, as at the start of a run.
    void MakeEngine() {
        engine.reset();
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{7});
        StorageLinks::Install();
        LocalDataStorage::Initialize();
        Kel_AppsFlyer::InitlizeAppsFlyer();
    }

    // The app ends and starts again on the same data folder.
    void Restart() {
        engine.reset();
        ResetGameState();
        MakeEngine();
    }

    // A device that never ran the game: an empty data folder.
    void Reinstall() {
        engine.reset();
        LocalDataStorage::Close();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        std::filesystem::create_directories(dataDir, ec);
        ResetGameState();
        MakeEngine();
    }

    bool RunUntil(const std::function<bool()>& done, int maxFrames = kMaxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            // A backend server's answers are in before the frame, as in a headless run.
            sdk::backend::Backend::WaitAllIdle(std::chrono::seconds(5));
            engine->RunSimulatedFrame();
        }
        return done();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            sdk::backend::Backend::WaitAllIdle(std::chrono::seconds(5));
            engine->RunSimulatedFrame();
        }
    }

    FirebaseManager& Firebase() { return *FirebaseManager::Instance(); }
    Platform::Auth& Auth() { return *Firebase().GetAuth(); }
    Platform::Database& Db() { return *Firebase().GetDatabase(); }

    // The backend's dependency status once it has answered.
    int StartBackend() {
        int status = -1;
        Firebase().Initialized([&status](int s) { status = s; });
        EXPECT_TRUE(RunUntil([&] { return status != -1; })) << "the backend did not answer";
        return status;
    }

    // Starts the backend and signs in anonymously; the signed-in user's id.
    std::string StartSignedIn() {
        EXPECT_EQ(StartBackend(), FirebaseManager::kAvailable);
        Auth().SignInAnonymously();
        EXPECT_TRUE(RunUntil([] { return !GameInfo::account.uid.empty(); }));
        return GameInfo::account.uid;
    }

    // Loads the profile; whether its completion ran.
    bool LoadProfile(const std::string& uid) {
        bool done = false;
        LocalDataStorage::LoadPlayerData(uid, [&done] { done = true; });
        RunUntil([&] { return done; });
        Frames(2);
        return done;
    }
    bool LoadConfig() {
        bool done = false;
        LocalDataStorage::LoadConfigData([&done] { done = true; });
        RunUntil([&] { return done; });
        Frames(2);
        return done;
    }

    // Runs frames until the device has sent every queued write.
    void Flush() {
        RunUntil([this] { return Firebase().GetApp()->GetDatabase().PendingWriteCount() == 0; });
    }

    std::unique_ptr<sdk::backend::Admin> OpenAdmin() {
        auto admin = sdk::backend::Admin::Open(dataDir);
        EXPECT_NE(admin, nullptr);
        return admin;
    }

    std::vector<nlohmann::ordered_json> TraceOf(const std::string& kind) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : trace)
            if (line["kind"] == kind) out.push_back(line);
        return out;
    }
    // The names of the analytics (or attribution) events traced so far, in order.
    std::vector<std::string> EventNames(const std::string& kind = "analytics") const {
        std::vector<std::string> out;
        for (const auto& line : TraceOf(kind)) out.push_back(line["name"].get<std::string>());
        return out;
    }
    // The last traced analytics event of that name; null when none.
    nlohmann::ordered_json LastEvent(const std::string& name,
                                     const std::string& kind = "analytics") const {
        nlohmann::ordered_json found;
        for (const auto& line : TraceOf(kind))
            if (line["name"] == name) found = line;
        return found;
    }
    int CountEvents(const std::string& name, const std::string& kind = "analytics") const {
        int n = 0;
        for (const auto& line : TraceOf(kind))
            if (line["name"] == name) ++n;
        return n;
    }

    test_support::TempDir dataFolder{"online"};
    std::string dataDir = dataFolder.path();
    std::unique_ptr<engine::Engine> engine;
    std::vector<nlohmann::ordered_json> trace;

private:
    engine::RunSettings m_savedRun;
    Settings m_savedSettings;
};

}  // namespace online_test
