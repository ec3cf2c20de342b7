// The playing agent from the outside: it plays the real game through the pointer, and its
// command line refuses bad input before anything starts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameProcess.h"

namespace {

using gametest::Lines;
using gametest::ReadFile;
using gametest::RunGame;
using gametest::TempDir;
using nlohmann::json;

TEST(AutoplayBinary, StandardPolicyClearsTheFirstLevelOfANewProfile) {
    TempDir dir;
    // The data folder is new, so the profile starts at level 1, and the fixed seed asks for the
    // same run each time. The report and trace names are relative: they land in dir because the
    // game is started there.
    auto r = RunGame({"--headless", "--seed", "7", "--frames", "6000", "--data-dir",
                      (dir / "data").string(), "--trace", "t.jsonl", "--autoplay", "standard",
                      "--autoplay-attempts", "1", "--autoplay-report", "r.jsonl"},
                     dir.path());
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;

    std::vector<json> attempts;
    // The report may hold lines of other kinds, so only "attempt" lines are counted. The size
    // check is an ASSERT because attempts[0] is read right after it.
    for (const auto& line : Lines(ReadFile(dir / "r.jsonl"))) {
        json j = json::parse(line);
        if (j["kind"] == "attempt") attempts.push_back(j);
    }
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0]["level"], 1);
    EXPECT_EQ(attempts[0]["result"], "clear");
    EXPECT_EQ(attempts[0]["continues"], 0);
    EXPECT_GT(attempts[0]["coins"].get<int>(), 0);

    // The game itself saw the level cleared, and the run ended on its own before --frames.
    bool cleared = false;
    std::uint64_t frames = 0;
    for (const auto& line : Lines(ReadFile(dir / "t.jsonl"))) {
        json j = json::parse(line);
        if (j["kind"] == "message" && j["message"] == "LevelClear") cleared = true;
        if (j["kind"] == "end") frames = j["frames"];
    }
    EXPECT_TRUE(cleared);
    EXPECT_LT(frames, 6000u);
}

TEST(AutoplayBinary, BadArgumentsEndWithOneLineAndStatusTwo) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        // Text the error line must contain: the refused value, the option or the file name.
        const char* mentions;
    };
    // The two start cases fail differently: 0:1:1:1 has four parts but begins with 0, while 3:1:1
    // has only three. The report case names a folder that was never created, and the last one
    // gives an attempt count without --autoplay.
    const Case cases[] = {
        {{"--autoplay", "expert"}, "expert"},
        {{"--autoplay", "--autoplay-buy", "all"}, "all"},
        {{"--autoplay", "--autoplay-start", "0:1:1:1"}, "--autoplay-start"},
        {{"--autoplay", "--autoplay-start", "3:1:1"}, "--autoplay-start"},
        {{"--autoplay", "--autoplay-attempts", "0"}, "--autoplay-attempts"},
        {{"--autoplay", "--autoplay-report", (dir / "no/such/r.jsonl").string()}, "r.jsonl"},
        {{"--autoplay-attempts", "2"}, "--autoplay"},
    };
    for (const auto& c : cases) {
        // These leading arguments are the same for every case, so a refusal comes from what the
        // case appends. One frame keeps the run short should a bad argument be accepted.
        std::vector<std::string> args{"--headless", "--frames", "1", "--data-dir",
                                      (dir / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = RunGame(args, dir.path());
        // Names the case in a failure by its last argument, which differs from case to case.
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
}

}  // namespace
