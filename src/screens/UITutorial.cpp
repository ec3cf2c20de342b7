#include "screens/UITutorial.h"

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/GameInfo.h"
#include "engine/GameObject.h"
#include "framework/AnimationCustom.h"

void UITutorial::Kel_OnAwake() {
    animTutorial = GetComponent<AnimationCustom>();
    if (!animTutorial) animTutorial = gameObject()->AddComponent<AnimationCustom>();
}

void UITutorial::Show(const UICustomData&) {
    Open();
}

void UITutorial::Show(UIAction) {
    Open();
}

void UITutorial::Show(const UICustomData&, UIAction) {
    Open();
}

void UITutorial::Open() {
    PlayAnimation(animTutorial, "Tutorial", {});
}

void UITutorial::Hide() {
    // Only a tutorial that was up has ended; closing the upgrade screen without one is not it.
    if (!gameObject()->activeSelf()) return;
    Kel_FirebaseAnalyticsManager::Instance()->LogEventFirstUpgrade(GameInfo::account.uid);
    gameObject()->SetActive(false);
}
