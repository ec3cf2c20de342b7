// The start-up of the real game, headless: first and returning starts, offline starts, the
// messages that stop the start, the game-service's time, the quit confirmation in the lobby.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FlowGame.h"
#include "services/GameServiceProcess.h"

namespace {

using flowtest::Device;
using flowtest::GameRun;
using flowtest::Json;
using flowtest::kFramesToLobby;
using flowtest::kSecondsToLobby;
using flowtest::Trace;

const std::vector<std::string> kIntroThenLobby{"ScenePlayStateIntro", "ScenePlayStateLobby"};

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

double LobbyTime(const Trace& trace) {
    auto lobby = trace.First("state", {{"state", "ScenePlayStateLobby"}});
    return lobby ? lobby->value("t", 0.0) : -1.0;
}

// Taps at one screen spot every `every` seconds from `from` to `to`: whichever tap comes first
// after the target appears hits it, however long the start took.
std::string RepeatedTaps(double x, double y, double from, double to, double every) {
    Json script = Json::array();
    for (double t = from; t <= to; t += every) {
        script.push_back({{"t", t}, {"do", "down"}, {"x", x}, {"y", y}});
        script.push_back({{"t", t + 0.1}, {"do", "up"}, {"x", x}, {"y", y}});
    }
    return script.dump();
}

std::string RepeatedBack(double from, double to, double every) {
    Json script = Json::array();
    for (double t = from; t <= to; t += every) script.push_back({{"t", t}, {"do", "back"}});
    return script.dump();
}

void ExpectCleanExit(const GameRun& run) {
    EXPECT_TRUE(run.result.exited);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_TRUE(run.trace.Has("end"));
}

TEST(Startup, FirstAndReturningStartsReachTheLobby) {
    Device device;
    const std::string shot = device.File("lobby.png");
    const double shotTime = kSecondsToLobby - 2.0;
    GameRun first =
        device.Start(kFramesToLobby, {"--screenshot", std::to_string(shotTime) + ":" + shot});
    ExpectCleanExit(first);
    EXPECT_EQ(first.trace.States(), kIntroThenLobby);
    EXPECT_FALSE(first.trace.Has("popup"));
    // A new profile, made and saved once the player signed in.
    EXPECT_TRUE(first.trace.Has("analytics", {{"name", "sign_up"}}));
    EXPECT_TRUE(first.trace.Has("save"));
    EXPECT_TRUE(first.trace.Has("analytics", {{"name", "intro"}}));
    const double lobby = LobbyTime(first.trace);
    ASSERT_GT(lobby, 0.0);
    ASSERT_LT(lobby, shotTime) << "the lobby came too late for the screenshot";
    EXPECT_TRUE(std::filesystem::file_size(shot) > 0);
    // A new player sees only the swipe panel and the title.
    const std::vector<std::string> shownFirst = first.trace.ScreensShown(lobby);
    EXPECT_TRUE(Contains(shownFirst, "Swipe"));
    EXPECT_TRUE(Contains(shownFirst, "Title"));
    for (const char* screen : {"Menu", "Upgrade", "Top"})
        EXPECT_FALSE(Contains(shownFirst, screen)) << screen;
    // Level 1 plays the first music, looping, once.
    const auto music = first.trace.Of("sound");
    ASSERT_EQ(std::count_if(music.begin(), music.end(),
                            [](const Json& s) { return s.value("loop", false); }),
              1);
    EXPECT_EQ(first.trace.First("sound", {{"loop", true}})->value("name", ""), "BGM1");

    // The same device again: the saved profile, and the lobby's full set of screens.
    GameRun second = device.Start(kFramesToLobby);
    ExpectCleanExit(second);
    EXPECT_EQ(second.trace.States(), kIntroThenLobby);
    EXPECT_FALSE(second.trace.Has("analytics", {{"name", "sign_up"}}));
    auto check = second.trace.First("analytics", {{"name", "account_check"}});
    ASSERT_TRUE(check);
    EXPECT_EQ((*check)["params"].value("User_type", ""), "Existing");
    const std::vector<std::string> shownSecond = second.trace.ScreensShown(LobbyTime(second.trace));
    for (const char* screen : {"Swipe", "Title", "Menu", "Upgrade", "Top"})
        EXPECT_TRUE(Contains(shownSecond, screen)) << screen;

    // Offline with the profile saved here: the start goes on with the fallbacks.
    GameRun offline = device.Start(kFramesToLobby, {"--offline"});
    ExpectCleanExit(offline);
    EXPECT_EQ(offline.trace.States(), kIntroThenLobby);
    auto country = offline.trace.First("country");
    ASSERT_TRUE(country);
    EXPECT_EQ(country->value("code", ""), "Unknown");
    auto time = offline.trace.First("servertime");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->value("dateType", ""), "Offline");
    EXPECT_FALSE(offline.trace.Has("popup"));
}

TEST(Startup, OfflineFirstStartShowsTheMessageAndItsOkQuits) {
    Device device;
    // The OK button of the message: 180 canvas units below the centre of a 1080 × 1920 canvas.
    const std::string script =
        device.Write("taps.json", RepeatedTaps(0.5, 0.594, 1.0, kSecondsToLobby - 2.0, 1.0));
    const int frames = kFramesToLobby;
    GameRun run = device.Start(frames, {"--offline", "--script", script});
    ExpectCleanExit(run);
    auto popup = run.trace.First("popup");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->value("text", 0), 138);
    // Nothing else started: no country, no sign-in, no profile, no scene flow.
    EXPECT_FALSE(run.trace.Has("country"));
    EXPECT_FALSE(run.trace.Has("save"));
    EXPECT_TRUE(run.trace.States().empty());
    // OK ended the run well before its frames were up.
    EXPECT_LT(run.trace.First("end")->value("frames", frames), frames);
    EXPECT_FALSE(std::filesystem::exists(device.dataDir() / "backend"));
}

TEST(Startup, FailedBackendCheckShowsItsMessage) {
    struct Case {
        int status;
        int text;
    };
    const Case cases[] = {{1, 145}, {2, 146}, {3, 151}, {4, 148}, {5, 149}, {6, 150}, {7, 147}};
    for (const Case& c : cases) {
        SCOPED_TRACE("dependency status " + std::to_string(c.status));
        Device device;
        GameRun run = device.Start(kFramesToLobby, {},
                                   {{"BACKEND_DEPENDENCY_STATUS", std::to_string(c.status)}});
        ExpectCleanExit(run);
        std::vector<Json> popups = run.trace.Of("popup");
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].value("text", 0), c.text);
        EXPECT_FALSE(run.trace.Has("save"));
        EXPECT_TRUE(run.trace.States().empty());
    }
}

TEST(Startup, TakesTheTimeAndCountryOfTheGameService) {
    servicestest::GameService service("DE");
    ASSERT_GT(service.Port(), 0);
    Device device;
    GameRun run = device.Start(kFramesToLobby, {"--service-url", service.Url()});
    ExpectCleanExit(run);
    EXPECT_EQ(run.trace.States(), kIntroThenLobby);
    auto timeRequest =
        run.trace.First("request", {{"url", service.Url() + "/api/v1/time/get-timestamp"}});
    ASSERT_TRUE(timeRequest);
    EXPECT_TRUE(timeRequest->value("ok", false));
    auto time = run.trace.First("servertime");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->value("dateType", ""), "Online");
    auto country = run.trace.First("country");
    ASSERT_TRUE(country);
    EXPECT_EQ(country->value("code", ""), "DE");
    EXPECT_TRUE(country->value("isEu", false));
}

TEST(Startup, BackKeyInTheLobbyOffersToQuit) {
    Device device;
    const std::string script =
        device.Write("back.json", RepeatedBack(1.0, kSecondsToLobby - 2.0, 1.0));
    GameRun run = device.Start(kFramesToLobby, {"--script", script});
    ExpectCleanExit(run);
    const double lobby = LobbyTime(run.trace);
    ASSERT_GT(lobby, 0.0);
    // Presses alternate between showing and closing the confirmation; one after the lobby
    // was entered shows it.
    EXPECT_TRUE(Contains(run.trace.ScreensShown(lobby), "Close"));
    // Only its Yes quits: the run went all the way.
    EXPECT_EQ(run.trace.First("end")->value("frames", 0), kFramesToLobby);
}

int Count(const Trace& trace, const std::string& kind, const Json& match) {
    int n = 0;
    for (const Json& line : trace.Of(kind)) {
        bool all = true;
        for (const auto& [key, value] : match.items())
            all = all && line.value(key, Json()) == value;
        n += all ? 1 : 0;
    }
    return n;
}

TEST(Startup, TheUpgradeTutorialIsRecordedOnceWhenItsPurchaseClosesIt) {
    servicestest::GameService service("US");
    Device device;
    ExpectCleanExit(device.Start(kFramesToLobby, {"--service-url", service.Url()}));

    // A returning player with coins and the tutorial due: starts that only look at it log
    // nothing.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        GameRun run = device.Start(kFramesToLobby, {"--service-url", service.Url()});
        ExpectCleanExit(run);
        EXPECT_TRUE(Contains(run.trace.ScreensShown(LobbyTime(run.trace)), "Upgrade"));
        EXPECT_EQ(Count(run.trace, "analytics", {{"name", "first_upgrade"}}), 0);
    }
    // Taps on the buy button until the sheet is up: the purchase ends the tutorial, once.
    const std::string script =
        device.Write("buy.json", RepeatedTaps(0.32, 0.913, 1.0, kSecondsToLobby - 2.0, 1.0));
    GameRun buy =
        device.Start(kFramesToLobby, {"--service-url", service.Url(), "--script", script});
    ExpectCleanExit(buy);
    EXPECT_TRUE(buy.trace.Has("analytics", {{"name", "Upgrade"}}));
    EXPECT_EQ(Count(buy.trace, "analytics", {{"name", "first_upgrade"}}), 1);
}

}  // namespace
