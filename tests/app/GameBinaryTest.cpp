// The game binary from the outside: exit statuses, error lines, the trace, clean stops.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "engine/Engine.h"

namespace {

using gametest::Lines;
using gametest::ReadFile;
using gametest::RunGame;
using gametest::TempDir;
using nlohmann::json;

// A trace holds one JSON document a line. json::parse throws on a broken line, which gtest reports
// as a failure of the running test.
std::vector<json> ParseTrace(const std::string& text) {
    std::vector<json> lines;
    for (const auto& line : Lines(text)) lines.push_back(json::parse(line));
    return lines;
}

// Checks what holds for any finished run, whatever happened in it. The ASSERT ends only this
// helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
void ExpectTraceShape(const std::vector<json>& trace, std::uint64_t frames) {
    ASSERT_GE(trace.size(), 2u);
    for (const auto& line : trace) {
        // contains comes first because operator[] on a const json must not be given a missing key.
        EXPECT_TRUE(line.contains("t") && line["t"].is_number()) << line;
        EXPECT_TRUE(line.contains("frame") && line["frame"].is_number_integer()) << line;
        EXPECT_TRUE(line.contains("kind") && line["kind"].is_string()) << line;
    }
    EXPECT_EQ(trace.front()["kind"], "start");
    EXPECT_EQ(trace.front()["version"], GAME_VERSION);
    EXPECT_EQ(trace.back()["kind"], "end");
    EXPECT_EQ(trace.back()["frames"], frames);
    // Frames are numbered from 1 after the start line's 0, so the last frame's number equals the
    // count of frames run.
    EXPECT_EQ(trace.back()["frame"], frames);
}

TEST(GameBinary, HelpAndVersionExitZero) {
    TempDir dir;
    auto help = RunGame({"--help"}, dir.path());
    EXPECT_TRUE(help.exited);
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--window-size", "--headless", "--frames", "--seed", "--data-dir",
                               "--offline", "--service-url", "--script", "--trace", "--log"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    auto version = RunGame({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("game ") + GAME_VERSION + "\n");
}

TEST(GameBinary, BadInputEndsWithOneErrorLineAndStatusTwo) {
    TempDir dir;
    const std::string notJson = dir.Write("broken.json", "[{\"t\": 0,");
    const std::string notList = dir.Write("object.json", "{\"t\": 0, \"do\": \"back\"}");
    const std::string badEntry = dir.Write("entry.json", "[{\"t\": 0, \"do\": \"jump\"}]");
    const std::string data = (dir / "data").string();
    const std::string aFile = dir.Write("file", "");
    // A replay an earlier run wrote survives a refused run.
    const std::string earlier = dir.Write("earlier.replay", "earlier run");
    struct Case {
        std::vector<std::string> args;
        const char* mentions;  // the error line names what was wrong
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames", "abc"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--seed", "12x"}, "--seed"},
        {{"--window-size", "540"}, "--window-size"},
        {{"--window-size", "0x960"}, "--window-size"},
        {{"--script", (dir / "missing.json").string()}, "missing.json"},
        {{"--script", notJson}, "broken.json"},
        {{"--script", notList}, "object.json"},
        {{"--script", badEntry}, "entry 0"},
        {{"--trace", (dir / "no/such/folder/t.jsonl").string()}, "t.jsonl"},
        {{"--data-dir", aFile + "/data"}, "data folder"},
        {{"--screenshot", "soon:shot.png"}, "--screenshot"},
        {{"--screenshot", "1:shot.bmp"}, "--screenshot"},
        {{"--screenshot", "0:" + (dir / "no/such/shot.png").string()}, "no folder"},
        {{"--screenshot", "0.5:late.png"}, "--frames 1"},  // taken only after the last frame
        {{"--service-url", "notaurl"}, "--service-url"},
        {{"--service-url", "http://"}, "--service-url"},
        {{"--service-url", "http://host:99999"}, "--service-url"},
        {{"--backend-url", "ftp://x"}, "--backend-url"},
        {{"--assets", (dir / "no-assets").string()}, "manifest"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--headless", "--frames", "1"};
        if (c.args.front() != "--data-dir") args.insert(args.end(), {"--data-dir", data});
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--record", earlier});
        auto r = RunGame(args, dir.path());
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // The option is named once: the message is not "--screenshot --screenshot …".
        EXPECT_EQ(r.err.find(c.args.front()), r.err.rfind(c.args.front())) << r.err;
        // Refused before anything is written.
        if (c.args.front() != "--data-dir") {
            EXPECT_FALSE(std::filesystem::exists(data)) << r.err;
        }
        if (c.args.front() == "--trace") {
            EXPECT_FALSE(std::filesystem::exists(c.args[1]));
        }
        EXPECT_EQ(ReadFile(earlier), "earlier run");
    }
    // Nor does a refused run leave a new, empty replay behind.
    const std::string fresh = (dir / "fresh.replay").string();
    auto r = RunGame(
        {"--headless", "--frames", "1", "--data-dir", data, "--record", fresh, "--script", notJson},
        dir.path());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST(GameBinary, HeadlessRunWritesTraceFromStartToEnd) {
    TempDir dir;
    // All steps lie within the first two seconds, well inside the ten simulated seconds that 600
    // frames make at sixty a second.
    const std::string script =
        dir.Write("input.json",
                  R"([{"t":0.5,"do":"down","x":0.5,"y":0.9},{"t":0.6,"do":"up","x":0.5,"y":0.9},
            {"t":1,"do":"pause"},{"t":1.5,"do":"resume"},{"t":2,"do":"back"}])");
    // The trace path is relative: it lands in the temporary folder because the child changes into
    // that folder before it starts the game.
    auto r = RunGame({"--headless", "--frames", "600", "--seed", "42", "--trace", "t.jsonl",
                      "--script", script, "--data-dir", (dir / "data").string()},
                     dir.path());
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto trace = ParseTrace(ReadFile(dir / "t.jsonl"));
    ASSERT_NO_FATAL_FAILURE(ExpectTraceShape(trace, 600));
    EXPECT_EQ(trace.front()["seed"], 42);
    // The start line is written before the first frame, so it carries frame 0.
    EXPECT_EQ(trace.front()["frame"], 0);
    // The simulated clock: one fixed frame length a frame, whatever the machine's speed.
    EXPECT_NEAR(trace.back()["t"].get<double>(), 600 * engine::Engine::kSimulatedFrame, 1e-6);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data"));
}

TEST(GameBinary, HeadlessScreenshotsAreWrittenAtTheirTimes) {
    TempDir dir;
    // The times are given out of order, and 60 frames make one simulated second, which covers
    // both.
    auto r = RunGame({"--headless", "--frames", "60", "--screenshot", "0.5:a.png", "--screenshot",
                      "0:b.png", "--data-dir", (dir / "data").string()},
                     dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* name : {"a.png", "b.png"}) {
        // file_size throws when the file is missing, which fails the test just as an empty picture
        // does.
        auto size = std::filesystem::file_size(dir / name);
        EXPECT_GT(size, 0u) << name;
    }
}

TEST(GameBinary, DefaultDataFolderFollowsXdg) {
    TempDir dir;
    const std::string xdg = (dir / "xdg").string();
    // Neither the xdg folder nor, further down, the home folder exists beforehand, so the game has
    // to create the parent folders too.
    auto r = RunGame({"--headless", "--frames", "1"}, dir.path(), {{"XDG_DATA_HOME", xdg}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg" / "game"));

    const std::string home = (dir / "home").string();
    // StartGame unsets a variable whose value is empty, so here the game has no XDG_DATA_HOME and
    // falls back to .local/share under HOME.
    r = RunGame({"--headless", "--frames", "1"}, dir.path(),
                {{"XDG_DATA_HOME", ""}, {"HOME", home}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "home" / ".local" / "share" / "game"));
}

// A window run through SDL's dummy video driver, which exists everywhere: real clock, the
// renderer's clear and present, then a clean end after --frames.
TEST(GameBinary, WindowRunEndsAfterFrames) {
    TempDir dir;
    auto r = RunGame({"--frames", "12", "--window-size", "300x500", "--trace", "t.jsonl",
                      "--data-dir", (dir / "data").string()},
                     dir.path(), {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<json> trace = ParseTrace(ReadFile(dir / "t.jsonl"));
    ASSERT_NO_FATAL_FAILURE(ExpectTraceShape(trace, 12));
    // Real seconds since the process started: the start-up before the first line counts.
    EXPECT_GT(trace.front()["t"].get<double>(), 0.0);
    for (std::size_t i = 1; i < trace.size(); ++i)
        EXPECT_GE(trace[i]["t"].get<double>(), trace[i - 1]["t"].get<double>()) << trace[i];
}

// Reads what a running game writes into a FIFO. Waits on the game itself (its writes and its
// end, through a pidfd), never on a timer; the timeout only guards against a hung game.
class FifoReader {
public:
    // A plain open of a FIFO for reading blocks until a writer opens it. The game is started only
    // afterwards, so without O_NONBLOCK the test would wait forever.
    explicit FifoReader(const std::string& path)
        : m_fd(open(path.c_str(), O_RDONLY | O_NONBLOCK)) {}
    ~FifoReader() {
        if (m_fd >= 0) close(m_fd);
        if (m_pidfd >= 0) close(m_pidfd);
    }
    // A raw syscall: Debian 12's <sys/pidfd.h> lacks C linkage for C++.
    void Watch(pid_t pid) { m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

    // Reads until the text holds `lines` complete lines (lines > 0) or until the writer closes
    // (lines == 0); false when the game ended or hung first.
    bool ReadUntil(std::size_t lines) {
        // Local to one call. A later call knows from the text already collected that the writer
        // has been there.
        bool writerSeen = false;
        for (;;) {
            // Lines also counts an unfinished last line, so the text must end in a newline before
            // the count means complete lines.
            if (lines > 0 && !text.empty() && text.back() == '\n' && Lines(text).size() >= lines)
                return true;
            pollfd p[2] = {{m_fd, POLLIN, 0}, {m_pidfd, POLLIN, 0}};
            // The pidfd is polled only once Watch has set it. A timeout (30 seconds) and a poll
            // error both count as failure.
            if (poll(p, m_pidfd >= 0 ? 2 : 1, 30000) <= 0) return false;
            char buf[4096];
            ssize_t n = read(m_fd, buf, sizeof buf);
            if (n > 0) {
                text.append(buf, static_cast<std::size_t>(n));
                writerSeen = true;
                // Goes on reading as long as there is data, so output left in the FIFO is taken
                // before the game's end is looked at.
                continue;
            }
            // A FIFO reads empty both before its writer opens it and after the writer closed.
            if (n == 0 && (writerSeen || !text.empty())) return lines == 0;
            // EAGAIN means that a writer has the FIFO open but nothing is waiting, and EINTR that
            // a signal came in between. Both just go round again.
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            // A pidfd becomes readable when its process ends. When only the FIFO was polled,
            // revents is still the 0 it was set to.
            if (p[1].revents & POLLIN) return false;  // the game ended without writing
        }
    }
    // Grows over all calls, so after the last one it holds the whole trace.
    std::string text;

private:
    int m_fd;
    int m_pidfd = -1;
};

TEST(GameBinary, StopSignalsEndTheRunCleanly) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        TempDir dir;
        const std::string fifo = (dir / "t.jsonl").string();
        // The FIFO must exist and have its reader before the game starts, so that the game finds
        // someone reading when it opens the trace.
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        FifoReader reader(fifo);
        // Far more frames than the test lets run, so only the signal can end the game in time.
        pid_t pid = gametest::StartGame({"--headless", "--frames", "100000000", "--trace", fifo,
                                         "--data-dir", (dir / "data").string()},
                                        dir.path());
        reader.Watch(pid);
        // The start line comes after the stop handlers are in place.
        bool started = reader.ReadUntil(1);
        // A game that never wrote its start line is killed here, because the failing ASSERT below
        // leaves the test without waiting for it.
        if (!started) kill(pid, SIGKILL);
        ASSERT_TRUE(started);
        kill(pid, signal);
        // The rest is read before WaitGame. A game blocked on a full FIFO could not end, and
        // waitpid would then never return.
        EXPECT_TRUE(reader.ReadUntil(0));
        auto r = gametest::WaitGame(pid, dir.path());
        // A signal that was not handled would kill the process and leave exited false. True means
        // the game caught it and returned by itself.
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0) << r.err;
        auto trace = ParseTrace(reader.text);
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ(trace.front()["kind"], "start");
        EXPECT_EQ(trace.back()["kind"], "end");
        EXPECT_EQ(trace.back()["frames"], trace.back()["frame"]);
        // Shows that the signal stopped the run before its frames were used up.
        EXPECT_LT(trace.back()["frames"].get<std::uint64_t>(), 100000000u);
    }
}

TEST(GameBinary, ASecondGameOnTheSameDataFolderStopsAndAKilledOneFreesIt) {
    TempDir dir;
    const std::string data = (dir / "data").string();
    const std::string fifo = (dir / "t.jsonl").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FifoReader reader(fifo);
    pid_t first = gametest::StartGame(
        {"--headless", "--frames", "100000000", "--trace", fifo, "--data-dir", data}, dir.path());
    reader.Watch(first);
    // The trace opens after the lock is taken.
    bool started = reader.ReadUntil(1);
    if (!started) kill(first, SIGKILL);
    ASSERT_TRUE(started);

    // Each of the others runs in a folder of its own so their captured output stays apart.
    std::filesystem::create_directory(dir / "second");
    auto second = RunGame(
        {"--headless", "--frames", "60", "--trace", "t.jsonl", "--data-dir", data}, dir / "second");
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(Lines(second.err).size(), 1u) << second.err;
    EXPECT_NE(second.err.find("in use by another running game"), std::string::npos) << second.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "second" / "t.jsonl")) << "it wrote nothing";

    kill(first, SIGKILL);
    auto killed = gametest::WaitGame(first, dir.path());
    EXPECT_FALSE(killed.exited);
    std::filesystem::create_directory(dir / "third");
    auto third = RunGame({"--headless", "--frames", "60", "--data-dir", data}, dir / "third");
    EXPECT_TRUE(third.exited);
    EXPECT_EQ(third.status, 0) << third.err;
}

// Window runs through the dummy video driver keep the window's place in the data folder.
TEST(GameBinary, TheWindowComesBackWhereItWas) {
    TempDir dir;
    const std::string data = (dir / "data").string();
    const std::map<std::string, std::string> env{{"SDL_VIDEODRIVER", "dummy"},
                                                 {"SDL_AUDIODRIVER", "dummy"}};
    auto first =
        RunGame({"--frames", "3", "--window-size", "300x500", "--data-dir", data}, dir.path(), env);
    ASSERT_EQ(first.status, 0) << first.err;
    auto saved = json::parse(ReadFile(dir / "data" / "window.json"));
    EXPECT_EQ(saved["width"], 300);
    EXPECT_EQ(saved["height"], 500);
    EXPECT_EQ(saved["fullscreen"], false);

    // Moved and resized by the player: the next run without a size opens there.
    dir.Write("data/window.json",
              R"({"x": 40, "y": 30, "width": 320, "height": 480, "fullscreen": false})");
    auto second = RunGame({"--frames", "3", "--data-dir", data}, dir.path(), env);
    ASSERT_EQ(second.status, 0) << second.err;
    saved = json::parse(ReadFile(dir / "data" / "window.json"));
    EXPECT_EQ(saved, json::parse(R"({"x": 40, "y": 30, "width": 320, "height": 480,
                                     "fullscreen": false})"));
}

}  // namespace
