/*
 * Opens the lobby and starts the level from a held touch. Entry resets the timer and the counter,
 * shows the screens, then asks for the background and the ball art; whichever completion comes
 * second places the cannon, raises the loaded flag and picks the music. The per-frame update
 * checks that flag and the timer before it leaves for play. The counter must be back at zero
 * before the two requests are made.
 */
#include "flow/ScenePlayStateLobby.h"

#include <memory>
#include <optional>
#include <string>

#include "analytics/Kel_AppsFlyer.h"
#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/BackGround.h"
#include "flow/presentation/BackGroundManager.h"
#include "flow/presentation/MainCamera.h"
#include "flow/presentation/SoundManager.h"
#include "framework/MnDebug.h"
#include "screens/EventPopupType.h"
#include "screens/MenuType.h"
#include "screens/UIManager.h"
#include "screens/UIType.h"
#include "services/Kel_GoogleManager.h"

namespace {

// Achievement groups unlocked on every lobby entry (those reached while away, e.g. offline).
constexpr int kLobbyAchievementGroups[] = {4, 5, 7};
constexpr float kLobbyCameraHeight = -0.8f;
constexpr int kPrimaryButton = 0;

}  // namespace

// Level 25 gives 2, level 30 gives 3 and level 31 gives 1.
int ScenePlayStateLobby::MusicIndexForLevel(int level) {
    switch (level % 10) {
        case 5:
            return 2;
        case 0:
            return 3;
        default:
            return 1;
    }
}

// Returned by reference because ChangeToSound both compares and overwrites it. The fallback starts
// at 0, which is none of the indices 1 to 3, so the first call starts a track.
int& ScenePlayStateLobby::LastSoundIndex() {
    if (const auto& hook = ScenePlayStateManager::Hooks().LastSoundIndex) return hook();
    static int lastSoundIndex = 0;
    return lastSoundIndex;
}

void ScenePlayStateLobby::ChangeToSound(int level) {
    const int index = MusicIndexForLevel(level);
    int& last = LastSoundIndex();
    // Going from level 13 to 14 keeps index 1 and the track runs on; level 15 switches to BGM2.
    if (index != last) SoundManager::Instance()->Play("BGM" + std::to_string(index), true);
    last = index;
}

engine::Routine ScenePlayStateLobby::ScenePlayStateLobby_EnterState() {
    const ScenePlayStateManager::BattleHooks& battle = ScenePlayStateManager::Hooks();
    Kel_FirebaseAnalyticsManager::Instance()->LogEventLoadingComplete(GameInfo::account.uid);
    Kel_AppsFlyer::Instance()->LogEventFirstLoading();
    touchTimer = 0.0f;
    loadCompletedCount = 0;

    for (int group : kLobbyAchievementGroups)
        if (std::optional<std::string> key = TableManager::GetAchievementkey(group))
            Kel_GoogleManager::Instance()->UnlockAchievement(*key);

    UIManager* ui = UIManager::Instance();
    ui->SearchingForEventPopupOpen(EventPopupType::Start, false);
    ui->Swipe.Show();
    ui->Title.Show();
    if (MainCamera* camera = MainCamera::Get()) camera->PlayToSceneLobby(kLobbyCameraHeight);
    // ExitState clears isNewUser, so for a new player these screens first appear on the next lobby
    // visit.
    if (!GameInfo::isNewUser) {
        if (battle.ShowBanner) battle.ShowBanner();
        ui->Menu.Show(MenuType::Lobby);
        ui->Upgrade.Show();
        ui->Top.Show(UIType::Lobby);
    }
    if (battle.ClearUseRetry) battle.ClearUseRetry();
    ChangeToBackground();
    co_return;
}

void ScenePlayStateLobby::ChangeToBackground() {
    // Lowered before the requests because a completion may run at once, as the direct call below
    // does. Lowered afterwards, it could wipe out a flag already raised and keep touches from
    // starting the level.
    isloadCompleted = false;
    const int backgroundIndex = GameInfo::GetBackgroundIndex();
    // The state object lives as long as the scene flow's table; a completion arriving after
    // the table was dropped finds nothing to do.
    std::weak_ptr<FSMBase> weak = weak_from_this();
    auto completed = [weak] {
        if (auto self = std::static_pointer_cast<ScenePlayStateLobby>(weak.lock()))
            self->AllChangeCompleted();
    };
    BackGroundManager::Instance()->ChangeToBackground(backgroundIndex, completed);
    if (const auto& change = ScenePlayStateManager::Hooks().ChangeToBallResources)
        change(GameInfo::account.GetLastBackgroundIndex(), backgroundIndex, completed);
    else
        completed();  // no ball art to switch: that half of the gate is done
}

void ScenePlayStateLobby::AllChangeCompleted() {
    // The first completion makes the count 1 and returns, the second makes it 2 and goes on; a
    // further one returns again until EnterState resets the count.
    if (++loadCompletedCount != 2) return;
    const ScenePlayStateManager::BattleHooks& battle = ScenePlayStateManager::Hooks();
    BackGround* background = BackGroundManager::Instance()->GetBackGroundInPlay();
    if (background) background->gameObject()->SetActive(true);
    engine::GameObject* player =
        battle.GetPlayer ? battle.GetPlayer(GameInfo::GetCharacterIndex()) : nullptr;
    if (player) {
        if (background) {
            const engine::Vector2 spawn = background->GetCharSpawnPosition();
            // The spawn point has no depth, so the cannon keeps its own z. It is moved before it
            // is activated, so it does not show at its old place.
            engine::Vector3 position = player->transform().position();
            player->transform().SetPosition({spawn.x, spawn.y, position.z});
        }
        player->SetActive(true);
    }
    isloadCompleted = true;
    ChangeToSound(GameInfo::account.level());
    if (battle.SetPlayerLobbyIdle) battle.SetPlayerLobbyIdle();
}

void ScenePlayStateLobby::ScenePlayStateLobby_OnUpdate(float deltaTime) {
    // A finger on a lobby button neither counts towards the delay nor starts the level; this
    // is also the hit test of the play field below.
    const engine::Vector2 pointer = engine::Input::mousePosition();
    ScenePlayStateManager* flow = ScenePlayStateManager::Instance();
    if (flow->IsPointerOverUIObject(pointer)) return;
    // Counts with or without a finger down, and pauses over a UI element instead of restarting: at
    // 0.016 s a frame, the 13th counted frame reaches 0.208 s and passes the delay.
    touchTimer += deltaTime;
    // The button is tested as held, not as newly pressed, so a finger that was down before the
    // delay ended still starts the level.
    if (!engine::Input::GetMouseButton(kPrimaryButton) || !CanTouchStartPlay()) return;
    touchTimer = 0.0f;
    flow->SetState(ScenePlayState::ScenePlayStatePlay);
}

bool ScenePlayStateLobby::CanTouchStartPlay() const {
    if (touchTimer < kTouchDelay || !isloadCompleted) return false;
    UIManager* ui = UIManager::Instance();
    // Upgrade is left out of the test on purpose: the lobby shows it itself, so testing it would
    // block the start.
    return !ui->Skin.IsShow() && !ui->Cannon.IsShow() && !ui->Option.IsShow();
}

engine::Routine ScenePlayStateLobby::ScenePlayStateLobby_ExitState() {
    GameInfo::isNewUser = false;
    UIManager* ui = UIManager::Instance();
    ui->Title.Hide();
    ui->Swipe.Hide();
    ui->Menu.Hide();
    ui->Upgrade.Hide();
    co_return;
}
