/*
 * Resumes a level after a continue, with the cannon protected for a time taken from its table row.
 * Entry waits one frame, confirms the flow is still in this state, then reports the restart, marks
 * the battle as playing and turns the protection on. The update measures that time in two stages,
 * first the warning effect and then the end of protection, each guarded by a flag so that it
 * happens once. The flow stays in this state afterwards; only the cannon's own state changes.
 */
#include "flow/ScenePlayStateRetry.h"

#include <memory>
#include <string>

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "battle/BattleInfo.h"
#include "battle/Player.h"
#include "battle/PlayerStateManager.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "engine/Input.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/SoundManager.h"
#include "framework/Message.h"
#include "framework/MnDebug.h"
#include "screens/UIManager.h"
#include "screens/UITop.h"
#include "screens/UIType.h"
#include "services/Kel_DateTime.h"
#include "services/Kel_TimeStampManager.h"

namespace {

using Analytics = Kel_FirebaseAnalyticsManager;

// gameStartType values set by the continue offer.
constexpr int kStartNormal = 0;
constexpr int kStartAfterAd = 1;
constexpr int kStartWithExtraLife = 2;
constexpr int kContinueAchievementGroup = 14;

// The cannon in play, or null (the states run without one).
Player* CannonInPlay() {
    return GameInfo::battleInfo ? GameInfo::battleInfo->player.Get() : nullptr;
}

}  // namespace

engine::Routine ScenePlayStateRetry::ScenePlayStateRetry_EnterState() {
    // Control goes back to the engine here, so the flow may be in another state on resuming;
    // nothing that alters the battle may be moved above the test that follows.
    co_await engine::NextFrame{};
    // A hit in that frame has already failed the level again: no protection for it.
    if (ScenePlayStateManager::Instance()->GetScenePlayState() !=
        ScenePlayState::ScenePlayStateRetry)
        co_return;

    BattleInfo& battle = BattleInfo::Current();
    // Other start types skip the report. The type is read for the report and only then set back to
    // kStartNormal, so another entry without a new continue does not report this one again.
    if (battle.gameStartType == kStartWithExtraLife || battle.gameStartType == kStartAfterAd) {
        // A continued play counts as a new start in the analytics.
        battle.gameStartDateTime = Kel_TimeStampManager::Instance()->GetCurrentTime()->dateTime;
        Analytics::Instance()->LogEventPlayStart(
            GameInfo::account.uid, battle.gameStartDateTime,
            battle.currentTimerIsOffline ? Analytics::DateFlag::Offline
                                         : Analytics::DateFlag::Online,
            battle.gameStartType == kStartWithExtraLife ? Analytics::StartType::extra_life
                                                        : Analytics::StartType::extra_ad,
            battle.gameStartDateTime, GameInfo::GetCharacterIndex(),
            GameInfo::GetBackgroundIndex());
        battle.gameStartType = kStartNormal;
    }
    ScenePlayStateManager::UnlockAchievements({kContinueAchievementGroup});
    PlayerStateManager* playerStates = PlayerStateManager::Instance();
    playerStates->SetState(PlayerState::PlayerStateInvincibilityIdle);

    // Arms both stages: isUpdate keeps the clock running, isShield marks the warning as still to
    // come.
    isUpdate = true;
    isShield = true;
    accumulateInvincibilityTime = 0.0f;
    battle.GamePlaying = true;
    const int characterIndex = GameInfo::GetCharacterIndex();
    // With no table row the time becomes 0, so the first update passes both thresholds and ends
    // the protection at once.
    if (const TblCharacter* cannon = TableManager::GetTblCharacter(characterIndex)) {
        invincibilityTime = cannon->invincibleTime;
    } else {
        MnDebug::LogError("[ScenePlayStateRetry] Can't find a TblCharacter. characterIndex : " +
                          std::to_string(characterIndex));
        invincibilityTime = 0.0f;
    }

    LocalDataStorage::SavePlayerData(GameInfo::account.uid);
    UIManager* ui = UIManager::Instance();
    if (UITop* top = ui->Top.GetComponent<UITop>()) top->RefreshForUIActive(UIType::Retry);

    // The balls and coins were resumed by the continue offer already.
    playerStates->NofityObserver(Message::PlayerInvincibility);
    if (Player* player = CannonInPlay()) player->SetInvincibility(true);
    SoundManager::Instance()->PlayOneShot("shield", 1.0f);
}

void ScenePlayStateRetry::ScenePlayStateRetry_OnUpdate(float deltaTime) {
    // Read before the isUpdate test, so pausing still works after the protection has run out. The
    // play state's 1.5 s delay does not apply here.
    if (engine::Input::GetBackKeyDown()) UIManager::Instance()->Pause.Show();

    if (!isUpdate) return;
    accumulateInvincibilityTime += deltaTime;
    // If a cannon had 3 s of protection and the warning time were 1 s, the effect would start when
    // the sum reaches 2 and the protection would end at 3. Protection shorter than the warning
    // time triggers the effect on the first update.
    if (accumulateInvincibilityTime >= invincibilityTime - kShieldWarningTime && isShield) {
        isShield = false;
        if (Player* player = CannonInPlay()) player->PlayToShield();
    }
    if (accumulateInvincibilityTime >= invincibilityTime) {
        // Stops the clock, so later frames return at the test above and the end of protection is
        // announced once.
        isUpdate = false;
        accumulateInvincibilityTime = 0.0f;
        if (Player* player = CannonInPlay()) player->SetInvincibility(false);
        PlayerStateManager* playerStates = PlayerStateManager::Instance();
        playerStates->NofityObserver(Message::PlayerNotInvincibility);
        playerStates->SetState(PlayerState::PlayerStateIdle);
    }
}

engine::Routine ScenePlayStateRetry::ScenePlayStateRetry_ExitState() {
    isUpdate = true;
    isShield = true;
    accumulateInvincibilityTime = 0.0f;
    BattleInfo::Current().GamePlaying = false;
    // Leaving can cut the protection short; without this call the cannon would carry it into the
    // next state.
    if (Player* player = CannonInPlay()) player->SetInvincibility(false);
    co_return;
}
