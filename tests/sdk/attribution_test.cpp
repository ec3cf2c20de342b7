/*
 * Drives an attribution client through TrackEvent, Init and Start, and compares what it holds in
 * its queue with what reaches the log in the data folder and the captured trace. The fixture class
 * supplies settings that point at that folder and readers that reduce log and trace to event names
 * in order. Events reach either place only after a Start that succeeds, so each test depends on
 * where its TrackEvent calls stand relative to that point.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "StandinFixture.h"
#include "engine/Log.h"
#include "sdk/attribution/AttributionClient.h"
#include "sdk/attribution/AttributionLog.h"

namespace {

using sdk::attribution::AttributionClient;
using sdk::attribution::AttributionLog;
using sdk::attribution::AttributionSettings;
using sdk::attribution::ConversionData;

// Distinctive enough that a plain substring search can show whether it turns up in the log file,
// the log messages or the trace.
constexpr const char* kDevKey = "dev-key-for-tests-7f3a";

class AttributionTest : public standintest::StandinTest {
protected:
    AttributionSettings Settings() {
        AttributionSettings s;
        s.devKey = kDevKey;
        s.appId = "com.example.app";
        s.debug = true;
        s.dataDir = dataDir;
        return s;
    }
    std::vector<std::string> LoggedNames() {
        std::vector<std::string> names;
        for (const auto& e : AttributionLog::Read(AttributionLog::PathIn(dataDir)))
            names.push_back(e.name);
        return names;
    }
    std::vector<std::string> TracedNames() {
        std::vector<std::string> names;
        for (const auto& line : TraceOf("attribution")) names.push_back(line["name"]);
        return names;
    }
    // The answer has to come from a later frame: `data` must still be empty when Start returns,
    // then up to 30 frames run. If nothing arrives the test is marked failed and an empty
    // ConversionData comes back, so the caller's own checks still run.
    ConversionData StartAndListen(AttributionClient& client) {
        std::optional<ConversionData> data;
        EXPECT_TRUE(client.Start([&](const ConversionData& d) { data = d; }));
        EXPECT_FALSE(data) << "answered inside the call";
        EXPECT_TRUE(RunUntil([&] { return data.has_value(); }));
        return data.value_or(ConversionData{});
    }
};

TEST_F(AttributionTest, EventsBeforeStartWaitAndGoOutFirstInOrder) {
    AttributionClient client;
    client.TrackEvent("app_open");
    client.Init(Settings());
    // One event is queued before Init and one after it, so a count of 2 shows that Init alone
    // sends nothing.
    client.TrackEvent("ad_watched", {{"ad_type", "reward"}});
    EXPECT_EQ(client.PendingCount(), 2u);
    EXPECT_TRUE(LoggedNames().empty());
    EXPECT_TRUE(TracedNames().empty());

    ConversionData conversion = StartAndListen(client);
    EXPECT_EQ(conversion["first_launch"], "true");
    EXPECT_EQ(conversion["install_id"], client.InstallId());
    client.TrackEvent("level_up");
    EXPECT_EQ(client.PendingCount(), 0u);

    const std::vector<std::string> expected = {"app_open", "ad_watched", "level_up"};
    EXPECT_EQ(LoggedNames(), expected);
    EXPECT_EQ(TracedNames(), expected);
    auto traced = TraceOf("attribution");
    EXPECT_EQ(traced[1]["values"], (nlohmann::ordered_json{{"ad_type", "reward"}}));
    // An event tracked without values still carries an empty object in the trace, not null or a
    // missing key.
    EXPECT_EQ(traced[0]["values"], nlohmann::ordered_json::object());
}

TEST_F(AttributionTest, LogAndInstallIdSurviveARestart) {
    std::string installId;
    {
        AttributionClient client;
        client.Init(Settings());
        ASSERT_TRUE(client.Start());
        client.TrackEvent("session_5", {{"count", "5"}});
        installId = client.InstallId();
        EXPECT_EQ(installId.size(), 36u);
    }
    // The first client has left its scope before the engine is replaced, so the second one can
    // learn the install id only from the data folder.
    MakeEngine();
    AttributionClient client;
    client.Init(Settings());
    EXPECT_EQ(StartAndListen(client)["first_launch"], "false");
    EXPECT_EQ(client.InstallId(), installId);
    client.TrackEvent("play_time");

    auto events = AttributionLog::Read(AttributionLog::PathIn(dataDir));
    // The log is appended to across runs: session_5 from the first client plus play_time from the
    // second makes 2.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "session_5");
    EXPECT_EQ(events[0].values.at("count"), "5");
    EXPECT_EQ(events[0].installId, installId);
    EXPECT_EQ(events[0].appId, "com.example.app");
    EXPECT_GT(events[0].timeMs, 0);
    EXPECT_EQ(events[1].name, "play_time");

    // A torn last line (a crash mid-write) is skipped, not fatal.
    std::ofstream(AttributionLog::PathIn(dataDir), std::ios::app) << "{\"time\":1,\"na";
    EXPECT_EQ(AttributionLog::Read(AttributionLog::PathIn(dataDir)).size(), 2u);
}

TEST_F(AttributionTest, RefusedStartKeepsQueueingAndTheKeyIsNeverWritten) {
    std::string logged;
    // Installed before the client exists, so messages from Init and from the refused Start are
    // collected too.
    auto previous = engine::Log::SetListener(
        [&](engine::LogLevel, const std::string& m) { logged += m + "\n"; });

    AttributionClient client;
    AttributionSettings noKey = Settings();
    noKey.devKey.clear();
    client.Init(noKey);
    client.TrackEvent("app_open");
    EXPECT_FALSE(client.Start());
    EXPECT_FALSE(client.IsStarted());
    EXPECT_EQ(client.PendingCount(), 1u);

    client.TrackEvent("");
    // One character over the limit. Neither this name nor the empty one joins the queue, so the
    // count stays at 1.
    client.TrackEvent(std::string(AttributionClient::kMaxNameLength + 1, 'x'));
    EXPECT_EQ(client.PendingCount(), 1u) << "bad names are dropped";

    // A second Init on the same client supplies the key, and app_open, queued under the refused
    // settings, goes out ahead of first_play.
    client.Init(Settings());
    ASSERT_TRUE(client.Start());
    client.TrackEvent("first_play");
    EXPECT_EQ(LoggedNames(), (std::vector<std::string>{"app_open", "first_play"}));
    engine::Log::SetListener(previous);

    std::stringstream file;
    file << std::ifstream(AttributionLog::PathIn(dataDir)).rdbuf();
    EXPECT_EQ(file.str().find(kDevKey), std::string::npos);
    EXPECT_EQ(logged.find(kDevKey), std::string::npos);
    for (const auto& line : trace) EXPECT_EQ(line.dump().find(kDevKey), std::string::npos);
}

}  // namespace
