#pragma once
// The pause button of a level. Part: "Button_Pause" (Button); the root plays "UI_Top_Open" and
// "UI_Top_Close". Its edges keep to the device's safe area.
#include "screens/UIBase.h"

class UIPauseButton : public UIBase {
public:
    AnimationCustom* animPauseButton = nullptr;

    void Kel_OnAwake() override;
    void Kel_OnStart() override;

    // Every form: the opening clip. Data and completions are not used.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // When on: the closing clip, then off.
    void Hide() override;
    // Switches the object at once, without a clip; a close in progress is called off.
    void SetActive(bool active);
    // Shows the pause screen.
    void OnButton_Pause();

private:
    void Open();
    bool _safeAreaFitted = false;
    int _showCount = 0;
};
