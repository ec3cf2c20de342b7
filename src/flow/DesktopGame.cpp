/*
 * Answers the desktop controls by looking up the live game objects at each call, keeping no state
 * of its own. ControlHooks hands over three of the functions as callbacks. A missing manager,
 * cannon or camera gives no position or no tap rather than an error.
 */
#include "flow/DesktopGame.h"

#include "battle/BattleInfo.h"
#include "battle/CharacterManager.h"
#include "battle/Player.h"
#include "data/GameInfo.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "screens/UIHooks.h"
#include "screens/UIManager.h"

namespace {

// Taps the button at `path` under the screen when the screen is up; false otherwise.
bool TapOn(const UIEntity& screen, const char* path) {
    // Find and GetComponent run only for a shown screen, and a missing object or button ends in
    // false like a hidden screen.
    engine::GameObject* object = screen.IsShow() ? screen.gameObject()->Find(path) : nullptr;
    auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
    if (!button || !button->IsActiveAndEnabled()) return false;
    button->Tap();
    return true;
}

}  // namespace

std::optional<float> DesktopGame::CannonScreenX() {
    Player* cannon = GameInfo::battleInfo ? GameInfo::battleInfo->player.Get() : nullptr;
    // Outside a battle, or before it has its player, the cannon is looked up by the chosen
    // character index.
    if (!cannon)
        if (CharacterManager* characters = CharacterManager::ExistingInstance())
            cannon = characters->FindPlayer(GameInfo::GetCharacterIndex());
    engine::Camera* camera = engine::Camera::main();
    if (!cannon || !camera) return std::nullopt;
    return camera->WorldToScreenPoint(cannon->transform().position()).x;
}

void DesktopGame::TogglePause() {
    UIManager* ui = UIManager::ExistingInstance();
    if (!ui) return;
    // The pause button is tried only when no close button was tapped, so one call can't close the
    // pause screen and open it again at once.
    if (!TapOn(ui->Pause, "Panel/Button_Close")) TapOn(ui->PauseButton, "Button_Pause");
}

bool DesktopGame::IsPlayingLevel() {
    const ScenePlayState state = UIHooks::CurrentScenePlayState();
    return state == ScenePlayState::ScenePlayStatePlay ||
           state == ScenePlayState::ScenePlayStateRetry;
}

engine::DesktopControls::Hooks DesktopGame::ControlHooks() {
    engine::DesktopControls::Hooks hooks;
    hooks.cannonScreenX = CannonScreenX;
    hooks.isPlaying = IsPlayingLevel;
    hooks.togglePause = TogglePause;
    return hooks;
}
