#pragma once
// The quit confirmation. Parts: "Panel/Box1/Button_Yes" and "Panel/Box1/Button_No" (Buttons,
// each with the press clip "UI_Pause_press"); the root plays "UI_Popup_top_Open" and
// "UI_Popup_top_close".
#include "screens/UIBase.h"

class UIClose : public UIBase {
public:
    engine::Button* btnYes = nullptr;
    engine::Button* btnNo = nullptr;
    AnimationCustom* animClose = nullptr;
    AnimationCustom* animYes = nullptr;
    AnimationCustom* animNo = nullptr;

    void Kel_OnAwake() override;

    // Every form: joins the back-key stack, plays "popup_nomal" and the opening clip.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // Yes: the press clip, then the app quits.
    void OnButton_Yes();
    // No: leaves the back-key stack; the press clip, then Hide.
    void OnButton_No();
    // The closing clip, then off.
    void Hide() override;

private:
    void Open();
    bool _isClosing = false;
    int _showCount = 0;
};
