/*
 * Starts a level and keeps its clock. Entry records the start time in the battle record and
 * reports it, marks the battle as playing, then may suspend for the speed banner before it sets
 * the cannon and the spawners going. The playing flag is shared with exit: clearing it there tells
 * a suspended entry not to start the level after all. The update adds up play time and uses it to
 * hold back the pause screen.
 */
#include "flow/ScenePlayStatePlay.h"

#include <memory>
#include <string>

#include "analytics/Kel_AppsFlyer.h"
#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "battle/BallSpawnManager.h"
#include "battle/BattleInfo.h"
#include "battle/CoinSpawnManager.h"
#include "battle/Player.h"
#include "battle/PlayerStateManager.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "flow/presentation/MainCamera.h"
#include "screens/UIManager.h"
#include "screens/UITop.h"
#include "screens/UIType.h"
#include "services/Kel_DateTime.h"
#include "services/Kel_TimeStampManager.h"

namespace {

using Analytics = Kel_FirebaseAnalyticsManager;

}  // namespace

Speed ScenePlayStatePlay::SpeedForLevel(int level) {
    // Multiples of 10 are also multiples of 5, so this test has to come first: level 20 gives Up,
    // level 15 reaches the next test and gives Down, level 12 gives None.
    if (level % 10 == 0) return Speed::Up;
    if (level % 5 == 0) return Speed::Down;
    return Speed::None;
}

engine::Routine ScenePlayStatePlay::ScenePlayStatePlay_EnterState() {
    Kel_AppsFlyer* appsFlyer = Kel_AppsFlyer::Instance();
    appsFlyer->LogEventStartGamePublic();
    appsFlyer->LogEventPlayCount();
    appsFlyer->LogEventFirstGame();
    Analytics* analytics = Analytics::Instance();
    const std::string& uid = GameInfo::account.uid;
    if (LocalDataStorage::Tutorials() != 1) analytics->LogEventFirstGamePlay(uid);

    BattleInfo& battle = BattleInfo::Current();
    // One reading supplies both the time and its offline mark, so the two describe the same clock.
    const std::shared_ptr<Kel_DateTime> now = Kel_TimeStampManager::Instance()->GetCurrentTime();
    battle.gameStartDateTime = now->dateTime;
    battle.currentTimerIsOffline = now->dateTypeCode == Kel_DateTime::kOffline;
    analytics->LogEventPlayStart(
        uid, battle.gameStartDateTime,
        battle.currentTimerIsOffline ? Analytics::DateFlag::Offline : Analytics::DateFlag::Online,
        Analytics::StartType::start, battle.gameStartDateTime, GameInfo::GetCharacterIndex(),
        GameInfo::GetBackgroundIndex());

    if (MainCamera* camera = MainCamera::Get()) camera->PlayToScenePlay();
    // Must be set before the wait below, which checks it on resuming; otherwise a level with a
    // banner could be taken for one that was left.
    battle.GamePlaying = true;
    battle.gamePlayTimer = 0.0f;

    const Speed speed = SpeedForLevel(GameInfo::account.level());
    if (speed != Speed::None) {
        UIManager::Instance()->SpeedLevel.Show(speed);
        CloseLobbyScreens();
        co_await engine::Seconds{kSpeedNoticeTime};
        // The level may have been left while the banner showed.
        if (!BattleInfo::Current().GamePlaying) co_return;
        // Repeated because a shop or option screen can have been opened during the 1.5 s wait.
        CloseLobbyScreens();
    }
    StartLevel();
}

void ScenePlayStatePlay::CloseLobbyScreens() {
    UIManager* ui = UIManager::Instance();
    // Switches the objects off directly instead of calling Hide, and leaves a screen that is not
    // showing alone.
    for (UIEntity* screen : {&ui->Cannon, &ui->Skin, &ui->Option})
        if (screen->IsShow()) screen->gameObject()->SetActive(false);
}

void ScenePlayStatePlay::StartLevel() {
    PlayerStateManager::Instance()->SetState(PlayerState::PlayerStateMoveAction);
    // Lifts protection that may still be on the cannon from earlier, so it can be hit from the
    // start.
    if (Player* player = BattleInfo::Current().GetPlayer()) player->SetInvincibility(false);

    UIManager* ui = UIManager::Instance();
    if (engine::GameObject* menu = ui->Menu.gameObject()) menu->SetActive(false);
    ui->Top.Show(UIType::Play);
    if (UITop* top = ui->Top.GetComponent<UITop>()) top->Reset();
    ui->Upgrade.Hide();

    // The coins pace themselves by the schedule the ball spawner works out first.
    BallSpawnManager::Instance()->Initialize();
    CoinSpawnManager::Instance()->Initialize();
}

void ScenePlayStatePlay::ScenePlayStatePlay_OnUpdate(float deltaTime) {
    BattleInfo& battle = BattleInfo::Current();
    // Counts from the 0 set on entry. A back key press at 1.4 s is dropped, not remembered; one at
    // 1.5 s or later opens the pause screen.
    battle.gamePlayTimer += deltaTime;
    // While paused the pause screen takes the key itself (showing it again changes nothing).
    if (engine::Input::GetBackKeyDown() && battle.gamePlayTimer >= kPauseDelay)
        UIManager::Instance()->Pause.Show();
}

engine::Routine ScenePlayStatePlay::ScenePlayStatePlay_ExitState() {
    BattleInfo::Current().GamePlaying = false;
    // The pause screen can itself lead out of the level, so it must not stay up over the next
    // state.
    UIManager::Instance()->Pause.Hide();
    co_return;
}
