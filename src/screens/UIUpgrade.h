#pragma once
// The upgrade screen: coins buy the next level of one of four upgrades (fire rate, power, coin
// value, offline earnings), one tab each. The information box shows the selected upgrade's
// value; one action button shows at a time: buy (with the price), disabled (too dear, or
// "MAX" at the cap) or free. The free button appears once in a window of levels on a random
// affordable upgrade and gives it one level for a rewarded video.
//
// Parts: the tabs "Button_Speed", "Button_Power", "Button_Coin", "Button_Clock" and their
// selected looks "…Press" (each with an "Icon" and a UIUpgradeTapAnimation), the texts
// "InfoBox/Text_InfoBox", "InfoBox/Text_InfoBoxText1" and "InfoBox/Text_Level" (the selected
// upgrade's level), "Button_Upgrade" (with "Coin" and
// "Text"; clip "UI_Upgrade_Button_Press"), "Button_UpgradeDisable" (with "Coin" and "Text"),
// "Button_UpgradeADS" (clip "UI_Upgrade_Button_Press"), "Button_Play", and the tutorial's
// dimmed background "TutorialBG" and hand "Tutorial"; the root plays "UI_Upgrade_Open",
// "UI_Upgrade_OpenIOS" (notched screens) and "UI_Upgrade_Close".
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "flow/presentation/IFont.h"
#include "framework/MnEnum.h"
#include "framework/ScenePlayState.h"
#include "screens/UIBase.h"

// The four upgrades; the tab number is this value.
MN_ENUM(TapGroup, Speed = 0, Power = 1, Coin = 2, Clock = 3);

class UIUpgrade : public UIBase, public IFont {
public:
    // The scene flow's SetState; when empty the play button asks ScenePlayStateManager, when
    // one exists, for play (RequestPlay).
    struct Hooks {
        std::function<void(ScenePlayState state)> SetScenePlayState;
    };
    static void SetHooks(Hooks hooks);
    static const Hooks& GetHooks();

    static constexpr int kTapCount = 4;
    // Prices above this are never offered for free.
    static constexpr std::int64_t kMaxFreeUpgradePrice = 999999;
    // The achievement groups of the four upgrades, in tab order.
    static constexpr std::array<int, kTapCount> kAchievementGroups = {8, 9, 10, 11};

    // --- Upgrade economy, for the account in force ---
    static int GetLevel(int tab);
    // The highest level: fire rate 200, power and offline earnings from the configuration,
    // coin value 291.
    static int GetMaxLevel(int tab);
    static bool IsMaxLevel(int tab) { return GetLevel(tab) >= GetMaxLevel(tab); }
    // The price of the tab's next level (the formulas of Defines).
    static std::int64_t GetPrice(int tab);
    // The upgrade's name in analytics: "fire_speed", "fire_power", "coins", "offline_earnings".
    static const char* GetUpgradeName(int tab);
    // The same for the item events, where the offline upgrade is "offline".
    static const char* GetItemName(int tab);

    std::array<engine::GameObject*, kTapCount> _btnArray{};
    std::array<engine::GameObject*, kTapCount> _btnPressArray{};
    AnimationCustom* _animUpgrade = nullptr;
    engine::Text* _txtUpgrade = nullptr;
    engine::Text* _txtInfoBox = nullptr;
    engine::Text* _txtInfoBoxText1 = nullptr;
    engine::Text* _txtNoneUpgradeText = nullptr;
    AnimationCustom* _animUpgradeButton = nullptr;
    engine::GameObject* _btnUpgrade = nullptr;
    engine::GameObject* _btnDisUpgrade = nullptr;
    engine::GameObject* _btnUpgradeAds = nullptr;
    // The upgrade action of the selected tab.
    std::function<void()> OnTapFunction;
    int currentTapNumber = 0;
    // The tab offered for free in the current window; −1 when none.
    int currentAdsBtn = -1;
    // The level at which the free upgrade is offered in the current window; 0 once used.
    int m_watchingRandomValue = 0;
    // End of the current window of levels (exclusive); 0 before the first window.
    int m_watchingMaxRandomValue = 0;
    bool isViewFreeIcon = false;  // not read
    // The free upgrade's video has paid out; the upgrade then costs nothing.
    bool mbisRewarded = false;
    engine::GameObject* tutorialsBG = nullptr;
    engine::GameObject* tutorialsObject = nullptr;
    engine::GameObject* coinIcon = nullptr;
    bool isTutorials = false;  // not read
    // The free button was offered (not read further).
    bool isAdsButtonCheck = false;

    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    // Every form: opens the screen (data and completions are not used). Shows the tutorial
    // when it is due, renews the free-upgrade window and selects the free tab when it is on
    // offer now, else the tab saved under "tapkey".
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // When on: the closing clip, then the tutorial and the screen off.
    void Hide() override;

    bool IsTutorialShowing() const;

    // --- IFont: the information box and the button texts follow a language change at once.
    void RegisterComponent() override;
    void ChangeFont() override;

    // Selects a tab: its look, the information box, the action button and its price, and
    // stores it under "tapkey". While the fire-rate level is 1 only the fire-rate tab exists,
    // so any tab selects that one.
    void OnButton_Tap(int buttonNumber);
    // Selects the saved tab again (after the cannon or the balance changed) when the screen is
    // on; nothing otherwise, as opening selects it anyway.
    void ReselectSavedTab();
    // The buy button: the selected upgrade's action with its sound and press clip (both left
    // out when a free upgrade's video pays it). Hides the tutorial.
    void OnBttton_Upgrade();
    // The free button: sound and press clip, then the rewarded video.
    void OnButton_AdsUpgrade();
    // The play button: the level starts; over a cleared level's results the way through them
    // (ScenePlayStateManager::RequestPlay).
    void OnButton_MoveNextState();

    // Rewarded-video listener. The reward is granted on the close after the rewarded event.
    void OnAdMobUnitLoaded() {}
    void OnAdmobUnitRewarded();
    void OnAdmobUnitClosed();
    // Sent just before the free upgrade's video shows.
    void SendLogEvent();

    // The free offer may be shown now: a video is loaded, the level is past the configured
    // minimum and is the window's offer level, and the offer was not used up ("upads").
    bool CanTapChanged() const;
    // CanTapChanged, on the offered tab.
    bool CanUpgradeAds();
    // Renews the window of levels when the level has left it: the window ends at the next
    // multiple of the configured interval above the level, the offer level is drawn in it,
    // and an upgrade whose price is at most kMaxFreeUpgradePrice becomes the offered tab.
    void WatchingAdsForRandomValue();

    // The action button for the tab (only one of buy, disabled and free shows); whether the
    // upgrade can be had now.
    bool CanBpsUpgrade() { return CanUpgrade(0); }
    bool CanPowerUpgrade() { return CanUpgrade(1); }
    bool CanCoinUpgrade() { return CanUpgrade(2); }
    bool CanTimeUpgrade() { return CanUpgrade(3); }
    bool CanUpgrade(int tab);

    // The upgrade actions: buy one level, or take the free one while mbisRewarded; saves the
    // profile in any case.
    void OnSpeedUpgrade() { OnUpgrade(0); }
    void OnPowerUpgrade() { OnUpgrade(1); }
    void OnCoinUpgrade() { OnUpgrade(2); }
    void OnTimeUpgrade() { OnUpgrade(3); }
    void OnUpgrade(int tab);

    // The value line of the information box for the selected cannon.
    std::string GetUpgrade(int tab) const;
    // Restarts the eight tab pulses (each plays while its upgrade is affordable).
    void RefreshTapAnimations();

private:
    void Open();
    void ShowTutorial(bool show);
    // Tabs 1–3 exist once the fire rate has been upgraded.
    void ApplyTabVisibility();
    // The disabled button reads "MAX" at the cap; else both buttons read the price.
    void SetUpgradeText(int tab);
    void SetValueLine(int tab);
    // The tab's name, value line and button texts in the current language.
    void WriteTabTexts(int tab);
    void ShowOnly(engine::GameObject* button);
    // Keeps the sheet above the full-screen touch areas shown with it (the lobby's start area,
    // the level-clear screen), which would otherwise take the touches meant for its buttons.
    void KeepAboveTouchAreas();
    void PlayUpgradeParticle();
    void RefreshOtherScreens();

    // A video was asked for and has not closed yet.
    bool _isWatchingVideo = false;
    int _showCount = 0;
    int _upgradeCount = 0;  // upgrades bought since the screen was made
    AnimationCustom* _animUpgradeAdsButton = nullptr;
    engine::GameObject* _disabledCoinIcon = nullptr;
    engine::Text* _txtLevel = nullptr;
};
