/*
 * Shows one of two button layouts and keeps the markers on its skins and cannons buttons in step
 * with the account, the coins and the configuration. The refresh methods act on the layout that
 * menuType names, so Show sets it before calling them. A press plays its clip first and opens the
 * screen from the clip's completion. Marker clips share the player with the press clip and give
 * way to it. A show counter lets the end of a closing clip notice that the menu has been shown
 * again.
 */
#include "screens/UIMenu.h"

#include <cstdint>
#include <vector>

#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "framework/AnimationCustom.h"
#include "screens/UIManager.h"
#include "screens/UISafeArea.h"

namespace {
constexpr const char* kPressClip = "Main_ButtonPress";
constexpr const char* kNewClip = "UI_MenuNew";

bool ClipPlays(const AnimationCustom* anim, const char* clip) {
    // A missing player or animation counts as not playing, so callers need no null check of their
    // own.
    return anim && anim->_animation && anim->_animation->IsPlaying(clip);
}
}  // namespace

UIMenu::MenuButton UIMenu::FindButton(const std::string& path, bool withNew1) {
    MenuButton found;
    found.button = FindPart(path);
    found.anim = FindPart<AnimationCustom>(path);
    found.goNew = FindPart(path + "/New");
    if (withNew1) found.goNew1 = FindPart(path + "/New1");
    return found;
}

void UIMenu::Kel_OnAwake() {
    animMenu = GetComponent<AnimationCustom>();
    goLobby = FindPart("Lobby");
    goLevelClear = FindPart("LevelClear");
    btnOption = FindButton("Lobby/Button_Option", false);
    btnSkin = FindButton("Lobby/Button_Skin", false);
    btnCannon = FindButton("Lobby/Button_Cannon", true);
    btnLevelClearSkin = FindButton("LevelClear/Button_Skin", false);
    btnLevelClearCannon = FindButton("LevelClear/Button_Cannon", true);
    BindButton("Lobby/Button_Option", [this] { OnButton_Option(); });
    BindButton("Lobby/Button_Skin", [this] { OnButton_Skin(); });
    BindButton("Lobby/Button_Cannon", [this] { OnButton_Cannon(); });
    // Both layouts use the same handlers; the handler finds the pressed button through menuType,
    // as only that layout is switched on.
    BindButton("LevelClear/Button_Skin", [this] { OnButton_Skin(); });
    BindButton("LevelClear/Button_Cannon", [this] { OnButton_Cannon(); });
}

void UIMenu::Kel_OnStart() {
    UISafeArea::FitOnce(gameObject(), _safeAreaFitted);
}

void UIMenu::Show(const UICustomData& customData) {
    UISafeArea::FitOnce(gameObject(), _safeAreaFitted);
    // Outdates the completion of a closing clip still running from an earlier Hide, which would
    // otherwise switch the reopened menu off.
    ++_showCount;
    isButtonClicked = false;
    const MenuType* type = customData.As<MenuType>();
    menuType = type ? *type : MenuType::Lobby;
    RefreshMenu();
    RefreshSkinNewIcon();
    // Must come before RefreshCannonNewIcon. With no unseen cannon it stops the wiggle, which the
    // next call starts again if a cannon can be bought; in the reverse order that wiggle would be
    // lost.
    RefreshUpdateCannons();
    RefreshCannonNewIcon();
}

void UIMenu::RefreshMenu() {
    const bool levelClear = menuType == MenuType::LevelClear;
    SetActive(goLobby, !levelClear);
    SetActive(goLevelClear, levelClear);
    PlayAnimation(animMenu, levelClear ? "UI_MenuLevelClear_Open" : "UI_MenuClear_Open", {});
}

UIMenu::MenuButton& UIMenu::CurrentSkinButton() {
    return menuType == MenuType::LevelClear ? btnLevelClearSkin : btnSkin;
}

UIMenu::MenuButton& UIMenu::CurrentCannonButton() {
    return menuType == MenuType::LevelClear ? btnLevelClearCannon : btnCannon;
}

void UIMenu::RefreshSkinNewIcon() {
    MenuButton& button = CurrentSkinButton();
    const bool levelClear = menuType == MenuType::LevelClear;
    const PlayerInfo& profile = GameInfo::account.playerInfo;
    const std::size_t selected = profile.selectedSkins.size();
    // Only the list sizes are compared. With 12 backgrounds in the table and 8 owned, 7 selected
    // turns the marker on, 8 turns it off, and 12 owned and selected takes this branch.
    if (selected == TableManager::GetAllTblBackGround().size()) {
        SetActive(button.goNew, false);
        StopNewMark(button);
        // Nothing is left to earn: the level-clear layout drops its shortcut.
        if (levelClear) SetActive(button.button, false);
        return;
    }
    // An earlier refresh may have switched the button off, so it is switched on again here.
    if (levelClear) SetActive(button.button, true);
    if (selected == profile.skins.size()) {
        SetActive(button.goNew, false);
        StopNewMark(button);
        return;
    }
    SetActive(button.goNew, true);
    PlayNewMark(button);
}

void UIMenu::RefreshCannonNewIcon() {
    MenuButton& button = CurrentCannonButton();
    const int owned = GameInfo::account.GetMyNoCashCannonCount();
    const bool noneLeft = owned == GameInfo::configInfo.GetViewCannonForNoneCashCannon();
    // The number of owned coin cannons is also the key of the next price: with 3 owned, the price
    // for 3 is looked up. Having exactly that many coins is enough. The noneLeft test comes first,
    // so no price is asked for when nothing is left to buy.
    if (noneLeft || GameInfo::GetGold() < TableManager::GetTblBuyGold(owned)) {
        SetActive(button.goNew, false);
        StopNewMark(button);
        return;
    }
    SetActive(button.goNew, true);
    PlayNewMark(button);
}

void UIMenu::RefreshUpdateCannons() {
    MenuButton& button = CurrentCannonButton();
    const std::vector<int>& newCannons = GameInfo::configInfo.update.newCannons;
    bool unseen = false;
    // A list of one entry marks nothing, and index 0 is skipped. The list {0, 4} turns the marker
    // on while the stored value for 4 is 0; {4} alone does not.
    if (newCannons.size() > 1)
        for (int index : newCannons)
            if (index != 0 && LocalDataStorage::GetUpdateSelectedCannons(index) == 0) unseen = true;
    if (unseen) {
        SetActive(button.goNew1, true);
        SetActive(button.goNew, false);
        return;
    }
    SetActive(button.goNew1, false);
    StopNewMark(button);
}

void UIMenu::OnButton_Option() {
    OnButton(btnOption, UIManager::Instance()->Option);
}

void UIMenu::OnButton_Skin() {
    OnButton(CurrentSkinButton(), UIManager::Instance()->Skin);
}

void UIMenu::OnButton_Cannon() {
    OnButton(CurrentCannonButton(), UIManager::Instance()->Cannon);
}

void UIMenu::OnButton(MenuButton& button, UIEntity& screen) {
    if (isButtonClicked) return;
    isButtonClicked = true;
    // The screen is captured by reference, which works because the callers pass descriptors that
    // are members of UIManager and not locals. The flag is cleared after the screen is shown, so
    // no second press slips in between.
    PlayAnimation(button.anim, kPressClip, [this, &screen] {
        RefreshSkinNewIcon();
        RefreshCannonNewIcon();
        screen.Show();
        isButtonClicked = false;
    });
}

void UIMenu::PlayNewMark(MenuButton& button) {
    // A press in progress keeps its clip (its end refreshes the markers again); a wiggle that
    // runs already goes on without a restart.
    if (ClipPlays(button.anim, kPressClip) || ClipPlays(button.anim, kNewClip)) return;
    PlayAnimation(button.anim, kNewClip, {});
}

void UIMenu::StopNewMark(MenuButton& button) {
    // A press keeps its clip and its pose; resetting the button now would make it jump mid-press.
    if (ClipPlays(button.anim, kPressClip)) return;
    // Only the wiggle: stopping the player would also drop a completion waiting on it.
    if (ClipPlays(button.anim, kNewClip)) button.anim->Stop(kNewClip);
    // A wiggle stopped halfway can leave the button scaled or tilted, so the pose is reset by
    // hand.
    if (button.button) {
        button.button->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
        button.button->transform().SetLocalRotation(0.0f);
    }
}

void UIMenu::Hide() {
    if (!gameObject()->activeSelf()) return;
    const int shown = _showCount;
    const char* clip =
        menuType == MenuType::LevelClear ? "UI_MenuLevelClear_Close" : "UI_MenuClear_Close";
    PlayAnimation(animMenu, clip, [this, shown] {
        // If Hide ran at count 3 and Show has since raised it to 4, the menu is open again and
        // stays on.
        if (shown == _showCount) gameObject()->SetActive(false);
    });
}
