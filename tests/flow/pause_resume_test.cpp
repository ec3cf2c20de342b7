// Leaving the app and coming back: the pause screen during a level, the return notification
// with its time, the clocks and the server time after a resume; the notification service's
// stand-in; and the real game, headless, sent to the background by its script.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "FlowGame.h"
#include "app/GameProcess.h"
#include "battle/BattleInfo.h"
#include "data/Defines.h"
#include "data/LocalDataStorage.h"
#include "data/TextNumbers.h"
#include "engine/RunSettings.h"
#include "engine/Time.h"
#include "flow/MainFrame.h"
#include "framework/Kel_Utils.h"
#include "screens/UIManager.h"
#include "screens/UIPause.h"
#include "sdk/notifications/LocalNotifications.h"
#include "services/GameServiceProcess.h"
#include "services/NotificationManager.h"
#include "services/ReviewManager.h"

namespace {

using namespace std::chrono;
using flowtest::Json;
using sdk::notifications::LocalNotification;
using sdk::notifications::LocalNotifications;

constexpr std::int64_t kHour = 3600 * 1000;

local_seconds At(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0) {
    return local_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + seconds(ss);
}

TEST(ReturnNotification, EightHoursLaterUnlessThatFallsAtNight) {
    struct Case {
        local_seconds now;
        std::int64_t delayMs;
        const char* what;
    };
    const Case cases[] = {
        {At(2026, 3, 4, 10, 0), 8 * kHour, "10:00 → 18:00 the same day"},
        {At(2026, 3, 4, 14, 0), 19 * kHour, "mark 22:00 → 09:00 the next day"},
        {At(2026, 3, 4, 18, 0), 15 * kHour, "mark 02:00 tomorrow → 09:00 of that day"},
        {At(2026, 3, 4, 0, 30), 32 * kHour + kHour / 2, "mark 08:30 today → 09:00 the next day"},
        {At(2026, 3, 4, 12, 59, 59), 8 * kHour, "mark 20:59:59 is still evening"},
        {At(2026, 3, 4, 13, 0), 20 * kHour, "mark 21:00 is night"},
        {At(2026, 3, 4, 1, 0), 8 * kHour, "mark 09:00 is morning"},
        {At(2026, 3, 4, 0, 59, 59), 32 * kHour + 1000, "mark 08:59:59 is night"},
        {At(2026, 1, 31, 14, 0), 19 * kHour, "the last evening of a month → the 1st"},
        {At(2026, 12, 31, 18, 0), 15 * kHour, "over the new year"},
        {At(2028, 2, 28, 16, 0), 17 * kHour, "a leap day lies between"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainFrame::ReturnNotificationDelay(c.now), c.delayMs) << c.what;
}

// --- The notification service's stand-in ---

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Trace::SetTap([this](const nlohmann::ordered_json& line) {
            if (line.value("kind", "") == "notification") lines.push_back(line);
        });
    }
    void TearDown() override { engine::Trace::SetTap(nullptr); }
    std::string Store() const { return (dir.path() / "notifications" / "pending.json").string(); }

    gametest::TempDir dir;
    std::vector<nlohmann::ordered_json> lines;
};

LocalNotification Note(int id, const std::string& title) {
    LocalNotification n;
    n.id = id;
    n.title = title;
    n.message = "m";
    return n;
}

TEST_F(StandInTest, KeepsWhatIsScheduledAcrossRunsUntilCancelledOrDue) {
    {
        LocalNotifications service(Store());
        const std::int64_t before = LocalNotifications::NowMs();
        service.Send(Note(1, "first"), kHour);
        service.Send(Note(2, "other"), 2 * kHour);
        service.Send(Note(1, "again"), 3 * kHour);  // one identifier holds one notification
        service.Send(Note(3, "due"), -5);           // due at once: delivered, not pending
        const std::vector<LocalNotification> pending = service.Pending();
        ASSERT_EQ(pending.size(), 2u);
        EXPECT_EQ(pending[0].id, 2);
        EXPECT_EQ(pending[1].title, "again");
        EXPECT_GE(pending[1].fireAtMs, before + 3 * kHour);
        EXPECT_LE(pending[1].fireAtMs, LocalNotifications::NowMs() + 3 * kHour);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2].value("op", ""), "schedule");
        EXPECT_EQ(lines[2].value("id", 0), 1);
        EXPECT_EQ(lines[2].value("delayMs", std::int64_t{0}), 3 * kHour);
        EXPECT_EQ(lines[2].value("title", ""), "again");
        EXPECT_EQ(lines[3].value("delayMs", std::int64_t{-1}), 0);
    }
    // The next run of the app finds them, as the system keeps them.
    LocalNotifications next(Store());
    ASSERT_EQ(next.Pending().size(), 2u);
    EXPECT_TRUE(next.Cancel(2));
    EXPECT_FALSE(next.Cancel(2));
    EXPECT_EQ(lines.back().value("op", ""), "cancel");
    EXPECT_FALSE(lines.back().value("found", true));
    EXPECT_EQ(LocalNotifications(Store()).Pending().size(), 1u);
    EXPECT_EQ(next.CancelAll(), 1);
    EXPECT_EQ(lines.back().value("op", ""), "clear");
    EXPECT_EQ(lines.back().value("count", -1), 1);
    EXPECT_TRUE(LocalNotifications(Store()).Pending().empty());
}

TEST_F(StandInTest, DamagedStoreMeansNothingPending) {
    std::filesystem::create_directories(dir.path() / "notifications");
    std::ofstream(Store()) << "[{\"id\":1}, not json";
    LocalNotifications service(Store());
    EXPECT_TRUE(service.Pending().empty());
    service.Send(Note(7, "t"), kHour);
    EXPECT_EQ(LocalNotifications(Store()).Pending().size(), 1u) << "a new schedule replaces it";
}

// --- The root object's part, in process ---

class PauseResumeTest : public flowtest::FlowTest {
protected:
    void SetUp() override {
        saved = engine::RunSettings::Current();
        engine::RunSettings settings = saved;
        settings.dataDir = dataDir.path().string();
        settings.offline = true;  // the server time then answers at once, from the device
        engine::RunSettings::Set(settings);
        FlowTest::SetUp();
        if (HasFatalFailure()) return;
        TableManager::FirstLoadTableAsync();
        Settle();
        TableManager::LoadTableAsync();
        Settle();
        ASSERT_TRUE(TableManager::isFirstDone() && TableManager::isDone());
        GameInfo::battleInfo = std::make_shared<BattleInfo>();
        GameInfo::countryCode = "US";
        Kel_Utils::SetTimeScale(1.0f);
        ui = UIManager::Instance();
        ui->Pause.LoadAsync();
        Settle();
        ASSERT_TRUE(ui->Pause.IsLoaded());
        // A stand-in for the upgrade screen: only whether it shows matters here.
        engine::GameObject* upgrade = scene().CreateGameObject("Upgrade", canvasObject);
        upgrade->SetActive(false);
        ui->Upgrade.uiBase = upgrade->AddComponent<UIBase>();

        // The root object without its start-up chain: inactive, so it never wakes, and in the
        // state the chain leaves it in once the server time has arrived.
        engine::GameObject* root = scene().CreateGameObject("MainFrame");
        root->SetActive(false);
        frame = root->AddComponent<MainFrame>();
        frame->isStarted = false;
        frame->startedTimer = true;
        NotificationManager::Instance();  // as the start order creates it
    }
    void TearDown() override {
        GameInfo::battleInfo.reset();
        GameInfo::countryCode.clear();
        FlowTest::TearDown();
        engine::RunSettings::Set(saved);
    }

    std::vector<LocalNotification> Pending() { return LocalNotifications::Instance().Pending(); }
    int PauseShows() const {
        int n = 0;
        for (const auto& line : TraceOf("screen"))
            n += line.value("name", "") == "Pause" && line.value("op", "") == "show";
        return n;
    }
    void Leave() { frame->OnApplicationPause(true); }
    void Return() { frame->OnApplicationPause(false); }

    gametest::TempDir dataDir;
    engine::RunSettings saved;
    UIManager* ui = nullptr;
    MainFrame* frame = nullptr;
};

TEST_F(PauseResumeTest, LeavingALevelPausesItOnceAndSchedulesTheReturnNotification) {
    ASSERT_TRUE(Pending().empty()) << "creation removes what an earlier run left";
    flow->SetState(ScenePlayState::ScenePlayStatePlay);
    Frames(1);

    Leave();
    EXPECT_TRUE(ui->Pause.IsShow());
    EXPECT_EQ(PauseShows(), 1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the level stands still";
    EXPECT_FALSE(frame->startedTimer) << "the clocks stop";

    const std::vector<LocalNotification> pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    const LocalNotification& note = pending[0];
    EXPECT_EQ(note.id, Defines::notificationIdentifier);
    EXPECT_EQ(note.title, *TableManager::GetString(TextNo::NotificationTitle));
    EXPECT_EQ(note.message, *TableManager::GetString(TextNo::NotificationMessage));
    EXPECT_FALSE(note.title.empty());
    EXPECT_EQ(note.color, (sdk::notifications::Color32{255, 68, 68, 255}));
    EXPECT_TRUE(note.sound && note.vibrate && note.lights);
    EXPECT_TRUE(note.largeIcon.empty() && note.soundName.empty() && note.actions.empty());
    EXPECT_EQ(note.channel, "default");
    const std::int64_t delay = note.fireAtMs - LocalNotifications::NowMs();
    EXPECT_GT(delay, 8 * kHour - 60 * 1000);
    EXPECT_LE(delay, 33 * kHour);

    // Back: the pause screen stays as it is, the notification goes, the clocks restart from 0
    // with the new server time, and the resume is marked for the offline earnings.
    GameInfo::account.playerInfo.lastPlayDate = "2026-12-20 10:00:00";
    GameInfo::account.startDateTime = DateTime{};
    GameInfo::ServerTime = DateTime{};
    frame->gameAccumulateTimer = 42.0;
    Return();
    EXPECT_EQ(PauseShows(), 1);
    EXPECT_TRUE(ui->Pause.IsShow());
    EXPECT_TRUE(Pending().empty());
    EXPECT_NE(GameInfo::account.startDateTime, DateTime{});
    EXPECT_TRUE(frame->startedTimer);
    EXPECT_TRUE(frame->isPaused);
    EXPECT_EQ(frame->gameAccumulateTimer, 0.0);
    EXPECT_NE(GameInfo::ServerTime, DateTime{});
    EXPECT_EQ(BattleInfo::Current().userPauseDateTime, *DateTimeText::Parse("2026-12-20 10:00:00"));
    ASSERT_FALSE(TraceOf("servertime").empty());
    EXPECT_EQ(TraceOf("servertime").back().value("on", ""), "resume");

    // The player resumes from the pause screen; leaving again pauses again.
    ui->Pause.GetComponent<UIPause>()->OnButton_Close();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    Leave();
    EXPECT_EQ(PauseShows(), 2);
}

TEST_F(PauseResumeTest, ThePauseScreenOpensOnlyDuringALevelNotOverTheUpgradeScreen) {
    struct Case {
        ScenePlayState state;
        bool upgradeShows;
        bool opens;
    };
    const Case cases[] = {
        {ScenePlayState::ScenePlayStateLobby, false, false},
        {ScenePlayState::ScenePlayStateFail, false, false},
        {ScenePlayState::ScenePlayStatePlay, true, false},
        {ScenePlayState::ScenePlayStateRetry, true, false},
        {ScenePlayState::ScenePlayStateRetry, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        SCOPED_TRACE(c.upgradeShows);
        flow->SetState(c.state);
        ui->Upgrade.gameObject()->SetActive(c.upgradeShows);
        frame->startedTimer = true;
        const int before = PauseShows();
        Leave();
        EXPECT_EQ(PauseShows() - before, c.opens ? 1 : 0);
        EXPECT_EQ(Pending().size(), 1u) << "the notification comes wherever the app was left";
        Return();
        EXPECT_TRUE(Pending().empty());
        if (ui->Pause.IsShow()) ui->Pause.GetComponent<UIPause>()->OnButton_Close();
    }
}

TEST_F(PauseResumeTest, TheReturnFromTheContinueVideoOpensNoPauseScreenButTheNextLeaveDoes) {
    flow->SetState(ScenePlayState::ScenePlayStateFail);
    // The video covers the app during the continue offer: nothing opens.
    Leave();
    EXPECT_EQ(PauseShows(), 0);
    // It closed with its reward: the level continues, then the app comes back.
    BattleInfo::Current().gamePlayingRetryToAds = true;
    flow->SetState(ScenePlayState::ScenePlayStateRetry);
    Return();
    EXPECT_EQ(PauseShows(), 0);
    EXPECT_FALSE(BattleInfo::Current().gamePlayingRetryToAds) << "it holds for that return only";
    Leave();
    EXPECT_EQ(PauseShows(), 1);
}

TEST_F(PauseResumeTest, NoNotificationWithoutACountryOrBeforeTheClocksRun) {
    struct Case {
        const char* country;
        bool clocksRun;
        bool scheduled;
    };
    const Case cases[] = {
        {"KR", true, false}, {"Unknown", true, false}, {"DE", false, false}, {"DE", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        GameInfo::countryCode = c.country;
        for (bool quit : {false, true}) {
            SCOPED_TRACE(quit ? "quit" : "background");
            frame->startedTimer = c.clocksRun;
            if (quit)
                frame->OnApplicationQuit();
            else
                Leave();
            EXPECT_EQ(Pending().size(), c.scheduled ? 1u : 0u);
            // A quit leaves the clocks as they were; the background stops them.
            EXPECT_EQ(frame->startedTimer, quit && c.clocksRun);
            LocalNotifications::Instance().CancelAll();
        }
    }
}

TEST_F(PauseResumeTest, ResumingBeforeTheFirstServerTimeDoesNothing) {
    flow->SetState(ScenePlayState::ScenePlayStatePlay);
    Frames(1);
    frame->isStarted = true;
    frame->startedTimer = false;
    frame->gameAccumulateTimer = 3.0;
    LocalNotifications::Instance().Send(LocalNotification{.id = Defines::notificationIdentifier},
                                        kHour);
    Return();
    EXPECT_FALSE(ui->Pause.IsShow());
    EXPECT_EQ(Pending().size(), 1u);
    EXPECT_FALSE(frame->startedTimer);
    EXPECT_FALSE(frame->isPaused);
    EXPECT_EQ(frame->gameAccumulateTimer, 3.0);
    EXPECT_TRUE(TraceOf("servertime").empty());
}

// --- The real game, headless, sent away by its script ---

// Every `every` seconds: a tap at the middle of the screen (in the lobby it starts a level),
// then the app goes to the background for half a second.
std::string TapThenLeave(double to, double every) {
    Json script = Json::array();
    for (double t = 1.0; t <= to; t += every) {
        script.push_back({{"t", t}, {"do", "down"}, {"x", 0.5}, {"y", 0.5}});
        script.push_back({{"t", t + 0.1}, {"do", "up"}, {"x", 0.5}, {"y", 0.5}});
        script.push_back({{"t", t + 1.0}, {"do", "pause"}});
        script.push_back({{"t", t + 1.5}, {"do", "resume"}});
    }
    return script.dump();
}

TEST(PauseResumeGame, LeavingSchedulesTheNotificationReturningCancelsItAndALevelPauses) {
    servicestest::GameService service("US");
    flowtest::Device device;
    const int frames = flowtest::kFramesToLobby + 1200;
    const std::string script = device.Write("leave.json", TapThenLeave(frames / 60.0, 4.0));
    flowtest::GameRun run =
        device.Start(frames, {"--service-url", service.Url(), "--script", script});
    ASSERT_TRUE(run.result.exited) << run.result.err;
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const flowtest::Trace& trace = run.trace;
    auto started = trace.First("servertime");
    ASSERT_TRUE(started);
    const double clocks = started->value("t", 0.0);

    // Every trip away after the server time came schedules the notification; the return
    // cancels it and fetches the time again. Before it, neither happens. The run's end is a
    // quit, which schedules it too and has no return.
    const double end = trace.First("end")->value("t", 0.0);
    int schedules = 0;
    for (const Json& line : trace.Of("notification")) {
        if (line.value("op", "") != "schedule") continue;
        if (line.value("t", 0.0) >= end) continue;
        ++schedules;
        EXPECT_GT(line.value("t", 0.0), clocks);
        EXPECT_EQ(line.value("id", 0), Defines::notificationIdentifier);
        EXPECT_FALSE(line.value("title", "").empty());
        EXPECT_FALSE(line.value("message", "").empty());
        EXPECT_EQ(line.value("channel", ""), "default");
        EXPECT_GE(line.value("delayMs", std::int64_t{0}), 8 * kHour);
        const double back = line.value("t", 0.0) + 0.5;
        bool cancelled = false;
        for (const Json& cancel : trace.Of("notification"))
            cancelled =
                cancelled || (cancel.value("op", "") == "cancel" && cancel.value("found", false) &&
                              std::abs(cancel.value("t", 0.0) - back) < 0.05);
        EXPECT_TRUE(cancelled) << "the return at " << back << " cancels it";
    }
    EXPECT_GE(schedules, 2);
    int refreshed = 0;
    for (const Json& line : trace.Of("servertime")) refreshed += line.value("on", "") == "resume";
    EXPECT_GE(refreshed, schedules - 1);

    // A trip away during a level opens the pause screen in the same frame; in the lobby none.
    std::vector<std::pair<double, std::string>> states;
    for (const Json& line : trace.Of("state"))
        if (line.value("owner", "") == "ScenePlayState")
            states.emplace_back(line.value("t", 0.0), line.value("state", ""));
    auto stateAt = [&](double t) {
        std::string current;
        for (const auto& [at, name] : states)
            if (at < t) current = name;
        return current;
    };
    bool pausedInPlay = false;
    for (const Json& line : trace.Of("screen")) {
        if (line.value("name", "") != "Pause" || line.value("op", "") != "show") continue;
        const double t = line.value("t", 0.0);
        const std::string state = stateAt(t + 1e-6);
        EXPECT_TRUE(state == "ScenePlayStatePlay" || state == "ScenePlayStateRetry") << state;
        pausedInPlay = true;
    }
    EXPECT_TRUE(pausedInPlay) << "no trip away fell into a level";
}

// Taps at one spot every 1.5 s: they start a level there and, once the continue offer shows,
// hit its video button (210 canvas units left of the centre, 90 below).
std::string TapTheVideoButton(double to) {
    Json script = Json::array();
    for (double t = 1.0; t <= to; t += 1.5) {
        script.push_back({{"t", t}, {"do", "down"}, {"x", 0.306}, {"y", 0.547}});
        script.push_back({{"t", t + 0.1}, {"do", "up"}, {"x", 0.306}, {"y", 0.547}});
    }
    return script.dump();
}

TEST(PauseResumeGame, TheContinueVideoPausesTheAppButOpensNoPauseScreen) {
    servicestest::GameService service("US");
    flowtest::Device device;
    const int frames = flowtest::kFramesToLobby + 3600;
    const std::string script = device.Write("video.json", TapTheVideoButton(frames / 60.0));
    flowtest::GameRun run =
        device.Start(frames, {"--service-url", service.Url(), "--script", script});
    ASSERT_TRUE(run.result.exited) << run.result.err;
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const flowtest::Trace& trace = run.trace;
    auto fail = trace.First("state", {{"state", "ScenePlayStateFail"}});
    ASSERT_TRUE(fail) << "a cannon that hardly fires is hit";
    auto retry = trace.First("state", {{"state", "ScenePlayStateRetry"}});
    ASSERT_TRUE(retry) << "the video's reward continues the level";
    const double from = fail->value("t", 0.0);
    const double to = retry->value("t", 0.0);

    // The video covered the app: it went away (notification) and came back (cancelled) with
    // the continue, and the pause screen stayed shut.
    bool away = false, back = false;
    for (const Json& line : trace.Of("notification")) {
        const double t = line.value("t", 0.0);
        away = away || (line.value("op", "") == "schedule" && t > from && t < to);
        back = back || (line.value("op", "") == "cancel" && std::abs(t - to) < 1e-6);
    }
    EXPECT_TRUE(away);
    EXPECT_TRUE(back);
    for (const Json& line : trace.Of("screen")) {
        if (line.value("name", "") == "Pause" && line.value("op", "") == "show") {
            EXPECT_GT(line.value("t", 0.0), to + 1.0) << "a pause screen over the continue";
        }
    }
}

// The review prompt stops for good once the player went to the store, and is asked outside
// the lobby at level 11; both facts reach it only through the root object's hooks.
TEST_F(PauseResumeTest, TheReviewPromptReadsTheStoredStoreVisitAndTheSceneState) {
    frame->InstallScreenHooks();
    ReviewManager* review = ReviewManager::Instance();
    GameInfo::account.set_level(11);
    flow->SetState(ScenePlayState::ScenePlayStatePlay);
    LocalDataStorage::set_ReviewOpen(0);
    EXPECT_TRUE(review->CanReviewPopupOpened());
    LocalDataStorage::set_ReviewOpen(1);
    EXPECT_FALSE(review->CanReviewPopupOpened());
    ReviewManager::SetSources({});
}

}  // namespace
