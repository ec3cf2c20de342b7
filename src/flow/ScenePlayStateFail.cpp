/*
 * Takes a lost level to its end through a chain of screens rather than in one routine. The enter
 * routine waits, then opens either the extra-life offer or the score board, and from there the
 * closing callbacks drive the flow. OnAfterClosed leads from the offer to the score board, so both
 * paths end in OnMoveNextState, which clears the battle and sets the lobby state.
 */
#include "flow/ScenePlayStateFail.h"

#include "battle/BallSpawnManager.h"
#include "battle/BattleInfo.h"
#include "battle/CoinSpawnManager.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "flow/ScenePlayStateManager.h"
#include "framework/MnDebug.h"
#include "screens/UIManager.h"
#include "screens/UITop.h"
#include "screens/UIType.h"
#include "services/Kel_GoogleManager.h"

engine::Routine ScenePlayStateFail::ScenePlayStateFail_EnterState() {
    // Counted before the wait, so a level left for the lobby during that second still counts as
    // played.
    GameInfo::account.IncreasePlayCount();
    UIManager* ui = UIManager::Instance();
    if (UITop* top = ui->Top.GetComponent<UITop>()) top->RefreshForUIActive(UIType::LevelFail);
    co_await engine::Seconds{kOfferDelay};

    // Left for the lobby (the pause screen's home button) while the hit was shown.
    ScenePlayStateManager* flow = ScenePlayStateManager::Instance();
    // Without this check the blur and a screen would open over the lobby.
    if (flow->GetScenePlayState() == ScenePlayState::ScenePlayStateLobby) co_return;
    ui->Blur.Show();
    // A continue already used skips the offer and goes straight to the score board.
    if (BattleInfo::Current().IsUseRetry)
        ui->ScoreBoard.Show(
            ScenePlayStateManager::Callback(this, &ScenePlayStateFail::OnMoveNextState));
    else
        ui->AskExtraLife.Show(
            ScenePlayStateManager::Callback(this, &ScenePlayStateFail::OnAfterClosed));
    // Runs as soon as the screen has been opened, without waiting for the player to close it.
    Kel_GoogleManager::Instance()->ReportLeaderboard(GameInfo::account.GetBallDestroyCount(),
                                                     Defines::leaderboard_GoogleballDestroy());
}

void ScenePlayStateFail::OnAfterClosed() {
    UIManager::Instance()->ScoreBoard.Show(
        ScenePlayStateManager::Callback(this, &ScenePlayStateFail::OnMoveNextState));
}

void ScenePlayStateFail::OnMoveNextState() {
    BallSpawnManager::Instance()->Reset();
    CoinSpawnManager::Instance()->Reset();
    UIManager::Instance()->Blur.Hide();
    BattleInfo& battle = BattleInfo::Current();
    battle.ResetToTotalGoldAfterGameStart();
    battle.SetCurrentLevelScore(0);
    battle.Reset();
    // The save is requested after the battle values are reset and before the interstitial and the
    // lobby.
    LocalDataStorage::SavePlayerData(GameInfo::account.uid);
    ScenePlayStateManager::ShowInterstitial(false);
    // The account's level is unchanged: the lobby offers the same level again.
    ScenePlayStateManager::Instance()->SetState(ScenePlayState::ScenePlayStateLobby);
}

engine::Routine ScenePlayStateFail::ScenePlayStateFail_ExitState() {
    MnDebug::Log("[ScenePlayStateFail] ExitState");
    co_return;
}
