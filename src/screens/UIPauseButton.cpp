/*
 * Plays the pause button's opening and closing clips, fits it to the safe area and passes a press
 * on to the pause screen. Opening and SetActive both raise a show count, which calls off the
 * switch-off waiting at the end of a closing clip.
 */
#include "screens/UIPauseButton.h"

#include "engine/GameObject.h"
#include "framework/AnimationCustom.h"
#include "screens/UIManager.h"
#include "screens/UISafeArea.h"

void UIPauseButton::Kel_OnAwake() {
    animPauseButton = GetComponent<AnimationCustom>();
    BindButton("Button_Pause", [this] { OnButton_Pause(); });
}

void UIPauseButton::Kel_OnStart() {
    UISafeArea::FitOnce(gameObject(), _safeAreaFitted);
}

void UIPauseButton::Show(const UICustomData&) {
    Open();
}

void UIPauseButton::Show(UIAction) {
    Open();
}

void UIPauseButton::Show(const UICustomData&, UIAction) {
    Open();
}

void UIPauseButton::Open() {
    // Asked for here as well as in Kel_OnStart, so the fit does not depend on which of the two
    // runs first.
    UISafeArea::FitOnce(gameObject(), _safeAreaFitted);
    ++_showCount;
    PlayAnimation(animPauseButton, "UI_Top_Open", {});
}

void UIPauseButton::Hide() {
    if (!gameObject()->activeSelf()) return;
    const int shown = _showCount;
    PlayAnimation(animPauseButton, "UI_Top_Close", [this, shown] {
        if (shown == _showCount) gameObject()->SetActive(false);
    });
}

void UIPauseButton::SetActive(bool active) {
    ++_showCount;
    gameObject()->SetActive(active);
}

void UIPauseButton::OnButton_Pause() {
    UIManager::Instance()->Pause.Show();
}
