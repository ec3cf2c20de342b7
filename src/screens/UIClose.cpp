/*
 * Runs the quit popup: every Show goes through Open, and both buttons play their press clip before
 * anything else happens. Yes ends in a quit request, No ends in Hide, which plays the closing clip
 * and then switches the object off. _isClosing blocks a second press meanwhile, and _showCount
 * lets the end of an old clip see that the popup was opened again.
 */
#include "screens/UIClose.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "framework/AnimationCustom.h"
#include "screens/UIManager.h"

void UIClose::Kel_OnAwake() {
    btnYes = FindPart<engine::Button>("Panel/Box1/Button_Yes");
    btnNo = FindPart<engine::Button>("Panel/Box1/Button_No");
    animClose = GetComponent<AnimationCustom>();
    animYes = FindPart<AnimationCustom>("Panel/Box1/Button_Yes");
    animNo = FindPart<AnimationCustom>("Panel/Box1/Button_No");
    if (btnYes) btnYes->onClick.push_back([this] { OnButton_Yes(); });
    if (btnNo) btnNo->onClick.push_back([this] { OnButton_No(); });
}

void UIClose::Show(const UICustomData&) {
    Open();
}

void UIClose::Show(UIAction) {
    Open();
}

void UIClose::Show(const UICustomData&, UIAction) {
    Open();
}

void UIClose::Open() {
    ++_showCount;
    _isClosing = false;
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    PlayOneShot("popup_nomal");
    PlayAnimation(animClose, "UI_Popup_top_Open", {});
}

void UIClose::OnButton_Yes() {
    if (_isClosing) return;
    _isClosing = true;
    PlayAnimation(animYes, "UI_Pause_press", [] { engine::Engine::Current().RequestQuit(); });
}

void UIClose::OnButton_No() {
    if (_isClosing) return;
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    _isClosing = true;
    const int shown = _showCount;
    PlayAnimation(animNo, "UI_Pause_press", [this, shown] {
        if (shown != _showCount) return;
        // Lowered before Hide, which returns at once when the object is already off and would
        // otherwise leave the flag raised.
        _isClosing = false;
        Hide();
    });
}

void UIClose::Hide() {
    if (!gameObject()->activeSelf()) return;
    _isClosing = true;
    const int shown = _showCount;
    PlayAnimation(animClose, "UI_Popup_top_close", [this, shown] {
        // A reopening during the closing clip raised the count, so this end must not switch the
        // new showing off.
        if (shown != _showCount) return;
        _isClosing = false;
        gameObject()->SetActive(false);
    });
}
