/*
 * Runs the new-version popup, whose two buttons both leave the back-key stack and close through
 * Hide, the Yes button opening the store page in between.
 */
#include "screens/UIUpdate.h"

#include "engine/GameObject.h"
#include "framework/AnimationCustom.h"
#include "screens/UIManager.h"
#include "services/OpenURL.h"

void UIUpdate::Kel_OnAwake() {
    animUpdate = GetComponent<AnimationCustom>();
    BindButton("Panel/Box1/Button_Yes", [this] { OnButton_Yes(); });
    BindButton("Panel/Box1/Button_No", [this] { OnButton_No(); });
}

void UIUpdate::Show(const UICustomData&, UIAction OnFunction) {
    ++_showCount;
    // Has to be cleared at each showing: left set from an earlier closing, it would make both
    // buttons and Hide return at once.
    _isClosing = false;
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    PlayOneShot("popup");
    PlayAnimation(animUpdate, "UI_Popup_top_Open", {});
    OnClosedCompleted = std::move(OnFunction);
}

void UIUpdate::OnButton_Yes() {
    if (_isClosing) return;
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    Platform::OpenStorePage();
    Hide();
}

void UIUpdate::OnButton_No() {
    if (_isClosing) return;
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    Hide();
}

void UIUpdate::Hide() {
    if (_isClosing || !gameObject()->activeSelf()) return;
    CloseWithClip(animUpdate, "UI_Popup_top_close", _showCount, _isClosing, OnClosedCompleted);
}
