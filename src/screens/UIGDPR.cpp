/*
 * Collects two consents and closes once both are given. Show clears the ticks and starts a short
 * wait, which Kel_OnUpdate counts before it plays the opening clip. The tick handlers keep
 * isAccept equal to "both ticked", and OnButton_OK is the one place that tests it, saves the
 * consent and closes; the accept button sets everything and then goes the same way. The link
 * buttons only open pages and change no state.
 */
#include "screens/UIGDPR.h"

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/Settings.h"
#include "engine/GameObject.h"
#include "framework/AnimationCustom.h"
#include "services/OpenURL.h"

void UIGDPR::Kel_OnAwake() {
    goTermsCheck = FindPart("Panel/Button_Terms/Check");
    goPrivacyCheck = FindPart("Panel/Button_Privacy/Check");
    goAcceptCheck = FindPart("Panel/Button_Accept/Check");
    animGDPR = GetComponent<AnimationCustom>();
    animAccept = FindPart<AnimationCustom>("Panel/Button_Accept");
    BindButton("Panel/Button_Terms", [this] { OnButton_Terms(); });
    BindButton("Panel/Button_Privacy", [this] { OnButton_Privacy(); });
    BindButton("Panel/Button_Accept", [this] { OnButton_Accept(); });
    BindButton("Panel/Button_OK", [this] { OnButton_OK(); });
    BindButton("Panel/Button_Term", [this] { OnButton_Term(); });
    BindButton("Panel/Button_Private", [this] { OnButton_Private(); });
}

void UIGDPR::Kel_OnUpdate(float deltaTime) {
    if (!isShow) return;
    accTime += deltaTime;
    // With _showTimer at 0.2 and frames of 0.08 seconds, accTime runs 0.08, 0.16, 0.24, so the
    // clip starts on the third frame. Clearing isShow makes it start once per showing.
    if (accTime < _showTimer) return;
    isShow = false;
    PlayAnimation(animGDPR, "UI_GDPR_Open", {});
}

void UIGDPR::Show(UIAction OnFunction) {
    ++_showCount;
    _isClosing = false;
    PlayOneShot("clear");
    Kel_FirebaseAnalyticsManager::Instance()->LogEventTermsPopup(GameInfo::account.uid);
    OnClosedCompleted = std::move(OnFunction);
    isTerms = false;
    isPrivacy = false;
    SetCheck(goTermsCheck, false);
    SetCheck(goPrivacyCheck, false);
    AcceptButtonActive(false);
    // The panel waits in the clip's first pose (not yet grown) until the clip plays.
    if (animGDPR) animGDPR->Reset("UI_GDPR_Open");
    accTime = 0.0f;
    isShow = true;
}

void UIGDPR::OnButton_Terms() {
    if (_isClosing) return;
    isTerms = !isTerms;
    SetCheck(goTermsCheck, isTerms);
    // Unticking either document withdraws acceptance: with terms true and privacy false this
    // passes false, and OK then does nothing.
    AcceptButtonActive(isTerms && isPrivacy);
}

void UIGDPR::OnButton_Privacy() {
    if (_isClosing) return;
    isPrivacy = !isPrivacy;
    SetCheck(goPrivacyCheck, isPrivacy);
    AcceptButtonActive(isTerms && isPrivacy);
}

void UIGDPR::OnButton_Accept() {
    if (_isClosing) return;
    PlayAnimation(animAccept, "UI_Pause_press", {});
    // Set rather than toggled, so a document that was already ticked stays ticked.
    isTerms = true;
    isPrivacy = true;
    SetCheck(goTermsCheck, true);
    SetCheck(goPrivacyCheck, true);
    // Must come before OnButton_OK, which returns at once while isAccept is false.
    AcceptButtonActive(true);
    OnButton_OK();
}

void UIGDPR::OnButton_OK() {
    if (_isClosing || !isAccept) return;
    // Changed before the save is asked for, since SavePlayerData is given the uid and not the new
    // value.
    GameInfo::account.playerInfo.gdpr = 1;
    LocalDataStorage::SavePlayerData(GameInfo::account.uid);
    Hide();
}

void UIGDPR::OnButton_Private() {
    const Settings& settings = Settings::Current();
    if (GameInfo::countryCode == "KR")
        Platform::OpenURL(settings.privacyUrlKorea);
    else if (GameInfo::isEu)
        Platform::OpenURL(settings.privacyUrlConsentRegion);
}

void UIGDPR::OnButton_Term() {
    const Settings& settings = Settings::Current();
    if (GameInfo::countryCode == "KR")
        Platform::OpenURL(Platform::AddQuery(settings.termsUrlKorea, "closebtn", "off"));
    else if (GameInfo::isEu)
        Platform::OpenURL(settings.termsUrlConsentRegion);
}

void UIGDPR::AcceptButtonActive(bool active) {
    isAccept = active;
    SetCheck(goAcceptCheck, active);
}

void UIGDPR::Hide() {
    if (_isClosing || !gameObject()->activeSelf()) return;
    // Ends a wait that is still running; otherwise the opening clip could start over the closing
    // one.
    isShow = false;
    CloseWithClip(animGDPR, "UI_Popup_top_close", _showCount, _isClosing, OnClosedCompleted);
}

void UIGDPR::SetCheck(engine::GameObject* check, bool on) {
    if (check) check->SetActive(on);
}
