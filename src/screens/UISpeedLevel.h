#pragma once
// The banner that opens at the start of a level whose fire-rate pace changes: "SpeedUp" on
// every 10th level, "SpeedDown" on every other 5th. It plays its clip and sound and hides
// itself when the clip ends.
// Parts: "SpeedUp", "SpeedDown"; the root plays "UI_SpeedUp_Open" and "UI_SpeedDown_Open".
#include "data/Speed.h"
#include "screens/UIBase.h"

class UISpeedLevel : public UIBase {
public:
    AnimationCustom* _animSpeedLevel = nullptr;

    void Kel_OnAwake() override;

    // customData: the Speed. Up and Down play their sound and clip, then the banner hides;
    // None (or no Speed) only switches the banner off again.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;

private:
    void Open(Speed speed);
    int _showCount = 0;
};
