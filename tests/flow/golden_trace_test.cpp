// A seeded headless run of the real game on a returning player's profile (fire rate 20, power
// 10, coins to spare: the agent's start preset), played by the agent standing still (`idle`),
// so that levels are failed with the continue declined and cleared by turns, gives the same
// trace as the one stored in
// tests/flow/golden/play_trace.jsonl, less what depends on the wall clock or the machine: the
// service's port, dates, the player's id and the notification's fire time and delay.
//
// It guards engine and physics work that must not change what happens in play. When a change
// is meant to alter play (tables, random helpers, flows), rewrite the stored trace with
//   GAME_UPDATE_GOLDEN=1 ./build/test_flow --gtest_filter='GoldenTrace.*'
// and review its diff before committing it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FlowGame.h"
#include "services/GameServiceProcess.h"

namespace {

using flowtest::Json;

constexpr double kPlaySeconds = 200.0;

// Replaces what differs between two runs on different machines and days.
class Normalizer {
public:
    explicit Normalizer(std::string serviceUrl) : m_url(std::move(serviceUrl)) {}

    Json operator()(const Json& line) {
        Json out = line;
        if (out.value("kind", "") == "save" && m_uid.empty()) m_uid = out.value("uid", "");
        Walk(out);
        // The delay runs to the next daytime hour, so it depends on when the test runs.
        if (out.contains("fireAt")) out["fireAt"] = "<clock>";
        if (out.contains("delayMs")) out["delayMs"] = "<clock>";
        return out;
    }

private:
    void Walk(Json& value) {
        if (value.is_object() || value.is_array()) {
            for (Json& child : value) Walk(child);
        } else if (value.is_string()) {
            std::string text = value.get<std::string>();
            if (!m_url.empty())
                for (std::size_t at; (at = text.find(m_url)) != std::string::npos;)
                    text.replace(at, m_url.size(), "<service>");
            if (!m_uid.empty())
                for (std::size_t at; (at = text.find(m_uid)) != std::string::npos;)
                    text.replace(at, m_uid.size(), "<uid>");
            static const std::regex date(R"(\d{4}-\d\d-\d\d[ T]\d\d:\d\d:\d\d)");
            value = std::regex_replace(text, date, "<date>");
        }
    }

    std::string m_url;
    std::string m_uid;
};

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(GoldenTrace, SeededPlayRepeatsTheStoredTrace) {
    servicestest::GameService service("US");
    flowtest::Device device;
    const int frames = static_cast<int>(kPlaySeconds * 60);
    flowtest::GameRun run =
        device.Start(frames, {"--seed", "7", "--service-url", service.Url(), "--autoplay", "idle",
                              "--autoplay-buy", "none", "--autoplay-start", "1:20:10:1:100000"});
    ASSERT_TRUE(run.result.exited) << run.result.err;
    ASSERT_EQ(run.result.status, 0) << run.result.err;

    Normalizer normalize(service.Url());
    std::vector<std::string> actual;
    for (const Json& line : run.trace.lines) actual.push_back(normalize(line).dump());

    const std::filesystem::path golden =
        std::filesystem::path(GAME_SOURCE_DIR) / "tests/flow/golden/play_trace.jsonl";
    if (std::getenv("GAME_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream out(golden);
        for (const std::string& line : actual) out << line << '\n';
        GTEST_SKIP() << "wrote " << golden;
    }
    const std::vector<std::string> expected = ReadLines(golden);
    ASSERT_FALSE(expected.empty()) << "missing " << golden << " (GAME_UPDATE_GOLDEN=1 writes it)";
    // The run must really play: levels are cleared and failed, balls burst, coins are caught.
    const std::string all = [&] {
        std::ostringstream s;
        for (const std::string& line : actual) s << line << '\n';
        return s.str();
    }();
    EXPECT_NE(all.find("ScenePlayStateSuccess"), std::string::npos);
    EXPECT_NE(all.find("ScenePlayStateFail"), std::string::npos);
    EXPECT_NE(all.find("BallDestroy"), std::string::npos);
    EXPECT_NE(all.find("coin_pickup"), std::string::npos);

    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "first difference at line " << i + 1;
    EXPECT_EQ(actual.size(), expected.size());
}

}  // namespace
