/*
 * Asks the player for a store rating and hands control back through a completion once closed. Both
 * buttons end in Hide; "yes" first opens the store page and stores the answer. A closing flag
 * keeps a second answer out, and a show count makes the press clip of an earlier showing do
 * nothing.
 */
#include "screens/UIReview.h"

#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "engine/GameObject.h"
#include "framework/AnimationCustom.h"
#include "services/OpenURL.h"
#include "services/ReviewManager.h"

void UIReview::Kel_OnAwake() {
    animReview = GetComponent<AnimationCustom>();
    animYes = FindPart<AnimationCustom>("Panel/Box1/Button_YesILoveIt");
    BindButton("Panel/Box1/Button_NotNoew", [this] { OnButton_NotNoew(); });
    BindButton("Panel/Box1/Button_YesILoveIt", [this] { OnButton_YesILoveIt(); });
}

void UIReview::Show(const UICustomData&) {
    Open(UIAction{});
}

void UIReview::Show(UIAction OnFunction) {
    Open(std::move(OnFunction));
}

void UIReview::Open(UIAction OnFunction) {
    ++_showCount;
    _isClosing = false;
    ReviewManager::Instance()->SetReviewPopupFlag(GameInfo::account.level());
    PlayOneShot("popup");
    PlayAnimation(animReview, "UI_Popup_top_Open", {});
    // Replaces the completion of an earlier showing that never finished closing; that one is not
    // run.
    OnClosedCompleted = std::move(OnFunction);
}

void UIReview::OnButton_NotNoew() {
    Hide();
}

void UIReview::OnButton_YesILoveIt() {
    if (_isClosing) return;
    Platform::OpenStorePage();
    LocalDataStorage::set_ReviewOpen(1);
    // Closing from here on: the other button must not answer as well.
    _isClosing = true;
    const int shown = _showCount;
    PlayAnimation(animYes, "UI_Pause_press", [this, shown] {
        if (shown != _showCount) return;
        // Hide returns at once while this is set, so it is cleared just before the call.
        _isClosing = false;
        Hide();
    });
}

void UIReview::Hide() {
    if (_isClosing || !gameObject()->activeSelf()) return;
    CloseWithClip(animReview, "UI_Popup_top_close", _showCount, _isClosing, OnClosedCompleted);
}
