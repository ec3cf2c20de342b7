#pragma once
// The options screen, opened from the lobby menu: sound and vibration switches, the language
// picker, the Google account link, the games service's leaderboards and achievements, the store
// page and the support page. Switches take effect at once and are saved when the screen closes.
// It is on the back-key stack, so the back key closes it like its confirm button.
//
// It also gives the games-service manager its screens (popups, loading screen, the account
// choice): the links and sign-ins it reports on all start here.
//
// Parts: "Panel/Button_Sound/Off", "Panel/Button_Vibration/Off" (the "off" marks),
// "Panel/Button_Language", "Panel/Button_Account", "Panel/Text_Account" (the account button's
// text), "Panel/Button_Leaderboard", "Panel/Button_Achievement", "Panel/Button_RateUs",
// "Panel/Button_Help" (Buttons with the press clip "UI_Button"), "Panel/Button_Confirm" (with
// "UI_Pause_press"); the root plays "UI_Cannon_Open" and "UI_Cannon_Close".
#include "flow/presentation/IFont.h"
#include "screens/UIBase.h"

class UIOption : public UIBase, public IFont {
public:
    AnimationCustom* animOption = nullptr;
    AnimationCustom* animSound = nullptr;
    AnimationCustom* animVibration = nullptr;
    AnimationCustom* animLanguage = nullptr;
    AnimationCustom* animAccount = nullptr;
    AnimationCustom* animLeaderboard = nullptr;
    AnimationCustom* animAchievement = nullptr;
    AnimationCustom* animRateUs = nullptr;
    AnimationCustom* animHelp = nullptr;
    AnimationCustom* animConfirm = nullptr;
    engine::GameObject* goSoundOff = nullptr;
    engine::GameObject* goVibrationOff = nullptr;
    engine::Text* txtAccount = nullptr;

    // Finds the parts, wires the buttons, joins the font manager's texts and installs the
    // games-service manager's screen hooks.
    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    // Every form: joins the back-key stack, scales the screen for the device (notched or not),
    // plays the opening clip and Refresh. Data and completions are not used.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // Saves the options, plays the closing clip, then scale 1 and off.
    void Hide() override;
    // The "off" marks from the options, then ChangeFont.
    void Refresh();

    // --- IFont ---
    void RegisterComponent() override;
    // The account button's text: the user id once the account is linked, else text 79.
    void ChangeFont() override;

    // Flip the option at once (sound also through the sound manager), with the press clip.
    void OnButton_Sound();
    void OnButton_Vibration();
    // The rest act when their press clip has ended.
    void OnButton_Language();
    // Needs the network (else popup 138). Anonymous: link with Google behind the loading
    // screen. Linked but not signed in to the games service: sign in. Both: popup 86.
    void OnButton_AccountLinked();
    // Need the network (else popup 138). Anonymous: link first; signed in: open the games
    // service's screen; otherwise sign in, which opens it when it succeeds.
    void OnButton_ShowLeaderboard();
    void OnButton_ShowAhcievement();
    void OnButton_RateUs();
    // The support page with "id" = the app's package identifier.
    void OnButton_Help();
    // Leaves the back-key stack, plays the press clip, then Hide.
    void OnButton_Confirm();

private:
    // Plays "UI_Button" on the button, then `action` unless the screen closed meanwhile.
    void AfterPress(AnimationCustom* button, UIAction action);
    // The games-service screens for a leaderboard (true) or achievements (false).
    void ShowGamesScreen(bool leaderboard);
    static void InstallGoogleHooks();
    bool _isClosing = false;
    int _showCount = 0;
};
