/*
 * Connects the desktop controls to the running game through three free functions handed over as
 * hooks. Each call looks up the battle, camera, flow or UI afresh, so the hooks keep no pointer to
 * objects that come and go with a scene. When something isn't there, they report no position or
 * not playing, or do nothing.
 */
#include "app/DesktopGame.h"

#include "battle/BattleInfo.h"
#include "battle/CharacterManager.h"
#include "battle/Player.h"
#include "data/GameInfo.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "flow/ScenePlayStateManager.h"
#include "screens/UIManager.h"

namespace app {

namespace {

std::optional<float> CannonScreenX() {
    Player* cannon = GameInfo::battleInfo ? GameInfo::battleInfo->player.Get() : nullptr;
    // The battle's own player comes first; the character manager is searched by the current
    // character index only when there is none.
    if (!cannon)
        if (CharacterManager* characters = CharacterManager::ExistingInstance())
            cannon = characters->FindPlayer(GameInfo::GetCharacterIndex());
    engine::Camera* camera = engine::Camera::main();
    if (!cannon || !camera) return std::nullopt;
    return camera->WorldToScreenPoint(cannon->transform().position()).x;
}

// Taps the button at `path` under the screen when the screen is up; false otherwise.
bool TapOn(const UIEntity& screen, const char* path) {
    engine::GameObject* object = screen.IsShow() ? screen.gameObject()->Find(path) : nullptr;
    auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
    // An inactive or disabled button counts as not tapped, so the caller can try another one.
    if (!button || !button->IsActiveAndEnabled()) return false;
    button->Tap();
    return true;
}

// One key both pauses and resumes: the result of the first tap decides whether the second is
// tried, so a single call never taps both.
void TogglePause() {
    UIManager* ui = UIManager::ExistingInstance();
    if (!ui) return;
    // The pause screen's close resumes; otherwise the pause button pauses, when it is there.
    if (!TapOn(ui->Pause, "Panel/Button_Close")) TapOn(ui->PauseButton, "Button_Pause");
}

}  // namespace

// False before the flow manager exists, as well as in every state but play and retry.
bool IsPlayingLevel() {
    ScenePlayStateManager* flow = ScenePlayStateManager::ExistingInstance();
    if (!flow) return false;
    const ScenePlayState state = flow->GetScenePlayState();
    return state == ScenePlayState::ScenePlayStatePlay ||
           state == ScenePlayState::ScenePlayStateRetry;
}

engine::DesktopControls::Hooks DesktopGameHooks() {
    engine::DesktopControls::Hooks hooks;
    hooks.cannonScreenX = CannonScreenX;
    hooks.isPlaying = IsPlayingLevel;
    hooks.togglePause = TogglePause;
    return hooks;
}

}  // namespace app
