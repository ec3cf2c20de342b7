#pragma once
// The upgrade tutorial's hand: a part of the upgrade screen ("Tutorial") that the upgrade
// screen switches on and off. Its own Animation plays the clip "Tutorial"; the clip player
// (AnimationCustom) is added when the part has none.
#include "screens/UIBase.h"

class UITutorial : public UIBase {
public:
    AnimationCustom* animTutorial = nullptr;

    void Kel_OnAwake() override;

    // Every form: plays "Tutorial".
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // When on: records the first-upgrade event, then off.
    void Hide() override;

private:
    void Open();
};
