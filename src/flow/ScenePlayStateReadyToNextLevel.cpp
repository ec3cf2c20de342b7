/*
 * Holds the flow between two levels until three completion reports are in, then lets a play
 * request, the back key or a held touch start play. Entering zeroes the counter and starts the
 * cannon and background switches, which report to AllChangeCompleted either at once or through a
 * loader callback. The third report marks the level ready, and the update handler then runs the
 * touch delay. Leaving clears the ready flag and the play request; the counter is cleared on the
 * next entry.
 */
#include "flow/ScenePlayStateReadyToNextLevel.h"

#include <algorithm>
#include <functional>

#include "battle/BattleInfo.h"
#include "battle/CharacterManager.h"
#include "battle/Player.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "engine/Input.h"
#include "flow/ScenePlayStateLobby.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/BackGround.h"
#include "flow/presentation/BackGroundManager.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "screens/UIManager.h"
#include "screens/UIType.h"

namespace {

constexpr int kPrimaryButton = 0;
// The random-use preferences: 0 switches every next level.
constexpr int kRandomUseOn = 0;

bool IsShopOrOptionShowing() {
    UIManager* ui = UIManager::Instance();
    return ui->Skin.IsShow() || ui->Cannon.IsShow() || ui->Option.IsShow();
}

}  // namespace

// Every copy of current is erased: {1, 4, 7} with current 4 leaves 1 and 7 in random order, while
// {4} stays {4}, so a sole item is chosen again. A list of nothing but duplicates of current ends
// up empty, so callers must test before taking front().
std::vector<int> ScenePlayStateReadyToNextLevel::RandomChoices(std::vector<int> owned,
                                                               int current) {
    if (owned.size() > 1)
        owned.erase(std::remove(owned.begin(), owned.end(), current), owned.end());
    Kel_Utils::Shuffle(owned);
    return owned;
}

engine::Routine ScenePlayStateReadyToNextLevel::ScenePlayStateReadyToNextLevel_EnterState() {
    ScenePlayStateManager::UnlockAchievements({4, 5});
    // The gate has to be cleared before the two Change calls, because their branches without a
    // load report completion before they return.
    isNextState = false;
    loadCompletedCount = 0;
    nextStateTimer = 0.0f;
    ScenePlayStateLobby::ChangeToSound(GameInfo::account.level());
    ChangeCannon();
    ChangeBackground();
    co_return;
}

void ScenePlayStateReadyToNextLevel::ChangeCannon() {
    BattleInfo& battle = BattleInfo::Current();
    // With the count at 0 this level keeps its cannon and the count ends at 1. From 1, a switch is
    // tried, the count drops to 0 and ends at 1 again, so later levels keep trying until something
    // else sets it back to 0.
    if (battle.useRandomCannonCount <= 0) {
        AllChangeCompleted();
    } else {
        if (LocalDataStorage::CannonRandomUse() != kRandomUseOn) {
            AllChangeCompleted();
        } else {
            const std::vector<int> choices =
                RandomChoices(GameInfo::account.playerInfo.cannons, GameInfo::GetCharacterIndex());
            if (choices.empty()) {
                MnDebug::LogWarning("[ScenePlayStateReadyToNextLevel] No cannon owned.");
                AllChangeCompleted();
            } else {
                CharacterManager::Instance()->ChangeToCannon(
                    choices.front(),
                    ScenePlayStateManager::Callback(
                        this, &ScenePlayStateReadyToNextLevel::AllChangeCompleted));
            }
        }
        battle.useRandomCannonCount = 0;
    }
    battle.useRandomCannonCount += 1;
}

void ScenePlayStateReadyToNextLevel::ChangeBackground() {
    BattleInfo& battle = BattleInfo::Current();
    // The background owes the gate two reports, one for itself and one for the ball art, so
    // keeping the old one must send both or the gate would stay at 2 of 3.
    auto keep = [this] {
        AllChangeCompleted();
        AllChangeCompleted();
    };
    if (battle.useRandomSkinCount <= 0) {
        keep();
    } else {
        if (LocalDataStorage::BackgroundRandomUse() != kRandomUseOn) {
            keep();
        } else {
            // Read before SetBackgroundIndex overwrites it, since the ball art switch needs both
            // the old and the new index.
            const int current = GameInfo::GetBackgroundIndex();
            const std::vector<int> choices =
                RandomChoices(GameInfo::account.playerInfo.selectedSkins, current);
            if (choices.empty()) {
                MnDebug::LogWarning("[ScenePlayStateReadyToNextLevel] No background selected.");
                keep();
            } else {
                const int next = choices.front();
                std::function<void()> completed = ScenePlayStateManager::Callback(
                    this, &ScenePlayStateReadyToNextLevel::AllChangeCompleted);
                BackGroundManager::Instance()->ChangeToBackground(next, completed);
                if (const auto& change = ScenePlayStateManager::Hooks().ChangeToBallResources)
                    change(current, next, completed);
                else
                    completed();  // no ball art to switch: that part of the gate is done
                GameInfo::SetBackgroundIndex(next);
            }
        }
        battle.useRandomSkinCount = 0;
    }
    battle.useRandomSkinCount += 1;
}

void ScenePlayStateReadyToNextLevel::AllChangeCompleted() {
    // The exact comparison runs the steps below once per entry: reports one and two return here,
    // and so would a fourth.
    if (++loadCompletedCount != kGateCount) return;
    isNextState = true;
    BackGround* background = BackGroundManager::Instance()->GetBackGroundInPlay();
    Player* player = GameInfo::battleInfo ? GameInfo::battleInfo->player.Get() : nullptr;
    // Each background has its own spawn point, so the cannon is placed only now, when both
    // switches have reported. If either object is absent, placing is skipped and the start area
    // still appears.
    if (background && player) {
        const engine::Vector2 spawn = background->GetCharSpawnPosition();
        player->SetPlayerPosition(engine::Vector3(spawn.x, spawn.y, 0.0f));
    }
    UIManager* ui = UIManager::Instance();
    ui->Swipe.Show();
    ui->Top.Show(UIType::LevelClearNextLevel);
}

// A play request skips the 0.2 s delay and the pointer test. It stays set while a shop or the
// options are open, so play starts once they close.
void ScenePlayStateReadyToNextLevel::ScenePlayStateReadyToNextLevel_OnUpdate(float deltaTime) {
    if (isNextState) nextStateTimer += deltaTime;
    ScenePlayStateManager* flow = ScenePlayStateManager::Instance();
    // The play button over the results already asked for this level.
    if (flow->isPlayRequested && IsGateCompleted() && !IsShopOrOptionShowing()) {
        flow->SetState(ScenePlayState::ScenePlayStatePlay);
        return;
    }
    // An interface element under the pointer holds back the back key as well as the touch.
    if (flow->IsPointerOverUIObject(engine::Input::mousePosition())) return;
    const bool waited = nextStateTimer >= kTouchDelay;
    if (engine::Input::GetBackKeyDown() && waited) {
        if (IsShopOrOptionShowing()) return;
        if (IsGateCompleted()) {
            flow->SetState(ScenePlayState::ScenePlayStatePlay);
            return;
        }
    }
    // This tests for a held button, not a new press, so a finger already down starts play once the
    // delay is over. With frames of 0.08 s the timer reads 0.08, 0.16, 0.24, and the third frame
    // starts it.
    if (engine::Input::GetMouseButton(kPrimaryButton) && CanTouchStartPlay())
        flow->SetState(ScenePlayState::ScenePlayStatePlay);
}

bool ScenePlayStateReadyToNextLevel::CanTouchStartPlay() const {
    return IsGateCompleted() && nextStateTimer >= kTouchDelay && !IsShopOrOptionShowing();
}

engine::Routine ScenePlayStateReadyToNextLevel::ScenePlayStateReadyToNextLevel_ExitState() {
    UIManager::Instance()->Swipe.Hide();
    ScenePlayStateManager::Instance()->isPlayRequested = false;
    nextStateTimer = 0.0f;
    isNextState = false;
    co_return;
}
