#pragma once
// The upgrade screen. Its tabs, prices and free-upgrade offer are built on this base; what
// the screen manager needs of it already is whether the tutorial hand is showing.
#include "screens/UIBase.h"

class UIUpgrade : public UIBase {
public:
    // The tutorial's dimmed background ("TutorialBG") and hand ("Tutorial").
    engine::GameObject* tutorialsBG = nullptr;
    engine::GameObject* tutorialsObject = nullptr;

    void Kel_OnAwake() override;
    bool IsTutorialShowing() const;
};
