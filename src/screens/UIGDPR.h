#pragma once
// The privacy-consent popup of the event-popup chain. The player ticks the terms of service and
// the privacy policy (or agrees to both at once) and confirms with OK; only then is the consent
// saved in the profile and the chain's completion run. The two link texts open the legal pages
// of the player's country. It closes only through OK: it is not on the back-key stack.
// Parts: "Panel/Button_Terms", "Panel/Button_Privacy" (Buttons, each with a "Check"),
// "Panel/Button_Term", "Panel/Button_Private" (link texts, Buttons), "Panel/Button_Accept"
// (Button with a "Check" and the press clip "UI_Pause_press"), "Panel/Button_OK"; the root
// plays "UI_GDPR_Open" and "UI_Popup_top_close".
#include "screens/UIBase.h"

class UIGDPR : public UIBase {
public:
    // Delay between showing and the opening clip, in seconds.
    float _showTimer = 0.2f;
    // Waiting for the opening clip, and the seconds waited so far.
    bool isShow = false;
    float accTime = 0.0f;
    bool isTerms = false;
    bool isPrivacy = false;
    bool isAccept = false;

    engine::GameObject* goTermsCheck = nullptr;
    engine::GameObject* goPrivacyCheck = nullptr;
    engine::GameObject* goAcceptCheck = nullptr;
    AnimationCustom* animGDPR = nullptr;
    AnimationCustom* animAccept = nullptr;
    // The chain's completion; run once, after the popup has closed.
    UIAction OnClosedCompleted;

    void Kel_OnAwake() override;
    // Counts the delay of the opening clip.
    void Kel_OnUpdate(float deltaTime) override;

    using UIBase::Show;
    // Plays "clear", records the "terms_popup" event, starts with nothing ticked and plays the
    // opening clip after _showTimer seconds.
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData&) override { Show(UIAction{}); }
    void Show(const UICustomData&, UIAction OnFunction) override { Show(std::move(OnFunction)); }
    // The closing clip, then off, then the completion.
    void Hide() override;

    // Tick or untick one document; acceptance follows "both ticked".
    void OnButton_Terms();
    void OnButton_Privacy();
    // Ticks both and confirms at once.
    void OnButton_Accept();
    // With acceptance: the profile's gdpr becomes 1 and is saved, and the popup closes. Without
    // it nothing happens.
    void OnButton_OK();
    // The link texts: the Korean pages for "KR", the consent region's pages there, otherwise
    // nothing.
    void OnButton_Private();
    void OnButton_Term();
    // Acceptance on or off, with the accept button's check.
    void AcceptButtonActive(bool active);

private:
    static void SetCheck(engine::GameObject* check, bool on);
    bool _isClosing = false;
    int _showCount = 0;
};
