// The real programs together: game (headless), game-backend and game-service. A post for the
// player made while the game runs reaches it through the backend, and the gift popup follows at
// the game's next lobby visit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "GameRun.h"
#include "GameServiceProcess.h"
#include "support/BackendProcess.h"

namespace servicestest {
namespace {

TEST(GiftWhilePlaying, APostMadeWhileTheGameRunsShowsAtTheNextLobbyVisit) {
    TempDir serverDir, gameDir;
    test_support::BackendProcess backend(
        serverDir.path(), "127.0.0.1:0",
        {"--config-seed", std::string(GAME_SOURCE_DIR) + "/assets/config/app-config.json"});
    ASSERT_TRUE(backend.Started());
    GameService service;

    // Agree to the terms and start a level, lose it, decline to continue and, long after the
    // post, leave the score board for the lobby (the game does it all in well under a second).
    nlohmann::json script = nlohmann::json::array();
    Tap(script, 1.5, 0.5, 0.607);
    Tap(script, 1.8, 0.5, 0.692);
    script.push_back({{"t", 3.0}, {"do", "down"}, {"x", 0.5}, {"y", 0.6}});
    script.push_back({{"t", 7.5}, {"do", "up"}, {"x", 0.5}, {"y", 0.6}});
    Tap(script, 12.5, 0.5, 0.667);
    Tap(script, 90.0, 0.5, 0.865);
    const std::string scriptPath = gameDir.path().string() + "/script.json";
    std::ofstream(scriptPath) << script.dump();
    const std::string tracePath = gameDir.path().string() + "/trace.jsonl";

    const pid_t game =
        SpawnGame({"--headless", "--frames", "6000", "--data-dir",
                   gameDir.path().string() + "/data", "--script", scriptPath, "--trace", tracePath,
                   "--backend-url", backend.Url(), "--service-url", service.Url()});
    ASSERT_GT(game, 0);

    // Once the game has left the lobby for the level (its inbox fetched, empty, at the start),
    // it is held while the post is made, so the post lands long before the script leaves the
    // score board.
    std::string uid;
    bool playing = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!playing && std::chrono::steady_clock::now() < deadline) {
        for (const auto& line : TraceLines(tracePath)) {
            if (line.value("kind", "") == "save") uid = line.value("uid", "");
            playing = playing || line.value("state", "") == "ScenePlayStatePlay";
        }
        if (!playing) std::this_thread::yield();
    }
    ::kill(game, SIGSTOP);
    ASSERT_TRUE(playing && !uid.empty()) << "the game did not start the level";
    const std::string postId =
        service.AddPost({"--user", uid}, "Gift", R"([{"type":"coin","val":"","amount":5}])",
                        {"--backend-url", backend.Url(), "--backend-admin-key-file",
                         serverDir.path().string() + "/admin.key"});
    ::kill(game, SIGCONT);
    ASSERT_FALSE(postId.empty());
    int status = 0;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const auto lines = TraceLines(tracePath);
    double scoreBoard = -1, lobbyAgain = -1, reward = -1, play = -1, fetchInPlay = -1;
    int lobbies = 0;
    for (const auto& line : lines) {
        const std::string kind = line.value("kind", "");
        const double t = line.value("t", 0.0);
        if (kind == "screen" && line.value("name", "") == "ScoreBoard" && scoreBoard < 0)
            scoreBoard = t;
        if (kind == "state" && line.value("state", "") == "ScenePlayStateLobby" && ++lobbies == 2)
            lobbyAgain = t;
        if (kind == "state" && line.value("state", "") == "ScenePlayStatePlay" && play < 0)
            play = t;
        if (kind == "request" && play >= 0 && fetchInPlay < 0 &&
            line.value("url", "").find("get-user-inbox") != std::string::npos)
            fetchInPlay = t;
        if (kind == "screen" && line.value("name", "") == "Reward" &&
            line.value("op", "") == "show" && reward < 0)
            reward = t;
    }
    EXPECT_GT(scoreBoard, 0) << "the script did not reach the score board";
    ASSERT_GT(lobbyAgain, scoreBoard) << "the game did not come back to the lobby";
    EXPECT_GT(fetchInPlay, 0) << "the post did not make the running game fetch its inbox";
    EXPECT_GE(reward, lobbyAgain) << "no gift popup at the next lobby visit";
}

}  // namespace
}  // namespace servicestest
