/*
 * Turns touches and pointer presses into state changes and movement of the cannon in play. Idle
 * waits for a touch and hands over to moving, which steers on each physics step and returns to
 * idle when the touch ends or reaches the interface; the invincible pair does the same with the
 * pointer. The two moving states keep the cannon found on entry and steer that one. Changes are
 * requested through PlayerStateManager, whose SetState runs the exit of the old state before the
 * enter of the new.
 */
#include "battle/PlayerStates.h"

#include <string>

#include "battle/BattleInfo.h"
#include "battle/CharacterManager.h"
#include "battle/Player.h"
#include "battle/PlayerStateManager.h"
#include "data/GameInfo.h"
#include "engine/Input.h"
#include "engine/ui/UIHitTest.h"
#include "flow/presentation/SoundManager.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "screens/UIManager.h"

namespace {

constexpr int kPrimaryButton = 0;
constexpr const char* kDeathSound = "Death";
constexpr int kDeathSoundNumber = 1;

bool IsPauseShowing() {
    UIManager* ui = UIManager::ExistingInstance();
    // Without an interface manager the pause screen counts as hidden.
    return ui && ui->Pause.IsShow();
}

void SetPlayerState(PlayerState state) {
    PlayerStateManager::Instance()->SetState(state);
}

// The account's cannon, the one the lobby wanders.
Player* AccountCannon() {
    CharacterManager* characters = CharacterManager::ExistingInstance();
    return characters ? characters->FindPlayer(GameInfo::GetCharacterIndex()) : nullptr;
}

}  // namespace

namespace PlayerStateInput {

bool IsOverInterface(engine::Vector2 screenPosition) {
    return engine::UIHitTest::IsPointerOverUI(screenPosition);
}

bool IsTouchPlaying(bool alsoAskPointer) {
    // Tested first because GetTouch(0) needs at least one touch. Only the first touch is looked
    // at; further fingers neither start nor end a move.
    if (engine::Input::touchCount() < 1) return false;
    if (IsOverInterface(engine::Input::GetTouch(0).position)) return false;
    return !(alsoAskPointer && IsOverInterface(engine::Input::mousePosition()));
}

bool IsPointerPlaying() {
    return engine::Input::GetMouseButton(kPrimaryButton) &&
           !IsOverInterface(engine::Input::mousePosition());
}

engine::Vector2 WorldPoint(engine::Vector2 screenPosition) {
    return Kel_Utils::ScreenPointToRay(screenPosition);
}

Player* CannonInPlay() {
    // Null without battle info or when its cannon reference is empty, so the states test the
    // result before using it.
    return GameInfo::battleInfo ? GameInfo::battleInfo->player.Get() : nullptr;
}

}  // namespace PlayerStateInput

using namespace PlayerStateInput;

// --- Idle ---

engine::Routine PlayerStateIdle::PlayerStateIdle_EnterState() {
    // The pause screen has stopped time; leaving idle under it must not restart it either.
    if (!IsPauseShowing()) Kel_Utils::SetTimeScale(kIdleTimeScale);
    if (Player* cannon = CannonInPlay()) cannon->Idle();
    co_return;
}

void PlayerStateIdle::PlayerStateIdle_OnUpdate(float) {
    if (IsTouchPlaying(true)) SetPlayerState(PlayerState::PlayerStateMoveAction);
}

engine::Routine PlayerStateIdle::PlayerStateIdle_ExitState() {
    // Exit runs before the next state's enter, so without this the idle time scale would carry
    // over into moving.
    if (!IsPauseShowing()) Kel_Utils::SetTimeScale(1.0f);
    co_return;
}

// --- Lobby idle ---

engine::Routine PlayerStateLobbyIdle::PlayerStateLobbyIdle_EnterState() {
    // Kept so that exit can clear the flag on this very cannon: entering with cannon 2 and leaving
    // with cannon 5 clears both.
    player = AccountCannon();
    if (Player* cannon = player.Get()) cannon->isLobbyIdle = true;
    co_return;
}

engine::Routine PlayerStateLobbyIdle::PlayerStateLobbyIdle_ExitState() {
    // The account's cannon may have been switched meanwhile (the shop sets the new one going).
    if (Player* cannon = player.Get()) cannon->isLobbyIdle = false;
    if (Player* cannon = AccountCannon()) cannon->isLobbyIdle = false;
    player = nullptr;
    co_return;
}

// --- Moving ---

engine::Routine PlayerStateMoveAction::PlayerStateMoveAction_EnterState() {
    _player = CannonInPlay();
    if (Player* cannon = _player.Get()) {
        cannon->PlayToCannonAnimation("Shoot", true);
        cannon->PlayToCannonAnimation("ExtraLife", false);
    }
    co_return;
}

void PlayerStateMoveAction::PlayerStateMoveAction_OnFixedUpdate(float fixedDeltaTime) {
    // Starting a move also requires the pointer to be off the interface, but continuing one asks
    // only about the touch. The return keeps the cannon from being steered on the step that ends
    // the move.
    if (!IsTouchPlaying(false)) {
        SetPlayerState(PlayerState::PlayerStateIdle);
        return;
    }
    if (Player* cannon = _player.Get())
        cannon->MoveAction(WorldPoint(engine::Input::GetTouch(0).position), fixedDeltaTime);
}

engine::Routine PlayerStateMoveAction::PlayerStateMoveAction_ExitState() {
    MnDebug::Log("[PlayerStateMoveAction] ExitState");
    co_return;
}

// --- Dead ---

engine::Routine PlayerStateDie::PlayerStateDie_EnterState() {
    // With no cannon in play the state is still entered, but without sound, death or vibration.
    if (Player* cannon = CannonInPlay()) {
        SoundManager* sound = SoundManager::Instance();
        // The clip name is joined from its parts: "Death" and 1 give "Death1".
        sound->PlayOneShot(kDeathSound + std::to_string(kDeathSoundNumber), 1.0f);
        cannon->Die();
        sound->PlayOnVibration();
    }
    co_return;
}

// --- Stopped ---

engine::Routine PlayerStateStop::PlayerStateStop_EnterState() {
    // Only logs; the cannon is not called on entering this state.
    MnDebug::Log("[PlayerStateStop] EnterState");
    co_return;
}

// --- Invincible ---

engine::Routine PlayerStateInvincibilityIdle::PlayerStateInvincibilityIdle_EnterState() {
    player = CannonInPlay();
    if (Player* cannon = player.Get()) {
        cannon->PlayToCannonAnimation("Death", false);
        cannon->PlayToCannonAnimation("Shoot", false);
    }
    co_return;
}

void PlayerStateInvincibilityIdle::PlayerStateInvincibilityIdle_OnUpdate(float) {
    // Leads to the invincible move state, not the ordinary one, so pressing does not end
    // invincibility.
    if (IsPointerPlaying()) SetPlayerState(PlayerState::PlayerStateInvincibilityMoveAction);
}

engine::Routine
PlayerStateInvincibilityMoveAction::PlayerStateInvincibilityMoveAction_EnterState() {
    _invinPlayer = CannonInPlay();
    if (Player* cannon = _invinPlayer.Get()) cannon->PlayToCannonAnimation("Shoot", true);
    co_return;
}

void PlayerStateInvincibilityMoveAction::PlayerStateInvincibilityMoveAction_OnFixedUpdate(
    float fixedDeltaTime) {
    // The same mouse position is tested here and steered by below, so a point over the interface
    // is not passed to MoveAction.
    if (!IsPointerPlaying()) {
        SetPlayerState(PlayerState::PlayerStateInvincibilityIdle);
        return;
    }
    if (Player* cannon = _invinPlayer.Get())
        cannon->MoveAction(WorldPoint(engine::Input::mousePosition()), fixedDeltaTime);
}
