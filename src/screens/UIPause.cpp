/*
 * Freezes a running level, then either resumes it or ends it for the lobby. Every form of Show
 * goes through Open, which stops time and switches the level's bars off; OnButton_Close reverses
 * both. Home does its resets, saving and logging while still paused and then closes through Hide.
 * Requests to the ads, the spawners, the battle record and the scene flow go through one set of
 * hooks shared by all instances.
 */
#include "screens/UIPause.h"

#include <cmath>
#include <memory>

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/MainCamera.h"
#include "framework/Kel_Utils.h"
#include "screens/UIManager.h"
#include "screens/UIPauseButton.h"
#include "services/Kel_TimeStampManager.h"

namespace {

// Made on first use, so hooks can be installed at any point of start-up, static initialisation
// included.
UIPause::Hooks& InstalledHooks() {
    static UIPause::Hooks hooks;
    return hooks;
}

void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

}  // namespace

void UIPause::SetHooks(Hooks hooks) {
    // Replaces the whole set: a slot left empty in the new one loses the function it had before.
    InstalledHooks() = std::move(hooks);
}

const UIPause::Hooks& UIPause::GetHooks() {
    return InstalledHooks();
}

void UIPause::Kel_OnAwake() {
    BindButton("Panel/Button_Close", [this] { OnButton_Close(); });
    BindButton("Panel/Button_Home", [this] { OnButton_Home(); });
}

// With the screen opened in frame 500, a back key still reported in frame 500 is ignored, and one
// in frame 501 resumes.
void UIPause::Kel_OnUpdate(float) {
    // The key that opened the screen in this frame (the play state's) must not close it too.
    if (_isPaused && engine::Time::frameCount() != _pausedFrame && engine::Input::GetBackKeyDown())
        OnButton_Close();
}

void UIPause::Show(const UICustomData&) {
    Open();
}

void UIPause::Show(UIAction) {
    Open();
}

void UIPause::Show(const UICustomData&, UIAction) {
    Open();
}

void UIPause::Open() {
    // The play state shows the screen on every back key; one that is up stays as it is.
    if (_isPaused) return;
    _isPaused = true;
    _pausedFrame = engine::Time::frameCount();
    const Hooks& hooks = GetHooks();
    Call(hooks.HideBanner);
    UIManager* ui = UIManager::Instance();
    SetScreenActive(ui->Top, false);
    SetScreenActive(ui->CoinLife, false);
    SetScreenActive(ui->PauseButton, false);
    StopCameraShake();
    // The mark stays on through OnButton_Close; OnButton_Home is what clears it.
    if (hooks.SetUsePaused) hooks.SetUsePaused(true);
    Kel_Utils::SetTimeScale(0.0f);
}

void UIPause::OnButton_Close() {
    // Either sign of showing is enough, so a screen that is on without having gone through Open
    // can still be closed. Once both are off, a further call must not touch the time scale or the
    // bars.
    if (!_isPaused && !gameObject()->activeSelf()) return;
    _isPaused = false;
    Call(GetHooks().HideMiddleBanner);
    gameObject()->SetActive(false);
    Kel_Utils::SetTimeScale(1.0f);
    UIManager* ui = UIManager::Instance();
    SetScreenActive(ui->Top, true);
    SetScreenActive(ui->CoinLife, true);
    SetScreenActive(ui->PauseButton, true);
}

void UIPause::Hide() {
    OnButton_Close();
}

void UIPause::OnButton_Home() {
    // Hide clears the flag at the end, so a second press can't end the same play twice.
    if (!_isPaused) return;
    const Hooks& hooks = GetHooks();
    Call(hooks.ResetSpawners);
    Call(hooks.ResetBattleInfo);
    LocalDataStorage::SavePlayerData(GameInfo::account.uid);
    SetScenePlayState(ScenePlayState::ScenePlayStateLobby);

    const std::shared_ptr<Kel_DateTime> now = Kel_TimeStampManager::Instance()->GetCurrentTime();
    const DateTime end = now->dateTime;
    if (hooks.SetGameEndDateTime) hooks.SetGameEndDateTime(end);
    // Without the hook the start equals the end, which gives a play of no length.
    const DateTime start = hooks.GetGameStartDateTime ? hooks.GetGameStartDateTime() : end;
    // Whole seconds only: 83.7 is logged as 83.
    const double playSeconds =
        hooks.GetGamePlayTimer ? std::floor(static_cast<double>(hooks.GetGamePlayTimer())) : 0.0;
    using Analytics = Kel_FirebaseAnalyticsManager;
    // The event carries whether its time came from the offline clock.
    const Analytics::DateFlag flag = now->dateTypeCode == Kel_DateTime::kOffline
                                         ? Analytics::DateFlag::Offline
                                         : Analytics::DateFlag::Online;
    Analytics::Instance()->LogEventPlayEnd(GameInfo::account.uid, start, end, playSeconds, flag,
                                           Analytics::EndType::pause_home, start, 0);
    if (hooks.SetUsePaused) hooks.SetUsePaused(false);
    Hide();
    // Must follow Hide, which has just switched the pause button on again along with the two bars.
    SetScreenActive(UIManager::Instance()->PauseButton, false);
}

void UIPause::StopCameraShake() {
    engine::Camera* camera = engine::Camera::main();
    MainCamera* mainCamera = camera ? camera->GetComponent<MainCamera>() : nullptr;
    // The camera has no stop of its own: a still shake replaces the running one and puts the
    // camera at its play height.
    if (mainCamera && mainCamera->IsShaking()) mainCamera->PlayCameraShake(0.0f, 0.0f);
}

void UIPause::SetScreenActive(UIEntity& entity, bool active) {
    // The pause button has to go through its own SetActive, which raises its show count. Switched
    // on directly, it could still be switched off by a closing clip that was running.
    if (auto* pauseButton = entity.GetComponent<UIPauseButton>())
        return pauseButton->SetActive(active);
    if (engine::GameObject* object = entity.gameObject()) object->SetActive(active);
}

void UIPause::SetScenePlayState(ScenePlayState state) {
    // An installed hook takes the place of the manager; with neither, the request is dropped.
    if (const auto& set = GetHooks().SetScenePlayState) return set(state);
    if (ScenePlayStateManager* flow = ScenePlayStateManager::ExistingInstance())
        flow->SetState(state);
}
