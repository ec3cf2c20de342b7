#pragma once
// The request to rate the game in the platform store, the last popup of the event-popup chain.
// "Yes" opens the store page and stores that the player went there, which ends all later
// requests; "not now" only closes it. It closes only through its buttons: it is not on the
// back-key stack.
// Parts: "Panel/Box1/Button_NotNoew", "Panel/Box1/Button_YesILoveIt" (Buttons, each with the
// press clip "UI_Pause_press"); the root plays "UI_Popup_top_Open" and "UI_Popup_top_close".
#include "screens/UIBase.h"

class UIReview : public UIBase {
public:
    AnimationCustom* animReview = nullptr;
    AnimationCustom* animYes = nullptr;
    // The completion of the second form of Show; run once, after the popup has closed.
    UIAction OnClosedCompleted;

    void Kel_OnAwake() override;

    // Both forms: tell ReviewManager the request was shown at the account's level, play
    // "popup" and the opening clip. The first form has no completion.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData&, UIAction OnFunction) override { Show(std::move(OnFunction)); }
    void OnButton_NotNoew();
    // Opens the store page, stores ReviewOpen = 1, plays the press clip, then Hide.
    void OnButton_YesILoveIt();
    // The closing clip, then off, then the completion.
    void Hide() override;

private:
    void Open(UIAction OnFunction);
    bool _isClosing = false;
    int _showCount = 0;
};
