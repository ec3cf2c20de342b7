#pragma once
// The common message popup: one text from the language table and an OK button.
// Parts: "Panel", "Panel/Box1/Title" (Text), "Panel/Box1/Button_OK" (Button, with the press
// clip "UI_Pause_press"); the root plays "UI_Popup_top_Open" and "UI_Popup_top_close".
#include "screens/UIBase.h"

class UICommon : public UIBase {
public:
    engine::GameObject* panel = nullptr;
    engine::Text* title = nullptr;
    engine::Button* btnOk = nullptr;
    AnimationCustom* animCommon = nullptr;
    AnimationCustom* animOk = nullptr;
    // The completion of the message on show; called once, when OK has been pressed.
    UIAction OnFunction;

    void Kel_OnAwake() override;

    using UIBase::Show;
    // customData is the text number (int). Joins the back-key stack, plays "popup_nomal" and
    // the opening clip, and records a "popup" trace line with the number.
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // The same without a completion.
    void Show(const UICustomData& customData) override { Show(customData, UIAction{}); }
    // A message of the games service: no sound and no completion.
    void ShowGooglePopup(int textNumber);
    // Leaves the back-key stack, then Hide.
    void OnButton_Ok();
    // The OK button's press clip, then the completion, then the closing clip; switched off at
    // its end. A popup shown again from inside the completion stays open with its new text.
    void Hide() override;

private:
    void Open(int textNumber);
    bool _isHiding = false;
    int _showCount = 0;
};
