// Two data folders play as two devices of one player, with the real game and game-backend:
// device A plays a level and links its Google account; device B plays, spends its coin, links
// the same account, is shown A's profile beside its own, and takes A's; A plays another level
// and B's listener hears A's save.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameRun.h"
#include "GameServiceProcess.h"
#include "backend/core/Crypto.h"
#include "backend/core/Service.h"
#include "engine/Engine.h"
#include "sdk/backend/Auth.h"
#include "sdk/backend/Backend.h"
#include "sdk/backend/Database.h"
#include "support/BackendProcess.h"
#include "support/StoreKinds.h"

namespace servicestest {
namespace {

using json = nlohmann::json;

// Agree to the terms, play a level and lose it, decline to continue, back to the lobby.
json PlayALevel() {
    json s = json::array();
    Tap(s, 1.5, 0.5, 0.607);  // "I agree to both"
    Tap(s, 1.8, 0.5, 0.692);  // the play field: the level starts
    s.push_back({{"t", 3.0}, {"do", "down"}, {"x", 0.5}, {"y", 0.6}});
    s.push_back({{"t", 7.5}, {"do", "up"}, {"x", 0.5}, {"y", 0.6}});
    Tap(s, 12.5, 0.5, 0.667);  // "No thanks"
    Tap(s, 45.0, 0.5, 0.865);  // "Tap to continue"
    return s;
}

// Options, then Account: the link with the Google account of $IDENTITY_STANDIN_EMAIL.
void Link(json& s) {
    Tap(s, 47.0, 0.093, 0.054);
    Tap(s, 48.5, 0.76, 0.37);
}

class TwoDevicesBinaryTest : public ::testing::TestWithParam<test_support::StoreKind> {
protected:
    void SetUp() override {
        DATABASE_FOR(GetParam(), database);
        std::vector<std::string> extra{
            "--config-seed", std::string(GAME_SOURCE_DIR) + "/assets/config/app-config.json"};
        if (!database.empty()) extra.insert(extra.end(), {"--database", database});
        server =
            std::make_unique<test_support::BackendProcess>(serverDir.path(), "127.0.0.1:0", extra);
        ASSERT_TRUE(server->Started());
        // The sign-in provider's key, shared by the server and both devices' stand-ins.
        for (const char* device : {"/a", "/b"}) {
            std::filesystem::create_directories(devices.path().string() + device + "/backend");
            std::filesystem::copy_file(serverDir.path().string() + "/identity.key",
                                       devices.path().string() + device + "/backend/identity.key");
        }
    }

    // Runs the game on a device folder to its end; its trace.
    std::vector<json> RunDevice(const std::string& device, const json& script, int frames) {
        const std::string dir = devices.path().string() + device;
        std::ofstream(dir + "/script.json") << script.dump();
        const pid_t pid = SpawnGame(
            {"--headless", "--frames", std::to_string(frames), "--data-dir", dir, "--script",
             dir + "/script.json", "--trace", dir + "/trace.jsonl", "--backend-url", server->Url()},
            {"IDENTITY_STANDIN_EMAIL=ann@example.com"});
        EXPECT_GT(pid, 0);
        int status = -1;
        if (pid > 0) ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << device;
        return TraceLines(dir + "/trace.jsonl");
    }

    json Profile(const std::string& uid) {
        hosted::ServiceOptions options;
        options.dataDir = serverDir.path();
        options.database = database;
        std::string error;
        auto store = hosted::Service::Open(options, &error);
        EXPECT_TRUE(store) << error;
        return store ? store->HandleTrusted("admin/get", {{"path", "app/users/" + uid}})
                           .body.value("value", json())
                     : json();
    }

    std::string database;
    TempDir serverDir, devices;
    std::unique_ptr<test_support::BackendProcess> server;
};

// The uid of the last save at or after time t; empty when none.
std::string SavedAfter(const std::vector<json>& trace, double t) {
    std::string uid;
    for (const auto& line : trace)
        if (line.value("kind", "") == "save" && line.value("t", 0.0) >= t)
            uid = line.value("uid", "");
    return uid;
}

TEST_P(TwoDevicesBinaryTest, DeviceBTakesDeviceAsProfileAndHearsItsNextSave) {
    json a = PlayALevel();
    Link(a);
    const auto traceA = RunDevice("/a", a, 3100);
    const std::string owner = SavedAfter(traceA, 48.5);
    ASSERT_FALSE(owner.empty()) << "device A saved nothing after its link";
    const json before = Profile(owner);
    ASSERT_TRUE(before.is_object());

    json b = PlayALevel();
    Tap(b, 46.0, 0.32, 0.913);  // spends its coin on an upgrade: the profiles differ
    Link(b);
    Tap(b, 53.0, 0.70, 0.616);  // "Select" under the Google account's profile
    Tap(b, 55.5, 0.70, 0.778);  // "Confirm"
    const auto traceB = RunDevice("/b", b, 3500);
    bool choiceShown = false;
    for (const auto& line : traceB)
        choiceShown =
            choiceShown || (line.value("kind", "") == "screen" &&
                            line.value("name", "") == "Account" && line.value("op", "") == "show");
    EXPECT_TRUE(choiceShown) << "device B was not asked which profile to keep";
    EXPECT_EQ(SavedAfter(traceB, 55.5), owner) << "device B did not take A's profile";

    // B's own profile, as it last saved it before the link, was not A's.
    std::string own;
    for (const auto& line : traceB)
        if (own.empty() && line.value("kind", "") == "save") own = line.value("uid", "");
    ASSERT_FALSE(own.empty());
    EXPECT_NE(own, owner);
    EXPECT_NE(Profile(own).value("gold", -1), before.value("gold", -1));
    // The profile in force for the player is A's, untouched by B's own.
    const json after = Profile(owner);
    EXPECT_EQ(after.value("gold", -1), before.value("gold", -2)) << after.dump();
    ASSERT_TRUE(before.contains("upgradeInfo")) << before.dump();
    EXPECT_EQ(after["upgradeInfo"], before["upgradeInfo"]);

    // B, now the player's device too, listens to the profile while A plays another level.
    engine::Engine engine;
    sdk::backend::BackendOptions options;
    options.dataDir = devices.path().string() + "/b";
    options.serverUrl = server->Url();
    options.reachable = true;
    auto listenerB = sdk::backend::Backend::Create(options);
    ASSERT_TRUE(listenerB);
    ASSERT_TRUE(listenerB->GetAuth().CurrentUser());
    EXPECT_EQ(listenerB->GetAuth().CurrentUser()->UserId(), owner);
    std::vector<json> heard;
    listenerB->GetDatabase()
        .GetReference("app/users/" + owner)
        .AddValueListener([&](const sdk::backend::ValueChange& change) {
            heard.push_back(change.snapshot.Value());
        });

    json again = json::array();
    Tap(again, 1.5, 0.5, 0.6);  // the play field: the level starts
    again.push_back({{"t", 3.0}, {"do", "down"}, {"x", 0.5}, {"y", 0.6}});
    again.push_back({{"t", 7.5}, {"do", "up"}, {"x", 0.5}, {"y", 0.6}});
    Tap(again, 12.5, 0.5, 0.667);  // "No thanks"
    Tap(again, 20.0, 0.5, 0.865);  // "Tap to continue"
    const std::string dirA = devices.path().string() + "/a";
    std::ofstream(dirA + "/again.json") << again.dump();
    const pid_t playing = SpawnGame({"--headless", "--frames", "1500", "--data-dir", dirA,
                                     "--script", dirA + "/again.json", "--trace",
                                     dirA + "/again.jsonl", "--backend-url", server->Url()});
    ASSERT_GT(playing, 0);
    int status = -1;
    bool exited = false;
    json latest;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!exited && ::waitpid(playing, &status, WNOHANG) == playing) {
            exited = true;
            latest = Profile(owner);
        }
        sdk::backend::Backend::WaitAllIdle(std::chrono::seconds(5));
        engine.RunSimulatedFrame();
        if (exited && !heard.empty() && heard.back() == latest) break;
        listenerB->WaitForServerChange(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(exited) << "device A did not finish its level";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    bool played = false;
    for (const auto& line : TraceLines(dirA + "/again.jsonl"))
        played = played || line.value("state", "") == "ScenePlayStateFail";
    EXPECT_TRUE(played) << "device A did not play its second level";
    EXPECT_NE(latest, after) << "device A saved nothing after its level";
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), latest) << "B's listener did not hear A's save";
}

INSTANTIATE_FOR_BOTH_STORES(TwoDevicesBinaryTest);

}  // namespace
}  // namespace servicestest
