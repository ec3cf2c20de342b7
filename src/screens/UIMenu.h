#pragma once
// The lobby menu: shortcuts to the options, skins and cannons screens, with "new" markers on
// the skins and cannons buttons. Two layouts: "Lobby" (options, skins, cannons) and
// "LevelClear" (skins, cannons).
// Parts: "Lobby/Button_Option", "Lobby/Button_Skin", "Lobby/Button_Cannon",
// "LevelClear/Button_Skin", "LevelClear/Button_Cannon" (Buttons, each with the clips
// "Main_ButtonPress" and "UI_MenuNew"), the markers "…/New" and "…/Button_Cannon/New1"; the
// root plays "UI_MenuClear_Open"/"_Close" (lobby) and "UI_MenuLevelClear_Open"/"_Close".
// Its edges keep to the device's safe area.
#include "screens/MenuType.h"
#include "screens/UIBase.h"

class UIEntity;

class UIMenu : public UIBase {
public:
    // A button of a layout with its clip player and markers (New1 only on cannon buttons).
    struct MenuButton {
        engine::GameObject* button = nullptr;
        AnimationCustom* anim = nullptr;
        engine::GameObject* goNew = nullptr;
        engine::GameObject* goNew1 = nullptr;
    };

    AnimationCustom* animMenu = nullptr;
    engine::GameObject* goLobby = nullptr;
    engine::GameObject* goLevelClear = nullptr;
    MenuButton btnOption;
    MenuButton btnSkin;
    MenuButton btnCannon;
    MenuButton btnLevelClearSkin;
    MenuButton btnLevelClearCannon;

    MenuType menuType = MenuType::Lobby;
    // From a button press until the screen it opens has been shown: further presses are
    // ignored, so a double press opens one screen.
    bool isButtonClicked = false;

    void Kel_OnAwake() override;
    void Kel_OnStart() override;

    using UIBase::Show;
    // customData: the MenuType (Lobby when none is given).
    void Show(const UICustomData& customData) override;
    // The layout's closing clip, then off.
    void Hide() override;

    // The opening clip of the layout in menuType; only that layout is on.
    void RefreshMenu();
    // The skins marker of the current layout: off once every background has been selected
    // (and on the level-clear layout the skins button goes too), off when every owned one has
    // been selected, on otherwise.
    void RefreshSkinNewIcon();
    // The cannons marker of the current layout: off when every coin cannon on offer is owned
    // or the next one costs more than the player's coins, on otherwise.
    void RefreshCannonNewIcon();
    // The second cannons marker ("New1"): on while a cannon the configuration flags as new
    // has not been viewed yet.
    void RefreshUpdateCannons();

    void OnButton_Option();
    void OnButton_Skin();
    void OnButton_Cannon();

private:
    MenuButton FindButton(const std::string& path, bool withNew1);
    MenuButton& CurrentSkinButton();
    MenuButton& CurrentCannonButton();
    // The press clip on `button`, then both markers, then `screen` is shown.
    void OnButton(MenuButton& button, UIEntity& screen);
    static void PlayNewMark(MenuButton& button);
    // Stops the marker's wiggle and puts the button back at its rest pose.
    static void StopNewMark(MenuButton& button);

    bool _safeAreaFitted = false;
    int _showCount = 0;
};
