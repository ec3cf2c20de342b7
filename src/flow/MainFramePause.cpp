// MainFrame's part in leaving the app and coming back: the pause screen, the clocks, the server
// time after a resume and the return notification.

#include "battle/BattleInfo.h"
#include "data/DateTime.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "data/TextNumbers.h"
#include "engine/Trace.h"
#include "flow/MainFrame.h"
#include "flow/ScenePlayStateManager.h"
#include "framework/MnDebug.h"
#include "screens/UIManager.h"
#include "services/Kel_TimeStampManager.h"
#include "services/NotificationManager.h"

namespace {

// A number with no table entry gives an empty string, so the notification is still scheduled,
// without that text.
std::string Text(int number) {
    const std::string* text = TableManager::GetString(number);
    return text ? *text : std::string();
}

}  // namespace

// Leaving at 10:00 puts the mark at 18:00, so the delay is 8 hours (28,800,000 ms). Leaving at
// 14:00 puts it at 22:00 the same day, so the target is 09:00 tomorrow, 19 hours away. Leaving at
// 23:00 puts it at 07:00 tomorrow, so the target is 09:00 of that day, 10 hours away.
std::int64_t MainFrame::ReturnNotificationDelay(std::chrono::local_seconds nowLocal) {
    using namespace std::chrono;
    constexpr hours kAway{8};
    const local_seconds mark = nowLocal + kAway;
    const local_days markDay = floor<days>(mark);
    // Whole hours since midnight, 0 to 23: a mark at 20:59 counts as 20 and keeps the 8 hours, one
    // at 21:00 is moved.
    const auto hour = duration_cast<hours>(mark - markDay).count();
    if (hour < 21 && hour >= 9) return duration_cast<milliseconds>(kAway).count();
    // At night: 09:00 of the day after the mark while the mark is still today, else of the
    // mark's own day.
    const local_days day = markDay == floor<days>(nowLocal) ? markDay + days(1) : markDay;
    return duration_cast<milliseconds>(day + hours(9) - nowLocal).count();
}

// One trip to the background can run this several times, on the focus loss, the pause and the
// return, so it must stand repetition: a pause screen already showing isn't opened again.
void MainFrame::ApplyPauseRule() {
    ScenePlayStateManager* flow = ScenePlayStateManager::ExistingInstance();
    if (!flow) return;
    const ScenePlayState state = flow->GetScenePlayState();
    if (state != ScenePlayState::ScenePlayStatePlay && state != ScenePlayState::ScenePlayStateRetry)
        return;
    UIManager* ui = UIManager::Instance();
    // The upgrade screen counts as cover too, so no pause screen opens over it.
    const bool covered = ui->Upgrade.IsShow() || ui->Pause.IsShow();
    if (state == ScenePlayState::ScenePlayStatePlay) {
        if (!covered) ui->Pause.Show();
        return;
    }
    // The return from the rewarded video that continued the level goes straight back in; the
    // flag lasts for that one return only.
    BattleInfo& battle = BattleInfo::Current();
    if (!covered && !battle.gamePlayingRetryToAds) ui->Pause.Show();
    // Cleared even when a screen covered the level and the flag decided nothing.
    battle.gamePlayingRetryToAds = false;
}

void MainFrame::OnApplicationFocus(bool focus) {
    if (!focus) ApplyPauseRule();
}

void MainFrame::OnApplicationPause(bool pause) {
    if (pause) {
        OnApplicationFocus(false);
        // Must come before the clocks stop, as startedTimer is the condition. A second pause
        // before the server time has answered then schedules nothing new.
        if (startedTimer) ScheduleReturnNotification();
        startedTimer = false;
        return;
    }
    // Until the first server time arrives, the start-up chain sets the time and the clocks itself.
    if (isStarted) return;
    ApplyPauseRule();
    NotificationManager::Instance()->Stop(Defines::notificationIdentifier);
    GameInfo::account.startDateTime = GameInfo::GetNowTime();
    OnPauseServerTimeLoad();
}

void MainFrame::OnApplicationQuit() {
    // After a trip to the background startedTimer is already false, so a quit from there keeps the
    // notification scheduled then.
    if (startedTimer) ScheduleReturnNotification();
}

// The clocks stay stopped until the answer arrives. The callback holds a Ref rather than a bare
// pointer because the root object may be gone by then.
void MainFrame::OnPauseServerTimeLoad() {
    engine::Ref<MainFrame> self(this);
    Kel_TimeStampManager::Instance()->TryUpdatingServerTime([self] {
        MainFrame* frame = self.Get();
        if (!frame) return;
        // gameAccumulateTimer counts from the ServerTime stored below, so both are replaced in the
        // same callback.
        frame->gameAccumulateTimer = 0.0;
        frame->startedTimer = true;
        frame->isPaused = true;
        const auto now = Kel_TimeStampManager::Instance()->GetCurrentTime();
        GameInfo::ServerTime = now->dateTime;
        // An unreadable last-play time leaves no pause reference (the epoch), so the offline
        // earnings count no time away rather than decades.
        const std::string& lastPlayDate = GameInfo::account.playerInfo.lastPlayDate;
        const std::optional<DateTime> paused = DateTimeText::Parse(lastPlayDate);
        if (!paused)
            MnDebug::LogWarning("[MainFrame] lastPlayDate can't be read: \"" + lastPlayDate + "\"");
        BattleInfo::Current().userPauseDateTime = paused.value_or(DateTime{});
        engine::Trace::Emit("servertime", {{"dateType", now->dateTypeCode},
                                           {"time", DateTimeText::Format(now->dateTime)},
                                           {"on", "resume"}});
    });
}

void MainFrame::ScheduleReturnNotification() {
    if (GameInfo::countryCode == "KR" || GameInfo::countryCode == "Unknown") return;
    NotificationManager* notifications = NotificationManager::Instance();
    notifications->Stop(Defines::notificationIdentifier);
    const std::int64_t delay =
        ReturnNotificationDelay(DateTimes::LocalWallClock(GameInfo::GetNowTime()));
    notifications->OneTime(Defines::notificationIdentifier, delay, Text(TextNo::NotificationTitle),
                           Text(TextNo::NotificationMessage));
}
