/*
 * Points hook tables owned by other layers at the battle record and the battle managers. The
 * lambdas capture nothing: each looks up its manager or the current record when it runs, so the
 * hooks keep working after CreateBattleInfo swaps the record for another. Installing again just
 * stores equal lambdas in the same slots.
 */
#include "battle/BattleSetup.h"

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "battle/BallSpawnManager.h"
#include "battle/BattleInfo.h"
#include "battle/CharacterManager.h"
#include "battle/CoinSpawnManager.h"
#include "battle/Player.h"
#include "battle/PlayerStateManager.h"
#include "data/AchievementManager.h"
#include "data/GameInfo.h"
#include "engine/GameObject.h"
#include "flow/MainFrame.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/BackGround.h"
#include "flow/presentation/BackGroundManager.h"
#include "screens/UIPause.h"
#include "screens/UITop.h"

namespace {

void InstallManagers() {
    // The table is copied, changed in two slots and stored back; building a fresh one here would
    // wipe the slots set elsewhere.
    MainFrame::ManagerHooks hooks = MainFrame::GetManagerHooks();
    hooks.PlayerStateManager = [] { PlayerStateManager::CreateInstance(); };
    hooks.CharacterManager = [] { CharacterManager::CreateInstance(); };
    MainFrame::SetManagerHooks(std::move(hooks));
}

void InstallSceneFlow() {
    ScenePlayStateManager::BattleHooks hooks = ScenePlayStateManager::Hooks();
    hooks.LoadCharacterAsync = [](int characterIndex) {
        CharacterManager::Instance()->LoadCharacterAsync(characterIndex);
    };
    // A cannon that is not loaded comes back as a null object, which CreateBattleInfo below
    // accepts.
    hooks.GetPlayer = [](int characterIndex) -> engine::GameObject* {
        Player* player = CharacterManager::Instance()->GetPlayer(characterIndex);
        return player ? player->gameObject() : nullptr;
    };
    // The new record starts from its defaults, so score, gauge, flags and coin list do not carry
    // over. A null object, or one without a Player, leaves the record without a cannon.
    hooks.CreateBattleInfo = [](BackGround* background, engine::GameObject* player) {
        GameInfo::battleInfo = std::make_shared<BattleInfo>(
            background, player ? player->GetComponent<Player>() : nullptr);
    };
    hooks.ClearUseRetry = [] { BattleInfo::Current().IsUseRetry = false; };
    // The explicit int& matters: a deduced return type would be a plain int, and a caller's write
    // would be lost. The reference points into the current record, so it must not be kept across
    // CreateBattleInfo.
    hooks.LastSoundIndex = []() -> int& { return BattleInfo::Current().lastSoundIndex; };
    hooks.SetPlayerLobbyIdle = [] {
        PlayerStateManager::Instance()->SetState(PlayerState::PlayerStateLobbyIdle);
    };
    ScenePlayStateManager::SetBattleHooks(std::move(hooks));
}

void InstallScreens() {
    UITop::Hooks top = UITop::GetHooks();
    top.GetCurrentLevelScore = [] { return BattleInfo::Current().GetCurrentLevelScore(); };
    top.SetCurrentLevelGauge = [](float gauge) {
        BattleInfo::Current().SetCurrentLevelGauge(gauge);
    };
    UITop::SetHooks(std::move(top));

    UIPause::Hooks pause = UIPause::GetHooks();
    pause.ResetSpawners = [] { ResetBattleSpawners(); };
    // Reset leaves the score and the coin list alone, so both are cleared separately here.
    pause.ResetBattleInfo = [] {
        BattleInfo& battle = BattleInfo::Current();
        battle.ResetToTotalGoldAfterGameStart();
        battle.SetCurrentLevelScore(0);
        battle.Reset();
    };
    pause.SetUsePaused = [](bool value) { BattleInfo::Current().isUsePaused = value; };
    pause.GetGameStartDateTime = [] { return BattleInfo::Current().gameStartDateTime; };
    pause.GetGamePlayTimer = [] { return BattleInfo::Current().gamePlayTimer; };
    pause.SetGameEndDateTime = [](DateTime time) { BattleInfo::Current().gameEndDateTime = time; };
    UIPause::SetHooks(std::move(pause));
}

// The goals and the analytics read the running level's score from the battle record.
void InstallScoreSources() {
    // Tests the pointer instead of calling Current(), which would make a record. No value means no
    // battle, distinct from a score of 0.
    AchievementManager::SetLevelScoreSource([]() -> std::optional<std::int64_t> {
        if (!GameInfo::battleInfo) return std::nullopt;
        return GameInfo::battleInfo->GetCurrentLevelScore();
    });
    // Here a missing record simply reads as 0.
    Kel_FirebaseAnalyticsManager::SetLevelScoreSource([]() -> std::int64_t {
        return GameInfo::battleInfo ? GameInfo::battleInfo->GetCurrentLevelScore() : 0;
    });
}

}  // namespace

// Asks for existing spawners only, so leaving a level does not create one just to reset it.
void ResetBattleSpawners() {
    if (BallSpawnManager* balls = BallSpawnManager::ExistingInstance()) balls->Reset();
    if (CoinSpawnManager* coins = CoinSpawnManager::ExistingInstance()) coins->Reset();
}

void InstallBattleHooks() {
    InstallScoreSources();
    InstallManagers();
    InstallCoinSpawnManagerHooks();
    InstallBallSpawnManagerHooks();
    InstallSceneFlow();
    InstallScreens();
    // The background manager keeps the battle record's background in step with its own.
    BackGroundManager::setBattleBackground = [](BackGround* background) {
        BattleInfo::Current().SetBackground(background);
    };
}
