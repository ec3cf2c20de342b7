#pragma once
// The choice between the profile on this device (Data1, the account's PlayerInfoInLocal) and
// the cloud profile of the Google account just linked (Data2, the account's playerInfo), shown
// when the two disagree. Each panel shows the user, level, play time, upgrade count and cannons.
// Picking a panel marks it kept and the other deleted and brings up the confirm button; cancel
// takes the pick back, or, with nothing picked, keeps the device's profile and signs out.
// Confirming installs the chosen profile, resets the cannon and background to 1 and links with
// Google again. It closes only through its buttons: it is not on the back-key stack.
// Parts: "Panel/Text_Message1", "Panel/Text_Message2", "Panel/Data1" and "Panel/Data2" (each
// "Text_User", "Text_Level", "Text_PlayTime", "Text_Upgrade", "Text_Cannons", "Selected",
// "Deleted", and "Button_Data1Ok" / "Button_Data2Ok" with the press clip "UI_Pause_press"),
// "Panel/Button_Confirm" (with "UI_Pause_press"), "Panel/Button_Cancel"; the root plays
// "UI_Popup_top_Open" and "UI_Popup_top_close".
#include <optional>

#include "data/PlayerInfo.h"
#include "flow/presentation/IFont.h"
#include "screens/UIBase.h"

class UIAccount : public UIBase, public IFont {
public:
    struct DataPanel {
        engine::Text* txtUser = nullptr;
        engine::Text* txtLevel = nullptr;
        engine::Text* txtPlayTime = nullptr;
        engine::Text* txtUpgrade = nullptr;
        engine::Text* txtCannons = nullptr;
        engine::GameObject* goSelected = nullptr;
        engine::GameObject* goDeleted = nullptr;
        AnimationCustom* animOk = nullptr;
    };
    DataPanel data1;
    DataPanel data2;
    engine::GameObject* goConfirm = nullptr;
    AnimationCustom* animConfirm = nullptr;
    AnimationCustom* animAccount = nullptr;
    engine::Text* txtMessage1 = nullptr;
    engine::Text* txtMessage2 = nullptr;
    // The profile to keep, once confirmed.
    std::optional<PlayerInfo> selectedPlayerInfo;
    // 0 nothing picked, 1 the device's profile, 2 the Google account's.
    int playerSelectedNumber = 0;
    // The event-popup chain's completion; run once, when the popup closes.
    UIAction OnClosedCompleted;
    // Reports of the cannon, background and ball-look changes that a confirmed choice waits for.
    int loadCompletedCount = 0;

    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    // The first form (after a link) has no completion; the chain's forms keep theirs.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData&, UIAction OnFunction) override { Show(std::move(OnFunction)); }
    // The opening clip, nothing picked, both panels filled, marks and confirm button off.
    void Initialize();
    void SetData1();
    void SetData2();
    // Nothing picked: the device's profile stays (saved) and the player is signed out of the
    // games service and the backend; the popup closes. A confirmed pick: the chosen profile is
    // installed with cannon and background 1 and saved; the popup closes once the cannon,
    // background and ball looks have changed.
    void Hide() override;

    void OnButton_Data1Ok();
    void OnButton_Data2Ok();
    void OnButton_Confirm();
    void OnButton_Cancel();
    // One of the three changes of a confirmed pick is done; the third links again and closes.
    void OnBackgroundLoadCompleted();

    // --- IFont ---
    void RegisterComponent() override;
    // The panels and messages in the current language.
    void ChangeFont() override;

private:
    void Pick(int number);
    void FillPanel(DataPanel& panel, const PlayerInfo& profile, const std::string& user);
    // One "accountChoice" trace line with the texts of both panels.
    void TracePanels();
    void SetMessage(engine::Text* text, int textNumber);
    void KeepDeviceProfile();
    void InstallChosenProfile();
    // The closing clip, then off, then the chain's completion.
    void Close();
    int _message1 = 0;
    bool _isClosing = false;
    int _showCount = 0;
};
