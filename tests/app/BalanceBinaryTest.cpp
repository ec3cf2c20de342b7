// game-balance from the outside: a seeded sweep repeats to the byte, and bad input is refused
// with one line before anything is measured or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameProcess.h"

namespace {

namespace fs = std::filesystem;
using gametest::Lines;
using gametest::ReadFile;
using gametest::TempDir;

gametest::GameResult RunBalance(std::vector<std::string> args, const fs::path& dir) {
    args.insert(args.begin(), {"--game", GAME_BINARY});
    return gametest::RunProgram(GAME_BALANCE_BINARY, args, dir);
}

TEST(BalanceBinary, ASeededSweepWritesTheSameCsvTwice) {
    TempDir dir;
    std::string csv[2], points[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path out = dir / ("out" + std::to_string(i));
        auto r = RunBalance({"--out", out.string(), "--sweep", "1..2", "--seeds", "2", "--jobs",
                             "2", "--first-seed", "5"},
                            dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        // stderr is a file here, not a terminal: progress comes as plain lines, no bar.
        EXPECT_NE(r.err.find("sweep: 50 % (2/4 games"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("sweep: 100 % (4/4 games"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
        csv[i] = ReadFile(out / "sweep.csv");
        points[i] = ReadFile(out / "sweep_points.csv");
        const std::string html = ReadFile(out / "report.html");
        EXPECT_NE(html.find("<svg"), std::string::npos);
        EXPECT_NE(html.find("--sweep 1..2"), std::string::npos) << "names its command line";
        EXPECT_EQ(html.find("http"), html.find("http://www.w3.org/2000/svg"))
            << "needs nothing from the network";
    }
    EXPECT_EQ(csv[0], csv[1]);
    EXPECT_EQ(points[0], points[1]);
    const auto rows = Lines(csv[0]);
    ASSERT_EQ(rows.size(), 5u);  // a header, two levels × two seeds
    EXPECT_EQ(rows[1].rfind("1,new,1,1,1,5,", 0), 0u) << rows[1];
    EXPECT_EQ(rows[4].rfind("2,new,1,1,1,6,", 0), 0u) << rows[4];
}

TEST(BalanceBinary, BadArgumentsEndWithOneLineAndStatusTwoAndWriteNothing) {
    TempDir dir;
    const std::string aFile = dir.Write("file", "");
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const std::string out = (dir / "out").string();
    const Case cases[] = {
        {{"--out", out, "--sweep", "1..2", "--policy", "expert"}, "expert"},
        {{"--out", out, "--sweep", "1..2", "--buy", "everything"}, "everything"},
        {{"--out", out, "--sweep", "5..2"}, "5..2"},
        {{"--out", out, "--sweep", "0..3"}, "0..3"},
        {{"--out", out, "--sweep", "one"}, "one"},
        {{"--out", out, "--sweep", "1", "--upgrades", "9:9"}, "9:9"},
        {{"--out", out, "--sweep", "1", "--upgrades", "progression"}, "--progression"},
        {{"--out", out}, "nothing to measure"},
        {{"--out", aFile + "/sub", "--sweep", "1"}, "report folder"},
        {{"--out", out, "--sweep", "1", "--seeds", "0"}, "--seeds"},
        {{"--sweep", "1"}, "--out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mentions);
        auto r = RunBalance(c.args, dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "out" / "report.html"));
        EXPECT_FALSE(fs::exists(dir / "out" / "sweep.csv"));
    }
}

}  // namespace
