/*
 * Turns a cleared level into saved progress and then hands over to the preparation of the next
 * one. After a delay, ShowResults opens the results, updates the account, reports the play and
 * saves. The results screen holds a callback to OnMoveNextState, which empties the field and
 * changes state. The battle record is read in ShowResults and reset only when the results close,
 * so that order must hold.
 */
#include "flow/ScenePlayStateSuccess.h"

#include <memory>
#include <string>

#include "analytics/Kel_AppsFlyer.h"
#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "battle/BallSpawnManager.h"
#include "battle/BattleInfo.h"
#include "battle/CoinSpawnManager.h"
#include "battle/PlayerStateManager.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/MainCamera.h"
#include "screens/EventPopupType.h"
#include "screens/UIManager.h"
#include "screens/UITop.h"
#include "services/Kel_GoogleManager.h"
#include "services/Kel_TimeStampManager.h"

namespace {

using Analytics = Kel_FirebaseAnalyticsManager;

constexpr float kLobbyCameraHeight = -0.8f;

}  // namespace

engine::Routine ScenePlayStateSuccess::ScenePlayStateSuccess_EnterState() {
    UIManager::Instance()->PauseButton.Hide();
    // Cleared before the wait, so a request made later over the results survives into the next
    // state, which acts on it.
    ScenePlayStateManager::Instance()->isPlayRequested = false;
    co_await engine::Seconds{kResultsDelay};
    // Left for the lobby (the pause screen's home button) during the delay.
    if (ScenePlayStateManager::Instance()->GetScenePlayState() ==
        ScenePlayState::ScenePlayStateLobby)
        co_return;
    ShowResults();
}

void ScenePlayStateSuccess::ShowResults() {
    if (MainCamera* camera = MainCamera::Get()) camera->PlayToSceneLobby(kLobbyCameraHeight);
    PlayerStateManager::Instance()->SetState(PlayerState::PlayerStateLobbyIdle);

    Account& account = GameInfo::account;
    account.IncreasePlayCount();
    UIManager* ui = UIManager::Instance();
    if (UITop* top = ui->Top.GetComponent<UITop>()) top->TopScoreUIActive();
    ui->LevelClear.Show(
        ScenePlayStateManager::Callback(this, &ScenePlayStateSuccess::OnMoveNextState));
    ui->Blur.Show();

    BattleInfo& battle = BattleInfo::Current();
    // The coins must be added here, while the battle record still holds this level's total;
    // OnMoveNextState resets that record.
    battle.AddTotalGoldsAfterGameStart(battle.totalCoinsObtainedFromTheStage());
    ScenePlayStateManager::UnlockAchievements({3, 7});

    const std::string& uid = account.uid;
    Analytics* analytics = Analytics::Instance();
    // The level has not been raised yet, so these cases name the level just cleared: clearing
    // level 5 logs the first-5 event and then moves the account to 6.
    switch (account.level()) {
        case 2:
            analytics->LogEventFirst2Lv(uid);
            break;
        case 5:
            analytics->LogEventFirst5Lv(uid);
            break;
        case 10:
            analytics->LogEventFirst10Lv(uid);
            break;
        default:
            break;
    }
    account.set_level(account.level() + 1);

    battle.gameEndDateTime = Kel_TimeStampManager::Instance()->GetCurrentTime()->dateTime;
    // The inner cast drops the fraction, so a timer of 83.7 is reported as 83.0. The pause flag
    // picks the end type and is therefore lowered only after this call.
    analytics->LogEventPlayEnd(
        uid, battle.gameStartDateTime, battle.gameEndDateTime,
        static_cast<double>(static_cast<int>(battle.gamePlayTimer)),
        battle.currentTimerIsOffline ? Analytics::DateFlag::Offline : Analytics::DateFlag::Online,
        battle.isUsePaused ? Analytics::EndType::pause_clear : Analytics::EndType::clear,
        battle.gameStartDateTime, 0);
    battle.isUsePaused = false;

    Kel_AppsFlyer* appsFlyer = Kel_AppsFlyer::Instance();
    appsFlyer->LogEventLevel();
    appsFlyer->LogEventGamePlayTime();
    appsFlyer->LogEventFirstClear();

    ui->SearchingForEventPopupOpen(EventPopupType::OfflineGold, false);

    Kel_GoogleManager* games = Kel_GoogleManager::Instance();
    // The raised level is what gets reported: after clearing level 5 the leaderboard receives 6.
    games->ReportLeaderboard(account.level(), Defines::leaderboard_GoogleLevel());
    games->ReportLeaderboard(account.bestScore(), Defines::leaderboard_GoogleScore());
    games->ReportLeaderboard(account.GetBallDestroyCount(),
                             Defines::leaderboard_GoogleballDestroy());
    // Saving comes last so that the play count, the coins and the raised level are all in the
    // stored profile.
    LocalDataStorage::SavePlayerData(uid);
}

void ScenePlayStateSuccess::OnMoveNextState() {
    // The upgrade screen's play button can start the next level while the results still show;
    // closing them afterwards must not end that level.
    if (ScenePlayStateManager::Instance()->GetScenePlayState() !=
        ScenePlayState::ScenePlayStateSuccess)
        return;
    // The field is emptied before the state changes, so the next level is prepared without this
    // one's balls and coins. A repeated call after the change stops at the state test above.
    BattleInfo::Current().Reset();
    BallSpawnManager::Instance()->Reset();
    CoinSpawnManager::Instance()->Reset();
    OnMoveNextPlayState();
}

void ScenePlayStateSuccess::OnMoveNextPlayState() {
    ScenePlayStateManager::ShowInterstitial(false);
    ScenePlayStateManager::Instance()->SetState(ScenePlayState::ScenePlayStateReadyToNextLevel);
}

// Runs before the next state is entered, so hiding Swipe here can't undo the Show that the next
// state makes once its gate is complete.
engine::Routine ScenePlayStateSuccess::ScenePlayStateSuccess_ExitState() {
    UIManager* ui = UIManager::Instance();
    for (UIEntity* screen : {&ui->Swipe, &ui->Upgrade, &ui->Menu, &ui->Blur, &ui->Review})
        screen->Hide();
    co_return;
}
