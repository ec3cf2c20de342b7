/*
 * Runs a popup with one message at a time. Both ways of showing meet in Open, which raises
 * _showCount, joins the back-key stack and starts the opening clip. Closing is a chain of two
 * clips, press and then close, with the caller's completion run between them. Both clip callbacks
 * compare the count they captured with the present one, so the end of an earlier message cannot
 * switch off a newer one.
 */
#include "screens/UICommon.h"

#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/Trace.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/AnimationCustom.h"
#include "framework/MnDebug.h"
#include "screens/UIManager.h"

void UICommon::Kel_OnAwake() {
    panel = FindPart("Panel");
    title = FindPart<engine::Text>("Panel/Box1/Title");
    btnOk = FindPart<engine::Button>("Panel/Box1/Button_OK");
    animCommon = GetComponent<AnimationCustom>();
    animOk = FindPart<AnimationCustom>("Panel/Box1/Button_OK");
    if (btnOk) btnOk->onClick.push_back([this] { OnButton_Ok(); });
}

void UICommon::Show(const UICustomData& customData, UIAction onFunction) {
    const int* textNumber = customData.As<int>();
    if (!textNumber) MnDebug::LogError("[UICommon] Show needs a text number.");
    PlayOneShot("popup_nomal");
    OnFunction = std::move(onFunction);
    Open(textNumber ? *textNumber : 0);
}

void UICommon::ShowGooglePopup(int textNumber) {
    gameObject()->SetActive(true);
    // Dropped so that a completion left by an earlier message is not run by this one's OK.
    OnFunction = nullptr;
    Open(textNumber);
}

void UICommon::Open(int textNumber) {
    ++_showCount;
    _isHiding = false;
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    PlayAnimation(animCommon, "UI_Popup_top_Open", {});
    if (panel) panel->SetActive(true);
    if (title) {
        // Number 0 stands for "no text" and skips the lookup; a number the table does not find
        // empties the title too.
        const std::string* text = textNumber ? TableManager::GetString(textNumber, title) : nullptr;
        title->text = text ? *text : std::string();
    }
    engine::Trace::Emit("popup", {{"text", textNumber}});
}

void UICommon::OnButton_Ok() {
    if (_isHiding) return;
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    Hide();
}

void UICommon::Hide() {
    if (_isHiding || !gameObject()->activeSelf()) return;
    _isHiding = true;
    const int shown = _showCount;
    PlayAnimation(animOk, "UI_Pause_press", [this, shown] {
        // Moved out and cleared before the call: the completion may call Show, and clearing
        // afterwards would wipe the new message's completion.
        UIAction done = std::move(OnFunction);
        OnFunction = nullptr;
        if (done) done();
        // The completion may have shown the next message in this same popup.
        if (shown != _showCount) return;
        PlayAnimation(animCommon, "UI_Popup_top_close", [this, shown] {
            if (shown != _showCount) return;
            _isHiding = false;
            gameObject()->SetActive(false);
        });
    });
}
