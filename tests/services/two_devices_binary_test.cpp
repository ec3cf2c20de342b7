// Two data folders play as two devices of one player, with the real game, game-backend and
// game-service: device A plays three levels (the playing agent) and links the Google account of
// ann@example.com; device B plays its first level, signs in to that account from the options, is
// shown A's profile beside its own and takes A's; A plays another level and B's listener hears
// A's save. Or B cancels the choice and goes on with its own profile, saved where it is
// signed in.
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

// From the lobby: Options, then Account, the link with the Google account of
// $IDENTITY_STANDIN_EMAIL.
json Link() {
    json s = json::array();
    Tap(s, 1.5, 0.093, 0.054);
    Tap(s, 3.0, 0.76, 0.37);
    return s;
}

// The uid of the last save at or after time t; empty when none.
std::string SavedAfter(const std::vector<json>& trace, double t) {
    std::string uid;
    for (const auto& line : trace)
        if (line.value("kind", "") == "save" && line.value("t", 0.0) >= t)
            uid = line.value("uid", "");
    return uid;
}

// The first line of a kind in a trace; null when none.
json FirstOf(const std::vector<json>& trace, const std::string& kind) {
    for (const auto& line : trace)
        if (line.value("kind", "") == kind) return line;
    return nullptr;
}

class TwoDevicesBinaryTest : public ::testing::TestWithParam<test_support::StoreKind> {
protected:
    void SetUp() override {
        DATABASE_FOR(GetParam(), database);
        std::vector<std::string> extra;
        if (!database.empty()) extra = {"--database", database};
        server =
            std::make_unique<test_support::BackendProcess>(serverDir.path(), "127.0.0.1:0", extra);
        ASSERT_TRUE(server->Started());
        // The game's own service on the same kind of store, in a country without a consent
        // prompt.
        std::vector<std::string> serviceArgs{"--country", "US"};
        if (database.empty())
            serviceArgs.insert(serviceArgs.end(), {"--data-dir", serviceDir.path()});
        else
            serviceArgs.insert(serviceArgs.end(),
                               {"--database", testsupport::PostgresServer::Shared().NewDatabase()});
        service = std::make_unique<test_support::GameService>(serviceArgs);
        ASSERT_GT(service->Port(), 0) << service->Err();
        // The sign-in provider's key, shared by the server and both devices' stand-ins.
        for (const char* device : {"/a", "/b"}) {
            std::filesystem::create_directories(Dir(device) + "/backend");
            std::filesystem::copy_file(serverDir.path().string() + "/identity.key",
                                       Dir(device) + "/backend/identity.key");
        }
    }

    std::string Dir(const std::string& device) const { return devices.path().string() + device; }

    // Starts the game headless on a device folder, tracing into <run>.jsonl there.
    pid_t StartDevice(const std::string& device, const std::string& run,
                      std::vector<std::string> args) {
        const std::string dir = Dir(device);
        args.insert(args.end(),
                    {"--headless", "--data-dir", dir, "--trace", dir + "/" + run + ".jsonl",
                     "--backend-url", server->Url(), "--service-url", service->Url()});
        const pid_t pid = SpawnGame(args, {"IDENTITY_STANDIN_EMAIL=ann@example.com"});
        EXPECT_GT(pid, 0);
        return pid;
    }

    // Runs the game on a device folder to its end; its trace.
    std::vector<json> RunDevice(const std::string& device, const std::string& run,
                                std::vector<std::string> args) {
        const pid_t pid = StartDevice(device, run, std::move(args));
        int status = -1;
        if (pid > 0) ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << device << " " << run;
        return TraceLines(Dir(device) + "/" + run + ".jsonl");
    }

    // Runs a script of taps on a device folder for `frames` frames; its trace.
    std::vector<json> RunScript(const std::string& device, const std::string& run,
                                const json& script, int frames) {
        const std::string path = Dir(device) + "/" + run + ".script.json";
        std::ofstream(path) << script.dump();
        return RunDevice(device, run, {"--script", path, "--frames", std::to_string(frames)});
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

    // Device A: three levels, then the link of the Google account (sets owner and before);
    // device B: its first level as a user of its own (sets own and ownProfile).
    void PlayBothDevices() {
        RunDevice("/a", "play", Autoplay(3, Dir("/a") + "/play.report"));
        const Played playedA = ReadReport(Dir("/a") + "/play.report");
        ASSERT_EQ(playedA.attempts.size(), 3u) << "device A did not play three levels";
        const std::string ownerAnonymous = SavedAfter(TraceLines(Dir("/a") + "/play.jsonl"), 0);
        const auto linkA = RunScript("/a", "link", Link(), 300);
        owner = SavedAfter(linkA, 3.0);
        ASSERT_FALSE(owner.empty()) << "device A saved nothing after its link";
        EXPECT_EQ(owner, ownerAnonymous) << "a first link keeps the user";
        before = Profile(owner);
        ASSERT_TRUE(before.is_object());
        EXPECT_EQ(before.value("level", -1), playedA.summary.value("level", -2)) << before.dump();
        EXPECT_EQ(before.value("gold", -1), playedA.summary.value("gold", -2)) << before.dump();

        RunDevice("/b", "play", Autoplay(1, Dir("/b") + "/play.report"));
        own = SavedAfter(TraceLines(Dir("/b") + "/play.jsonl"), 0);
        ASSERT_FALSE(own.empty());
        EXPECT_NE(own, owner);
        ownProfile = Profile(own);
        ASSERT_TRUE(ownProfile.is_object());
    }

    // The user a device's backend restores on its next start; empty when none.
    std::string SignedInOn(const std::string& device) {
        engine::Engine engine;
        sdk::backend::BackendOptions options;
        options.dataDir = Dir(device);
        options.serverUrl = server->Url();
        options.reachable = true;
        auto backend = sdk::backend::Backend::Create(options);
        EXPECT_TRUE(backend);
        const sdk::backend::UserPtr user = backend ? backend->GetAuth().CurrentUser() : nullptr;
        return user ? user->UserId() : std::string();
    }

    std::string owner, own;
    json before, ownProfile;
    std::string database;
    TempDir serverDir, serviceDir, devices;
    std::unique_ptr<test_support::BackendProcess> server;
    std::unique_ptr<test_support::GameService> service;
};

TEST_P(TwoDevicesBinaryTest, DeviceBTakesDeviceAsProfileAndHearsItsNextSave) {
    PlayBothDevices();
    if (HasFatalFailure()) return;
    // Device B signs in to the account and takes A's profile.
    json take = Link();
    Tap(take, 6.0, 0.70, 0.616);  // "Select" under the Google account's profile
    Tap(take, 7.5, 0.70, 0.778);  // "Confirm"
    const auto traceB = RunScript("/b", "take", take, 600);

    // The choice showed B's own profile beside A's, as each was stored.
    const json shown = FirstOf(traceB, "accountChoice");
    ASSERT_TRUE(shown.is_object()) << "device B was not asked which profile to keep";
    const auto upgrades = [](const json& profile) {
        int sum = 0;
        for (const char* key : {"bps", "power", "goldUpgrade", "offlineEarnings"})
            sum += profile["upgradeInfo"].value(key, 0);
        return std::to_string(sum);
    };
    const json expectedDevice = {"Guest", "Level : " + std::to_string(ownProfile.value("level", 0)),
                                 "Play time : 0.0h", "Upgrades : " + upgrades(ownProfile),
                                 "Cannons : 1"};
    const json expectedAccount = {
        "ann@example.com", "Level : " + std::to_string(before.value("level", 0)),
        "Play time : 0.0h", "Upgrades : " + upgrades(before), "Cannons : 1"};
    EXPECT_EQ(shown["device"], expectedDevice);
    EXPECT_EQ(shown["account"], expectedAccount);
    EXPECT_NE(shown["device"], shown["account"]);
    EXPECT_EQ(SavedAfter(traceB, 7.5), owner) << "device B did not take A's profile";

    // The profile in force for the player is A's: level, coins and upgrades as A left them.
    const json after = Profile(owner);
    for (const char* key : {"level", "gold", "upgradeInfo"}) EXPECT_EQ(after[key], before[key]);

    // B, now the player's device too, listens to the profile while A plays another level.
    engine::Engine engine;
    sdk::backend::BackendOptions options;
    options.dataDir = Dir("/b");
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

    const pid_t playing = StartDevice("/a", "again", Autoplay(1, Dir("/a") + "/again.report"));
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
    EXPECT_EQ(ReadReport(Dir("/a") + "/again.report").attempts.size(), 1u)
        << "device A did not play another level";
    EXPECT_EQ(SavedAfter(TraceLines(Dir("/a") + "/again.jsonl"), 0), owner);
    EXPECT_NE(latest, after) << "device A saved nothing after its level";
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), latest) << "B's listener did not hear A's save";
}

TEST_P(TwoDevicesBinaryTest, DeviceBCancelsTheChoiceAndGoesOnWithItsOwnProfile) {
    PlayBothDevices();
    if (HasFatalFailure()) return;
    json cancel = Link();
    Tap(cancel, 6.0, 0.30, 0.778);  // "Cancel" with nothing chosen
    const auto traceB = RunScript("/b", "cancel", cancel, 480);
    ASSERT_TRUE(FirstOf(traceB, "accountChoice").is_object()) << "device B was not asked";

    // B's profile is saved under one user, never the account's, and it is that user the device
    // is signed in as: the server took the save and B goes on with it.
    const std::string kept = SavedAfter(traceB, 6.0);
    ASSERT_FALSE(kept.empty()) << "device B saved nothing after the cancel";
    for (const auto& line : traceB) {
        if (line.value("kind", "") == "save" && line.value("t", 0.0) >= 6.0) {
            EXPECT_EQ(line.value("uid", ""), kept);
        }
    }
    EXPECT_NE(kept, owner);
    EXPECT_EQ(SignedInOn("/b"), kept) << "device B is not signed in as the user it saved under";
    const json keptProfile = Profile(kept);
    const json ownerProfile = Profile(owner);
    for (const char* key : {"level", "gold", "upgradeInfo"}) {
        EXPECT_EQ(keptProfile[key], ownProfile[key]) << key;
        EXPECT_EQ(ownerProfile[key], before[key]) << "the account's profile changed: " << key;
    }

    // The next start goes on as that user, from where B was.
    const auto again = RunDevice("/b", "again", Autoplay(1, Dir("/b") + "/again.report"));
    const Played played = ReadReport(Dir("/b") + "/again.report");
    ASSERT_EQ(played.attempts.size(), 1u);
    EXPECT_EQ(played.attempts[0].value("level", 0), ownProfile.value("level", -1));
    EXPECT_EQ(SavedAfter(again, 0), kept);
}

INSTANTIATE_FOR_BOTH_STORES(TwoDevicesBinaryTest);

}  // namespace
}  // namespace servicestest
