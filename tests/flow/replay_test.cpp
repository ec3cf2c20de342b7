// Recorded runs played back: the replay, with no service and a fresh copy of the recorded data
// folder, writes the trace the recorded run wrote, line for line; replays from other content or
// cut short are refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FlowGame.h"
#include "engine/replay/Tape.h"
#include "services/GameServiceProcess.h"
#include "support/BackendProcess.h"
#include "support/TempDir.h"

namespace {

using flowtest::Device;
using flowtest::GameRun;
using flowtest::Json;
namespace fs = std::filesystem;

constexpr int kFrames = flowtest::kFramesToLobby + 3600;

// Taps at one spot every 1.5 s from t = 1 on.
Json TapsAt(double x, double y, double to) {
    Json script = Json::array();
    for (double t = 1.0; t <= to; t += 1.5) {
        script.push_back({{"t", t}, {"do", "down"}, {"x", x}, {"y", y}});
        script.push_back({{"t", t + 0.1}, {"do", "up"}, {"x", x}, {"y", y}});
    }
    return script;
}

// A replay file's text.
std::string Unzipped(const std::string& path) {
    std::string text;
    if (FILE* in = ::popen(("gzip -dc '" + path + "'").c_str(), "r")) {
        char buf[1 << 16];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) text.append(buf, n);
        ::pclose(in);
    }
    return text;
}

// A trace without the fields that are the machine's own: none, so far, in headless runs.
std::vector<std::string> TraceLines(const GameRun& run) {
    std::vector<std::string> out;
    for (const Json& line : run.trace.lines) out.push_back(line.dump());
    return out;
}

struct RoundTrip {
    const char* name;
    Json script;  // null: no script
    bool offline = false;
    bool gift = false;  // a gift for every player waits on the service
    std::function<void(const flowtest::Trace&)> recorded;  // what the recorded run shows
    bool backend = false;  // against a game-backend server, which is gone for the replay
    std::vector<std::string> extra = {};  // further options of the recording
};

class ReplayRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ReplayRoundTrip, ReplayWritesTheRecordedTrace) {
    const RoundTrip& c = GetParam();
    servicestest::GameService service("US");
    if (c.gift) {
        ASSERT_FALSE(service.AddPost({"--all"}, "A gift").empty());
    }
    test_support::TempDir serverDir("replay-backend");
    std::optional<test_support::BackendProcess> server;
    Device device;
    std::vector<std::string> args{"--seed", "7", "--record", device.File("run.replay")};
    if (c.backend) {
        server.emplace(serverDir.path().string(), "127.0.0.1:0",
                       std::vector<std::string>{"--config-seed",
                                                GAME_SOURCE_DIR "/assets/config/app-config.json"});
        ASSERT_TRUE(server->Started());
        args.insert(args.end(), {"--backend-url", server->Url()});
    }
    if (c.offline)
        args.push_back("--offline");
    else
        args.insert(args.end(), {"--service-url", service.Url()});
    if (!c.script.is_null())
        args.insert(args.end(), {"--script", device.Write("s.json", c.script.dump())});
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    GameRun recorded = device.Start(c.offline ? 600 : kFrames, args);
    ASSERT_TRUE(recorded.result.exited && recorded.result.status == 0) << recorded.result.err;
    c.recorded(recorded.trace);

    // Played back where the recorded data folder and the servers are gone: the replay carries
    // the one and every answer of the others.
    if (server) {
        EXPECT_EQ(server->Kill(SIGTERM), 0);
    }
    fs::remove_all(device.dataDir());
    const std::string replayTrace = device.File("replayed.jsonl");
    gametest::GameResult played = gametest::RunGame(
        {"--headless", "--replay", device.File("run.replay"), "--trace", replayTrace},
        device.dir());
    ASSERT_TRUE(played.exited) << played.err;
    EXPECT_EQ(played.status, 0) << played.err;
    std::vector<std::string> replayed;
    for (const std::string& line : gametest::Lines(gametest::ReadFile(replayTrace)))
        if (!line.empty()) replayed.push_back(Json::parse(line).dump());
    const std::vector<std::string> original = TraceLines(recorded);
    ASSERT_EQ(replayed.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i)
        ASSERT_EQ(replayed[i], original[i]) << "line " << i + 1;
}

bool HasState(const flowtest::Trace& trace, const char* state) {
    return trace.Has("state", {{"owner", "ScenePlayState"}, {"state", state}});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReplayRoundTrip,
    ::testing::Values(
        RoundTrip{"LevelCleared", Json(), false, false,
                  [](const flowtest::Trace& t) {
                      EXPECT_TRUE(HasState(t, "ScenePlayStateSuccess")) << "no level cleared";
                  },
                  false, flowtest::AgentPlayArgs()},
        // The continue offer's video button: 210 canvas units left of the centre, 90 below.
        RoundTrip{"FailedAndContinuedWithAVideo", TapsAt(0.306, 0.547, kFrames / 60.0), false,
                  false,
                  [](const flowtest::Trace& t) {
                      EXPECT_TRUE(HasState(t, "ScenePlayStateRetry")) << "no continue";
                      EXPECT_TRUE(t.Has("ad", {{"unit", "rewardedVideo"}, {"event", "rewarded"}}));
                  }},
        RoundTrip{"PauseAndResume",
                  [] {
                      Json s = TapsAt(0.5, 0.6, 5.0);
                      const double at = flowtest::kSecondsToLobby;
                      s.push_back({{"t", at}, {"do", "down"}, {"x", 0.5}, {"y", 0.6}});
                      s.push_back({{"t", at + 3}, {"do", "pause"}});
                      s.push_back({{"t", at + 6}, {"do", "resume"}});
                      s.push_back({{"t", at + 8}, {"do", "up"}, {"x", 0.5}, {"y", 0.6}});
                      return s;
                  }(),
                  false, false,
                  [](const flowtest::Trace& t) {
                      EXPECT_TRUE(t.Has("notification", {{"op", "schedule"}})) << "no pause";
                  }},
        RoundTrip{"GiftPopup", Json(), false, true,
                  [](const flowtest::Trace& t) {
                      EXPECT_TRUE(t.Has("screen", {{"name", "Reward"}, {"op", "show"}}))
                          << "no gift shown";
                  }},
        RoundTrip{"OfflineStart", Json(), true, false,
                  [](const flowtest::Trace& t) {
                      EXPECT_TRUE(t.Has("popup", {{"text", 138}})) << "no offline notice";
                  }},
        RoundTrip{"AgainstAGameBackend", Json(), false, false,
                  [](const flowtest::Trace& t) {
                      EXPECT_TRUE(HasState(t, "ScenePlayStateSuccess")) << "no level cleared";
                  },
                  true, flowtest::AgentPlayArgs()}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// A small replay written by hand: the header, the lines, and the end line that checks them.
std::string HandMade(const Json& header, const std::vector<std::string>& lines,
                     std::uint64_t frames) {
    std::string text = header.dump() + "\n";
    for (const std::string& line : lines) text += line + "\n";
    engine::replay::Tape::StartRecording(text.substr(0, text.size() - 1));
    const std::string end = engine::replay::Tape::EndLine(frames);
    engine::replay::Tape::Stop();
    return text + end;
}

TEST(Replay, RefusesOtherGamesOtherContentAndDamage) {
    Device device;
    {
        servicestest::GameService service("US");  // a folder to return to, with its backend
        ASSERT_EQ(device.Start(120, {"--service-url", service.Url()}).result.status, 0);
    }
    GameRun made = device.Start(60, {"--offline", "--record", device.File("ok.replay")});
    ASSERT_EQ(made.result.status, 0) << made.result.err;
    const std::string whole = gametest::ReadFile(device.File("ok.replay"));
    ASSERT_GT(whole.size(), 100u);
    // The folder goes with it, but not the embedded backend server's keys: a replay goes with
    // bug reports.
    const std::string text = Unzipped(device.File("ok.replay"));
    EXPECT_NE(text.find(R"("file":"backend/device.db")"), std::string::npos)
        << "no data folder on it";
    for (const char* secret : {R"("file":"backend/server.key")", R"("file":"backend/admin.key")"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;

    // Other content: the same assets but for one file.
    const fs::path assets = device.dir() / "assets";
    fs::create_directories(assets);
    for (const auto& entry : fs::directory_iterator(GAME_SOURCE_DIR "/assets"))
        if (entry.path().filename() != "manifest.json")
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    fs::copy_file(GAME_SOURCE_DIR "/assets/manifest.json", assets / "manifest.json");
    std::ofstream(assets / "manifest.json", std::ios::app) << "\n";

    Json header = {
        {"replay", 2},      {"game", "0.0.1"},      {"content", "x"},  {"seed", 0},
        {"width", 540},     {"height", 960},        {"offline", true}, {"serviceUrl", ""},
        {"backendUrl", ""}, {"env", Json::object()}};
    const std::string otherGame = device.Write("other-game.replay", HandMade(header, {}, 1));
    header["replay"] = 9;
    const std::string otherFormat = device.Write("other-format.replay", HandMade(header, {}, 1));
    const std::string truncated =
        device.Write("truncated.replay", whole.substr(0, whole.size() / 2));
    std::string flipped = HandMade({{"replay", 2}}, {R"({"f":1,"dt":0.5})"}, 1);
    flipped[flipped.find("0.5")] = '1';
    const std::string damaged = device.Write("damaged.replay", flipped);

    struct Case {
        std::vector<std::string> args;
        const char* named;  // what the one line names
    } cases[] = {
        {{"--replay", device.File("ok.replay"), "--assets", assets.string()},
         "other assets and tables"},
        {{"--replay", otherGame}, "made by game 0.0.1, this is game"},
        {{"--replay", otherFormat}, "format 9"},
        {{"--replay", truncated}, "truncated"},
        {{"--replay", damaged}, "damaged"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const gametest::GameResult r = gametest::RunGame(args, device.dir());
        EXPECT_EQ(r.status, 2) << c.named;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The fixed replay of a few levels ends in the stored digests of the physics world and the
// game's state. Physics, flows and draws must not change what a recorded run does; when a
// change is meant to (or the assets and tables change, which makes the replay refused),
// record the replay anew and store its digests with
//   GAME_UPDATE_REPLAY=1 ./build/test_flow --gtest_filter='Determinism.*'
// and review the trace of the new run before committing both files.
TEST(Determinism, FixedReplayEndsInTheStoredDigests) {
    const fs::path stored = fs::path(GAME_SOURCE_DIR) / "tests/flow/replays";
    const fs::path replay = stored / "levels.replay";
    const fs::path digests = stored / "levels.digest.json";
    Device device;
    if (std::getenv("GAME_UPDATE_REPLAY")) {
        servicestest::GameService service("US");
        fs::create_directories(stored);
        std::vector<std::string> args{"--seed",      "7",        "--service-url",
                                      service.Url(), "--record", replay.string()};
        for (const std::string& arg : flowtest::AgentPlayArgs()) args.push_back(arg);
        GameRun made = device.Start(12000, args);
        ASSERT_EQ(made.result.status, 0) << made.result.err;
        ASSERT_TRUE(HasState(made.trace, "ScenePlayStateSuccess")) << "the run clears no level";
        const std::optional<Json> digest = made.trace.First("digest");
        ASSERT_TRUE(digest);
        std::ofstream(digests)
            << Json{{"physics", (*digest)["physics"]}, {"game", (*digest)["game"]}}.dump(2) << "\n";
        GTEST_SKIP() << "wrote " << replay << " and " << digests;
    }
    const std::string trace = device.File("replayed.jsonl");
    const gametest::GameResult played = gametest::RunGame(
        {"--headless", "--replay", replay.string(), "--trace", trace}, device.dir());
    ASSERT_EQ(played.status, 0) << played.err
                                << "(if the assets or tables changed on purpose, "
                                   "record the replay anew: see this test's comment)";
    std::optional<Json> digest;
    for (const std::string& line : gametest::Lines(gametest::ReadFile(trace)))
        if (!line.empty() && Json::parse(line).value("kind", "") == "digest")
            digest = Json::parse(line);
    ASSERT_TRUE(digest) << "no digest line";
    const Json expected = Json::parse(gametest::ReadFile(digests));
    EXPECT_EQ((*digest)["physics"], expected["physics"])
        << "the physics world ends elsewhere; if meant, update as this test's comment says";
    EXPECT_EQ((*digest)["game"], expected["game"])
        << "the game's state ends elsewhere; if meant, update as this test's comment says";
}

// A crash forced in the middle of a run (SIGSEGV sent to the game's main thread while it plays)
// leaves a report in the data folder; its replay plays the run again up to the crash, trace
// line for trace line, and the next start names the report once.
TEST(CrashReport, ForcedCrashLeavesAReportWhoseReplayReproducesTheRun) {
    servicestest::GameService service("US");
    Device device;
    const fs::path fifo = device.dir() / "trace.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = gametest::StartGame(
        {"--headless", "--seed", "7", "--frames", "1000000", "--data-dir",
         device.dataDir().string(), "--service-url", service.Url(), "--script",
         device.Write("s.json", flowtest::SweepPlayScript(600.0).dump()), "--trace", fifo.string()},
        device.dir());
    // The trace comes through the pipe as it is written: the crash comes at a frame of play.
    std::vector<Json> written;
    std::vector<std::string> writtenText;
    {
        std::ifstream in(fifo);
        bool sent = false;
        for (std::string line; std::getline(in, line);) {
            written.push_back(Json::parse(line));
            writtenText.push_back(line);
            if (!sent && written.back().value("frame", 0) >= 3000) {
                ASSERT_EQ(::syscall(SYS_tgkill, pid, pid, SIGSEGV), 0);
                sent = true;
            }
        }
    }
    const gametest::GameResult crashed = gametest::WaitGame(pid, device.dir());
    ASSERT_FALSE(crashed.exited) << crashed.err;
    EXPECT_EQ(crashed.status, SIGSEGV);

    fs::path report, replay;
    for (const auto& entry : fs::directory_iterator(device.dataDir() / "crash")) {
        if (entry.path().extension() == ".txt") report = entry.path();
        if (entry.path().extension() == ".replay") replay = entry.path();
    }
    ASSERT_FALSE(report.empty());
    ASSERT_FALSE(replay.empty());
    const std::string text = gametest::ReadFile(report);
    EXPECT_NE(text.find("version: " GAME_VERSION), std::string::npos) << text;
    EXPECT_NE(text.find("cause: signal SIGSEGV"), std::string::npos) << text;
    EXPECT_NE(text.find("replay: " + replay.string()), std::string::npos) << text;
    const std::size_t traceAt = text.find("--- last trace lines ---\n");
    const std::size_t backtraceAt = text.find("--- backtrace ---\n");
    ASSERT_NE(traceAt, std::string::npos);
    ASSERT_NE(backtraceAt, std::string::npos);
    EXPECT_NE(text.find("RunApp", backtraceAt), std::string::npos)
        << "no symbols: " << text.substr(backtraceAt);
    // The report's trace lines are the last ones the run wrote (at most 200).
    std::vector<std::string> kept;
    std::istringstream lines(text.substr(traceAt + 25, backtraceAt - traceAt - 25));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) kept.push_back(line);
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), 200u);
    // A line being written as the signal came may be in the report alone, perhaps cut short.
    std::size_t same = kept.size();
    if (kept.back() != writtenText.back()) --same;
    ASSERT_GT(same, 0u);
    ASSERT_GE(writtenText.size(), same);
    for (std::size_t i = 0; i < same; ++i)
        EXPECT_EQ(kept[i], writtenText[writtenText.size() - same + i]) << "kept line " << i + 1;

    // The replay up to the frame before the crash writes what the run wrote in those frames.
    const std::string end = gametest::Lines(gametest::ReadFile(replay)).back();
    const std::uint64_t crashFrame = Json::parse(end).value("end", std::uint64_t{0});
    ASSERT_GE(crashFrame, 3000u);
    const std::string replayTrace = device.File("replayed.jsonl");
    const gametest::GameResult played =
        gametest::RunGame({"--headless", "--replay", replay.string(), "--frames",
                           std::to_string(crashFrame - 1), "--trace", replayTrace},
                          device.dir());
    ASSERT_EQ(played.status, 0) << played.err;
    std::vector<std::string> expected, actual;
    for (const Json& line : written)
        if (line.value("frame", std::uint64_t{0}) < crashFrame) expected.push_back(line.dump());
    for (const std::string& line : gametest::Lines(gametest::ReadFile(replayTrace))) {
        if (line.empty()) continue;
        const Json parsed = Json::parse(line);
        if (parsed.value("kind", "") != "digest" && parsed.value("kind", "") != "end")
            actual.push_back(parsed.dump());
    }
    // After them the replay writes what its own quit does, which the crashed run never did.
    ASSERT_GE(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;

    // The next start names the report once.
    GameRun next = device.Start(5, {"--offline"});
    EXPECT_NE(next.result.err.find("the last run crashed; its report is " + report.string()),
              std::string::npos)
        << next.result.err;
    EXPECT_EQ(device.Start(5, {"--offline"}).result.err.find("crashed"), std::string::npos);
}

}  // namespace

namespace {

// The game built with clang and libc++ (scripts/build-libcxx into build-libcxx/ of the checkout,
// which every build folder's suite shares and reuses) plays the same runs as this build, trace
// line for trace line: the fixed replay of a few levels and a fresh run of the playing agent.
TEST(Determinism, LibcxxBuildPlaysTheSameRuns) {
    const fs::path dir = fs::path(GAME_SOURCE_DIR) / "build-libcxx";
    fs::create_directories(dir);
    const std::string log = (dir / "build-libcxx.log").string();
    const int built = std::system(
        ("'" GAME_SOURCE_DIR "/scripts/build-libcxx' '" + dir.string() + "' >'" + log + "' 2>&1")
            .c_str());
    ASSERT_TRUE(WIFEXITED(built)) << gametest::ReadFile(log);
    if (WEXITSTATUS(built) == 77) GTEST_SKIP() << gametest::ReadFile(log);
    ASSERT_EQ(WEXITSTATUS(built), 0) << gametest::ReadFile(log);
    const std::string libcxxGame = (dir / "game").string();

    servicestest::GameService service("US");
    Device device;
    GameRun agent =
        device.Start(6000, {"--seed", "11", "--service-url", service.Url(), "--autoplay",
                            "--autoplay-videos", "--record", device.File("agent.replay")});
    ASSERT_EQ(agent.result.status, 0) << agent.result.err;
    ASSERT_TRUE(HasState(agent.trace, "ScenePlayStateSuccess")) << "the agent clears no level";
    const std::string fixed = fs::path(GAME_SOURCE_DIR) / "tests/flow/replays/levels.replay";
    for (const std::string& replay : {fixed, device.File("agent.replay")}) {
        std::vector<std::string> traces[2];
        for (int build = 0; build < 2; ++build) {
            const std::string trace = device.File("replayed-" + std::to_string(build) + ".jsonl");
            const std::vector<std::string> args{"--headless", "--replay", replay, "--trace", trace};
            const gametest::GameResult played =
                build == 0 ? gametest::RunGame(args, device.dir())
                           : gametest::RunProgram(libcxxGame, args, device.dir());
            ASSERT_EQ(played.status, 0) << replay << (build ? " on libc++: " : ": ") << played.err;
            traces[build] = gametest::Lines(gametest::ReadFile(trace));
        }
        ASSERT_GT(traces[0].size(), 10u) << replay;
        ASSERT_EQ(traces[1].size(), traces[0].size()) << replay;
        for (std::size_t i = 0; i < traces[0].size(); ++i)
            ASSERT_EQ(traces[1][i], traces[0][i]) << replay << ", line " << i + 1;
    }
}

}  // namespace
