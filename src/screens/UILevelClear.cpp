/*
 * Runs the level-clear screen on two per-frame timers and one gate. Show resets the state, starts
 * the opening clip and takes the score particle; Kel_OnUpdate then raises _isShowLevelClearFX,
 * which opens the upgrade screen and from then on lets a tap or the back key close this one. Both
 * ways of closing end in Hide, whose closing clip switches the screen off and then runs the stored
 * completion.
 */
#include "screens/UILevelClear.h"

#include <string>

#include "data/Defines.h"
#include "data/GameInfo.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Tween.h"
#include "engine/ui/Button.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/MnIPools.h"
#include "framework/ObjectPoolManager.h"
#include "screens/UIManager.h"
#include "screens/UITop.h"
#include "screens/UIType.h"
#include "screens/UIUpgrade.h"

void UILevelClear::Kel_OnAwake() {
    animLevelClear = GetComponent<AnimationCustom>();
    goRibbon = FindPart("Ribbon");
    levelMarkers = UILevelMarkers::Find(FindPart("Level"), Tag());
    goTapToContinue = FindPart("TapToContinue");
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.push_back([this] { OnButton_LevelClear(); });
    else
        MnDebug::LogError(Tag() + " The screen has no Button to tap.");
}

void UILevelClear::Show(UIAction fnCompleted) {
    ++_showCount;
    // A particle left from an earlier showing goes back first, because _effect is overwritten
    // below and would lose it.
    ReturnEffect();
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    PlayAnimation(animLevelClear, "UI_LevelClear_Open", {});
    PlayOneShot(std::string(Defines::LoadSoundForClear) + "1");
    _effect = Kel_Utils::PlayToScoreParticle(kScoreParticles);
    _accumulateTime = 0.0f;
    tapToContinueTimer = 0.0f;
    isTapToContinueTimer = true;
    _isShowLevelClearFX = false;
    _isHiding = false;
    if (goTapToContinue) {
        // A growth still running from the last showing would otherwise overwrite the zero scale.
        engine::Tween::Stop(goTapToContinue);
        goTapToContinue->transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    }
    const int level = GameInfo::account.level();
    levelMarkers.Show(level);
    _fnCompleted = std::move(fnCompleted);
    levelMarkers.ColourGauge(level);
}

void UILevelClear::Kel_OnUpdate(float deltaTime) {
    if (isTapToContinueTimer) {
        // The timer keeps counting past the delay while the other conditions fail, so the prompt
        // grows on the first frame they hold: if the tutorial ends at 8 seconds, it appears then,
        // not at 13.
        tapToContinueTimer += deltaTime;
        // The prompt waits for a tap that acts: none does before the effect or while the upgrade
        // tutorial's hand asks for the buy button first.
        if (tapToContinueTimer >= kTapToContinueDelay && _isShowLevelClearFX &&
            !IsUpgradeTutorialShowing()) {
            isTapToContinueTimer = false;
            if (goTapToContinue)
                engine::Tween::Scale(goTapToContinue, {1.0f, 1.0f, 1.0f}, kTapToContinueGrow);
        }
    }
    if (_isShowLevelClearFX || _isHiding) return;
    // Dividing by _speed makes it a duration: at 1 the effect comes after one second, at 2 after
    // two.
    _accumulateTime += deltaTime / _speed;
    if (_accumulateTime < 1.0f) return;
    _isShowLevelClearFX = true;
    PlayLevelClearFX();
    PlayOneShot(std::string(Defines::LoadSoundForClear_Level));
    UIManager* ui = UIManager::Instance();
    ui->Upgrade.Show();
    if (auto* top = ui->Top.GetComponent<UITop>()) top->RefreshForUIActive(UIType::LevelClear);
}

void UILevelClear::PlayLevelClearFX() {
    // The effect is taken before the checks, so a missing ribbon or camera costs only its
    // placement.
    MnIPools* effect = ObjectPoolManager::Instance()->Pop<MnIPools>("FX_UI_LevelClear");
    engine::GameObject* object = effect ? effect->PoolObject() : nullptr;
    if (!object || !goRibbon) return;
    // Bursting from the ribbon, where the two cameras can say where that is on the play field.
    engine::Camera* uiCamera = Kel_Utils::GetUICamera();
    if (!uiCamera || !engine::Camera::main()) return;
    object->transform().SetPosition(
        Kel_Utils::GetUIPosition(goRibbon->transform().position(), *uiCamera));
}

// False while the upgrade screen is unloaded or switched off, so it cannot block closing then.
bool UILevelClear::IsUpgradeTutorialShowing() const {
    UIEntity& upgrade = UIManager::Instance()->Upgrade;
    auto* screen = upgrade.GetComponent<UIUpgrade>();
    return screen && upgrade.IsShow() && screen->IsTutorialShowing();
}

bool UILevelClear::OnButton_LevelClear() {
    // Checked before leaving the stack, so a refused tap leaves the back key working.
    if (!_isShowLevelClearFX || _isHiding || IsUpgradeTutorialShowing()) return false;
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    Hide();
    return true;
}

void UILevelClear::Hide() {
    if (_isHiding || !gameObject()->activeSelf()) return;
    if (IsUpgradeTutorialShowing()) return;
    if (!_isShowLevelClearFX) {
        // The back key took the screen off the stack; it stays open, so it goes back on.
        UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
        return;
    }
    // Stays set until the next Show, so repeated calls cannot restart the closing clip.
    _isHiding = true;
    ReturnEffect();
    const int shown = _showCount;
    PlayAnimation(animLevelClear, "UI_LevelClear_Close", [this, shown] {
        // If 3 was captured and a new Show made the count 4, this ending leaves the reopened
        // screen and its completion alone.
        if (shown != _showCount) return;
        gameObject()->SetActive(false);
        // Moved out and cleared before the call, since the completion may show this screen again
        // and store a new one.
        UIAction done = std::move(_fnCompleted);
        _fnCompleted = nullptr;
        if (done) done();
    });
}

void UILevelClear::ReturnEffect() {
    MnIPools* effect = _effect;
    // Cleared first, so a second call finds nothing to return.
    _effect = nullptr;
    engine::GameObject* object = effect ? effect->PoolObject() : nullptr;
    if (object && object->activeSelf()) effect->Push();
}
