#include "screens/UIUpgrade.h"

#include "engine/GameObject.h"

void UIUpgrade::Kel_OnAwake() {
    tutorialsBG = FindPart("TutorialBG");
    tutorialsObject = FindPart("Tutorial");
}

bool UIUpgrade::IsTutorialShowing() const {
    return tutorialsObject && tutorialsObject->activeSelf();
}
