#pragma once
// The new-version popup of the event-popup chain: "Update" opens the store page, "Later" only
// closes it. It is on the back-key stack, so the back key closes it as "Later" does.
// Parts: "Panel/Box1/Button_Yes", "Panel/Box1/Button_No" (Buttons); the root plays
// "UI_Popup_top_Open" and "UI_Popup_top_close".
#include "screens/UIBase.h"

class UIUpdate : public UIBase {
public:
    AnimationCustom* animUpdate = nullptr;
    // The chain's completion; run once, after the popup has closed.
    UIAction OnClosedCompleted;

    void Kel_OnAwake() override;

    // Every form: joins the back-key stack, plays "popup" and the opening clip, and keeps the
    // completion (none for the first form).
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    void Show(const UICustomData& customData) override { Show(customData, UIAction{}); }
    void Show(UIAction OnFunction) override { Show(UICustomData{}, std::move(OnFunction)); }
    // Leaves the back-key stack, opens the store page, Hide.
    void OnButton_Yes();
    // Leaves the back-key stack, Hide.
    void OnButton_No();
    // The closing clip, then off, then the completion.
    void Hide() override;

private:
    bool _isClosing = false;
    int _showCount = 0;
};
