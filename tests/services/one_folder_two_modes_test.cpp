// One data folder is one player whichever way the game reaches its backend: game-backend serving
// the folder's backend/ store (as ./scripts/run-game starts it) and the backend the game runs
// inside itself on that same store continue the same user and the same progress.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameRun.h"
#include "support/BackendProcess.h"
#include "support/TempDir.h"

namespace servicestest {
namespace {

using json = nlohmann::json;

struct DeviceRun {
    std::string uid;  // of the run's saves
    Played played;
};

// One level attempt of the playing agent on the folder, with the server at url or embedded.
DeviceRun PlayALevel(const std::string& dataDir, const std::string& name, const std::string& url) {
    std::vector<std::string> args = Autoplay(1, dataDir + "/" + name + ".report");
    args.insert(args.end(),
                {"--headless", "--data-dir", dataDir, "--trace", dataDir + "/" + name + ".jsonl"});
    if (!url.empty()) args.insert(args.end(), {"--backend-url", url});
    const pid_t pid = SpawnGame(args);
    int status = -1;
    if (pid > 0) ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    DeviceRun run;
    for (const json& line : TraceLines(dataDir + "/" + name + ".jsonl"))
        if (line.value("kind", "") == "save") {
            EXPECT_TRUE(run.uid.empty() || run.uid == line.value("uid", "")) << name;
            run.uid = line.value("uid", "");
        }
    run.played = ReadReport(dataDir + "/" + name + ".report");
    return run;
}

TEST(OneDataFolder, TheServerAndTheEmbeddedBackendContinueOnePlayer) {
    test_support::TempDir data;
    const std::string dir = data.path().string();
    const std::string store = dir + "/backend";
    std::vector<DeviceRun> runs;
    {
        test_support::BackendProcess server(store);
        ASSERT_TRUE(server.Started());
        runs.push_back(PlayALevel(dir, "server", server.Url()));
        server.Kill(SIGTERM);
    }
    runs.push_back(PlayALevel(dir, "embedded", ""));
    {
        test_support::BackendProcess server(store);
        ASSERT_TRUE(server.Started());
        runs.push_back(PlayALevel(dir, "server-again", server.Url()));
    }
    ASSERT_FALSE(runs[0].uid.empty());
    int level = 1;
    for (const DeviceRun& run : runs) {
        EXPECT_EQ(run.uid, runs[0].uid) << "another player";
        ASSERT_EQ(run.played.attempts.size(), 1u);
        EXPECT_EQ(run.played.attempts[0].value("level", 0), level) << "the progress was lost";
        level = run.played.summary.value("level", 0);
    }
    EXPECT_GE(level, 3) << "the agent cleared none of its levels";
}

// A store damaged on disk is moved aside by the server that finds it, which starts afresh; the
// player goes on with the progress the device kept (as a new user of the new store).
TEST(OneDataFolder, ADamagedStoreIsMovedAsideAndTheDevicesProgressGoesOn) {
    test_support::TempDir data;
    const std::string dir = data.path().string();
    const DeviceRun before = PlayALevel(dir, "before", "");
    ASSERT_EQ(before.played.attempts.size(), 1u);
    {
        std::fstream db(dir + "/backend/server.db",
                        std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(db);
        db << std::string(4096, '\x7f');
    }
    test_support::BackendProcess server(dir + "/backend");
    ASSERT_TRUE(server.Started()) << "the server did not start on a damaged store";
    bool movedAside = false;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/backend"))
        movedAside = movedAside || e.path().filename().string().rfind("server.db.damaged-", 0) == 0;
    EXPECT_TRUE(movedAside);
    const DeviceRun after = PlayALevel(dir, "after", server.Url());
    ASSERT_EQ(after.played.attempts.size(), 1u);
    EXPECT_EQ(after.played.attempts[0].value("level", 0), before.played.summary.value("level", -1))
        << "the progress was lost";
}

}  // namespace
}  // namespace servicestest
