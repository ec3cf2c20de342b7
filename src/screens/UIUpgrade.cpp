/*
 * Sells upgrade levels for coins or for a rewarded video and keeps the sheet's tabs, texts and
 * action button in step with the account. Opening it renews the free-offer window, then selects a
 * tab through OnButton_Tap, which fills the sheet and stores that tab's purchase in OnTapFunction.
 * A press on the buy button runs that stored action, and so does a video that paid out, with
 * mbisRewarded telling the two apart. OnUpgrade then takes the price unless the upgrade is free,
 * raises the level, refreshes the sheet and the other screens, reports to analytics and saves.
 * CanUpgrade decides both whether a purchase may happen and which action button shows, so the tab
 * must be set before it is called.
 */
#include "screens/UIUpgrade.h"

#include <optional>
#include <vector>

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/IAchievementSink.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "data/TextNumbers.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/FontManager.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/MnIPools.h"
#include "framework/ObjectPoolManager.h"
#include "framework/SafetyAreaController.h"
#include "screens/EventPopupType.h"
#include "screens/UICoinLife.h"
#include "screens/UIHooks.h"
#include "screens/UIManager.h"
#include "screens/UIMenu.h"
#include "screens/UIUpgradeTapAnimation.h"

namespace {

using Analytics = Kel_FirebaseAnalyticsManager;

// The tables here are indexed by tab number, so their order must match TapGroup. "Press" is added
// to a part name to find its selected look, as in "Button_SpeedPress".
constexpr const char* kTabParts[UIUpgrade::kTapCount] = {"Button_Speed", "Button_Power",
                                                         "Button_Coin", "Button_Clock"};
constexpr int kTitleTexts[UIUpgrade::kTapCount] = {
    TextNo::FireRateTab, TextNo::PowerTab, TextNo::CoinValueTab, TextNo::OfflineEarningsTab};
constexpr const char* kUpgradeNames[UIUpgrade::kTapCount] = {"fire_speed", "fire_power", "coins",
                                                             "offline_earnings"};
constexpr const char* kItemNames[UIUpgrade::kTapCount] = {"fire_speed", "fire_power", "coins",
                                                          "offline"};
constexpr Analytics::AdsStartLogType kAdsLogTypes[UIUpgrade::kTapCount] = {
    Analytics::AdsStartLogType::fire_speed, Analytics::AdsStartLogType::fire_power,
    Analytics::AdsStartLogType::coins, Analytics::AdsStartLogType::offline_earnings};

constexpr const char* kButtonPressClip = "UI_Upgrade_Button_Press";
constexpr const char* kEffectName = "FX_UI_Upgrade";
// Rich-text tags for the value line. GetUpgrade closes each colour with kColorEnd before it opens
// the next, so that the bonus does not nest inside the base colour.
constexpr const char* kBaseColor = "<color=#363D5A>";
constexpr const char* kBonusColor = "<color=#35acff>";
constexpr const char* kColorEnd = "</color>";
// The tutorial hand is offered up to this level.
constexpr int kTutorialMaxLevel = 3;

// A function-local static is built on first use, so hooks can be installed from other start-up
// code whatever the order of static initialisation.
UIUpgrade::Hooks& InstalledHooks() {
    static UIUpgrade::Hooks hooks;
    return hooks;
}

// Guards the table lookups: -1 and 4 both become 0, the fire-rate tab, which exists at any level.
int ValidTab(int tab) {
    return tab >= 0 && tab < UIUpgrade::kTapCount ? tab : 0;
}

void ResetScale(engine::GameObject* object) {
    if (object) object->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
}

// Only the fire-rate tab exists until the fire rate has been upgraded once.
bool OnlyFireRateTab() {
    return GameInfo::account.bps() <= 1;
}

std::string UpgradeSound() {
    return std::string(Defines::LoadSoundForUpgrade) + "1";
}

}  // namespace

// Replaces the whole set, so installing a default Hooks brings back the ScenePlayStateManager
// route of the play button.
void UIUpgrade::SetHooks(Hooks hooks) {
    InstalledHooks() = std::move(hooks);
}

const UIUpgrade::Hooks& UIUpgrade::GetHooks() {
    return InstalledHooks();
}

// --- Upgrade economy ---

int UIUpgrade::GetLevel(int tab) {
    // A number outside 0 to 3 falls to the offline upgrade here and in the cap and price lookups,
    // whereas ValidTab turns it into 0. Pass a tab that has already been through ValidTab.
    const Account& account = GameInfo::account;
    switch (tab) {
        case 0:
            return account.bps();
        case 1:
            return account.power();
        case 2:
            return account.goldUpgrade();
        default:
            return account.offlineEarnings();
    }
}

// Two caps are constants and two come from the configuration. IsMaxLevel compares with >=, so a
// level above a lowered configured cap still counts as the maximum.
int UIUpgrade::GetMaxLevel(int tab) {
    switch (tab) {
        case 0:
            return Defines::MAX_BPS;
        case 1:
            return GameInfo::configInfo.update.maxPower;
        case 2:
            return Defines::MAX_GOLDUPGRADE;
        default:
            return GameInfo::configInfo.update.maxOfflineCoin;
    }
}

std::int64_t UIUpgrade::GetPrice(int tab) {
    switch (tab) {
        case 0:
            return Defines::GetBpsUpgradeGold();
        case 1:
            return Defines::GetPowerUpgrade();
        case 2:
            return Defines::GetCoinUpgradeGold();
        default:
            return Defines::GetOfflineCoinUpgrade();
    }
}

const char* UIUpgrade::GetUpgradeName(int tab) {
    return kUpgradeNames[ValidTab(tab)];
}

const char* UIUpgrade::GetItemName(int tab) {
    return kItemNames[ValidTab(tab)];
}

// --- Screen ---

void UIUpgrade::Kel_OnAwake() {
    // Both looks of a tab share one handler, so pressing the selected tab selects it again. The
    // index is captured by value because the loop variable is gone when a press arrives.
    for (int i = 0; i < kTapCount; ++i) {
        const std::string normal = kTabParts[i];
        const std::string pressed = normal + "Press";
        _btnArray[i] = FindPart(normal);
        _btnPressArray[i] = FindPart(pressed);
        BindButton(normal, [this, i] { OnButton_Tap(i); });
        BindButton(pressed, [this, i] { OnButton_Tap(i); });
    }
    _animUpgrade = GetComponent<AnimationCustom>();
    _txtUpgrade = FindPart<engine::Text>("Button_Upgrade/Text");
    _txtInfoBox = FindPart<engine::Text>("InfoBox/Text_InfoBox");
    _txtInfoBoxText1 = FindPart<engine::Text>("InfoBox/Text_InfoBoxText1");
    _txtNoneUpgradeText = FindPart<engine::Text>("Button_UpgradeDisable/Text");
    _txtLevel = FindPart<engine::Text>("InfoBox/Text_Level");
    _animUpgradeButton = FindPart<AnimationCustom>("Button_Upgrade");
    _animUpgradeAdsButton = FindPart<AnimationCustom>("Button_UpgradeADS");
    _btnUpgrade = FindPart("Button_Upgrade");
    _btnDisUpgrade = FindPart("Button_UpgradeDisable");
    _btnUpgradeAds = FindPart("Button_UpgradeADS");
    coinIcon = FindPart("Button_Upgrade/Coin");
    _disabledCoinIcon = FindPart("Button_UpgradeDisable/Coin");
    tutorialsBG = FindPart("TutorialBG");
    tutorialsObject = FindPart("Tutorial");
    BindButton("Button_Upgrade", [this] { OnBttton_Upgrade(); });
    BindButton("Button_UpgradeADS", [this] { OnButton_AdsUpgrade(); });
    BindButton("Button_Play", [this] { OnButton_MoveNextState(); });
    // Paired with RemoveFontComponent in Kel_OnDestroy, without which the font manager would keep
    // a pointer to a destroyed screen.
    RegisterComponent();
}

void UIUpgrade::Kel_OnDestroy() {
    if (FontManager* fonts = FontManager::ExistingInstance()) fonts->RemoveFontComponent(this);
}

bool UIUpgrade::IsTutorialShowing() const {
    return tutorialsObject && tutorialsObject->activeSelf();
}

void UIUpgrade::Show(const UICustomData&) {
    Open();
}

void UIUpgrade::Show(UIAction) {
    Open();
}

void UIUpgrade::Show(const UICustomData&, UIAction) {
    Open();
}

void UIUpgrade::Open() {
    // Makes the callback of a closing clip that is still running out of date; see Hide.
    ++_showCount;
    KeepAboveTouchAreas();
    Account& account = GameInfo::account;
    SetActive(_btnUpgradeAds, false);
    // Three conditions bring up the hand: a level up to 3, no fire-rate upgrade recorded yet
    // (OnUpgrade stores 1 for it), and some gold in the account.
    if (account.level() <= kTutorialMaxLevel && LocalDataStorage::Tutorials() != 1 &&
        account.gold() != 0)
        ShowTutorial(true);
    ResetScale(coinIcon);
    const bool notched = KelSafety::SafetyAreaController::Instance()->IsDeviceHaveNotchArea();
    PlayAnimation(_animUpgrade, notched ? "UI_Upgrade_OpenIOS" : "UI_Upgrade_Open", {});
    // Must be cleared before the tab is selected: while it is set, CanUpgrade returns at once and
    // would leave the action buttons as they were.
    mbisRewarded = false;
    // A video that never showed (refused by the ad layer) must not keep the free button dead.
    _isWatchingVideo = false;
    SetActive(_btnDisUpgrade, false);
    RefreshTapAnimations();
    // Comes before the test below, which reads the offer level and tab that this call may have
    // just drawn.
    WatchingAdsForRandomValue();
    // CanTapChanged does not look at the offered tab, so -1 is ruled out here. Selecting the free
    // tab also stores it as the saved tab.
    if (CanTapChanged() && currentAdsBtn != -1) {
        Analytics::Instance()->LogEventUpgradeTabAds(account.uid, currentAdsBtn);
        OnButton_Tap(currentAdsBtn);
    } else {
        OnButton_Tap(LocalDataStorage::UpgradeTapKey());
    }
}

void UIUpgrade::Hide() {
    if (!gameObject()->activeSelf()) return;
    // The count at the time of closing is kept for the callback. If it was 1 and the screen opens
    // again during the clip, the member is 2 and the callback leaves the screen on.
    const int shown = _showCount;
    PlayAnimation(_animUpgrade, "UI_Upgrade_Close", [this, shown] {
        // Opened again while closing: that opening stands.
        if (shown != _showCount) return;
        ShowTutorial(false);
        gameObject()->SetActive(false);
    });
}

void UIUpgrade::KeepAboveTouchAreas() {
    UIManager* ui = UIManager::Instance();
    engine::Transform& self = transform();
    // Sibling indexes can be compared only under the same parent, so an area elsewhere is skipped.
    // The sheet's index is read afresh for the second area, as the first may have moved it.
    for (UIEntity* area : {&ui->Swipe, &ui->LevelClear}) {
        engine::GameObject* object = area->gameObject();
        if (!object || object->transform().parent() != self.parent()) continue;
        const int index = object->transform().GetSiblingIndex();
        // Only ever upwards, past the area: the popups above both stay above.
        if (index > self.GetSiblingIndex()) self.SetSiblingIndex(index);
    }
}

void UIUpgrade::ShowTutorial(bool show) {
    SetActive(tutorialsBG, show);
    SetActive(tutorialsObject, show);
}

// --- Free-upgrade window ---

void UIUpgrade::WatchingAdsForRandomValue() {
    const int level = GameInfo::account.level();
    // The window holds while the level is below its end. With an end of 10, levels up to 9 keep
    // the drawn offer and level 10 draws a new one.
    if (m_watchingMaxRandomValue >= level) return;
    // With an interval of 5, level 7 gives an end of 7 + 5 - 2 = 10, and level 10 gives 15. The
    // test for 0 also keeps the remainder from dividing by zero.
    const int interval = GameInfo::configInfo.advertisement.selectedConfig.condition
                             .rewardedVideoForFreeUpgrading.levelInterval;
    // The next multiple of the interval above the level; an interval of 0 gives no window.
    const int end = interval == 0 ? 0 : level + interval - level % interval;
    const int offerLevel = Kel_Utils::RandomRange(level, end);
    // The first window after a start keeps "upads" as the start set it: no offer in it.
    if (m_watchingMaxRandomValue != 0) LocalDataStorage::set_UpgradeAdsCurrentLevel(0);
    // Stored after the test above, which recognises the first window by an end that is still 0.
    m_watchingRandomValue = offerLevel;
    m_watchingMaxRandomValue = end;

    std::vector<int> candidates;
    for (int tab = 0; tab < kTapCount; ++tab) {
        // A tab the screen does not show yet cannot be offered.
        if (tab != 0 && OnlyFireRateTab()) continue;
        // The limit itself qualifies: a price of 999999 can be offered, 1000000 cannot.
        if (GetPrice(tab) <= kMaxFreeUpgradePrice) candidates.push_back(tab);
    }
    if (candidates.empty()) return;
    // Taking the front of a shuffled list picks one of the candidates at random.
    Kel_Utils::Shuffle(candidates);
    currentAdsBtn = candidates.front();
}

bool UIUpgrade::CanTapChanged() const {
    const int level = GameInfo::account.level();
    const int minimumLevel = GameInfo::configInfo.advertisement.selectedConfig.condition
                                 .rewardedVideoForFreeUpgrading.minimumLevel;
    // The minimum is exclusive: with a minimum of 5 the offer can first show at level 6. The offer
    // level must match exactly, so a player who passes it without using the offer waits for the
    // next window.
    return UIHooks::IsRewardedVideoLoaded() && level > minimumLevel &&
           level == m_watchingRandomValue && LocalDataStorage::UpgradeAdsCurrentLevel() != 1;
}

bool UIUpgrade::CanUpgradeAds() {
    // Compares with the selected tab, so currentTapNumber has to be set before CanUpgrade gets
    // here.
    if (!CanTapChanged() || currentTapNumber != currentAdsBtn) return false;
    isAdsButtonCheck = true;
    return true;
}

// --- Tabs ---

void UIUpgrade::OnButton_Tap(int buttonNumber) {
    // While the fire-rate level is 1, a request for tab 2 selects tab 0, and 0 is then also what
    // gets saved.
    const int tab = OnlyFireRateTab() ? 0 : ValidTab(buttonNumber);
    RefreshTapAnimations();
    // Set before the calls below, because CanUpgrade reads it to decide whether the free button
    // belongs to this tab.
    currentTapNumber = tab;
    for (int i = 0; i < kTapCount; ++i) {
        SetActive(_btnArray[i], true);
        SetActive(_btnPressArray[i], false);
    }
    LocalDataStorage::set_UpgradeTapKey(tab);
    // Follows the loop, which switched on the normal look of all four tabs; this hides tabs 1 to 3
    // again when they are not available yet.
    ApplyTabVisibility();
    SetActive(_btnPressArray[tab], true);
    WriteTabTexts(tab);
    // Called for its effect on the action buttons; the answer is not needed here, as OnUpgrade
    // asks again at the moment of purchase.
    CanUpgrade(tab);
    // The tab is captured by value, so the stored action keeps buying this upgrade until another
    // selection replaces it.
    OnTapFunction = [this, tab] { OnUpgrade(tab); };
}

void UIUpgrade::WriteTabTexts(int tab) {
    if (_txtInfoBox) {
        const std::string* title = TableManager::GetString(kTitleTexts[tab], _txtInfoBox);
        _txtInfoBox->text = title ? *title : std::string();
    }
    SetValueLine(tab);
    SetUpgradeText(tab);
}

void UIUpgrade::RegisterComponent() {
    // Made at start-up before any screen; a sheet made without one keeps its language.
    if (FontManager* fonts = FontManager::ExistingInstance()) fonts->AddFontComponent(this);
}

void UIUpgrade::ChangeFont() {
    // A hidden sheet writes its texts when it opens again.
    if (gameObject()->activeInHierarchy()) WriteTabTexts(currentTapNumber);
}

void UIUpgrade::ReselectSavedTab() {
    if (gameObject()->activeSelf()) OnButton_Tap(LocalDataStorage::UpgradeTapKey());
}

void UIUpgrade::ApplyTabVisibility() {
    const bool onlyFireRate = OnlyFireRateTab();
    for (int i = 1; i < kTapCount; ++i) {
        // The selected look is touched only to hide it. When all tabs are available it is left
        // alone, so this can run after a purchase without losing the selection.
        SetActive(_btnArray[i], !onlyFireRate);
        if (onlyFireRate) SetActive(_btnPressArray[i], false);
    }
    SetActive(_btnArray[0], true);
}

std::string UIUpgrade::GetUpgrade(int tab) const {
    const Account& account = GameInfo::account;
    // Without a table row for the cannon its bonuses count as 0, and the line shows the account's
    // own value.
    const TblCharacter* cannon = TableManager::GetTblCharacter(GameInfo::GetCharacterIndex());
    const int cannonBps = cannon ? cannon->bps : 0;
    const int cannonPower = cannon ? cannon->power : 0;
    const int cannonCoin = cannon ? cannon->coin : 0;
    std::string line = kBaseColor;
    switch (ValidTab(tab)) {
        // At level 5 with a cannon bonus of 2 the visible text is 5, the unit, then " + 2" in the
        // bonus colour.
        case 0: {
            const std::string* unit = TableManager::GetString(TextNo::ShotsPerSecond);
            line += std::to_string(account.bps()) + (unit ? *unit : std::string()) + kColorEnd;
            if (cannonBps != 0)
                line += std::string(kBonusColor) + " + " + std::to_string(cannonBps) + kColorEnd;
            break;
        }
        // The cannon's power is stored in tenths of the percentage shown: 3 reads "+ 30%".
        case 1:
            line += std::to_string(account.GetPowerPercent()) + "%" + kColorEnd;
            if (cannonPower != 0)
                line += std::string(" ") + kBonusColor + "+ " + std::to_string(cannonPower * 10) +
                        "%" + kColorEnd;
            break;
        // The cash cannon's reward and the selected cannon's bonus are shown as one sum: a reward
        // of 50 and a coin value of 2 read "+ 70%". Owning the cash cannon is enough to show the
        // part, even when the selected cannon adds nothing.
        case 2:
            line += std::to_string(account.GetGoldUpgradePercent()) + "%" + kColorEnd;
            if (cannonCoin != 0 || account.IsHaveCoinCashCannon())
                line += std::string(" ") + kBonusColor + "+ " +
                        std::to_string(account.GetCashCannonCoinReward() + cannonCoin * 10) + "%" +
                        kColorEnd;
            break;
        default:
            line += std::to_string(account.GetTimePercent()) + "%" + kColorEnd;
            if (account.IsHaveOfflineCoinCashCannon())
                line += std::string(" ") + kBonusColor + "+ " +
                        std::to_string(account.GetCashCannonOfflineReward()) + "%" + kColorEnd;
            break;
    }
    return line;
}

void UIUpgrade::SetValueLine(int tab) {
    if (_txtLevel) {
        const std::string* label = TableManager::GetString(TextNo::LevelLabel, _txtLevel);
        // The space belongs to the label, so a missing label leaves the bare number.
        _txtLevel->text = (label ? *label + " " : std::string()) + std::to_string(GetLevel(tab));
    }
    if (!_txtInfoBoxText1) return;
    // The current language's spacing and font, as its texts get them.
    TableManager::GetString(TextNo::ShotsPerSecond, _txtInfoBoxText1);
    _txtInfoBoxText1->text = GetUpgrade(tab);
}

void UIUpgrade::SetUpgradeText(int tab) {
    // At the cap the buy button's text is left as it was, because CanUpgrade shows the disabled
    // button instead.
    if (IsMaxLevel(tab)) {
        if (_txtNoneUpgradeText) {
            const std::string* max = TableManager::GetString(TextNo::Max, _txtNoneUpgradeText);
            _txtNoneUpgradeText->text = max ? *max : std::string();
        }
        // "MAX" is not a price.
        SetActive(_disabledCoinIcon, false);
        return;
    }
    const std::string price = Kel_Utils::ExchangeNumberForCoins(static_cast<double>(GetPrice(tab)));
    if (_txtUpgrade) _txtUpgrade->text = price;
    if (_txtNoneUpgradeText) _txtNoneUpgradeText->text = price;
    // Needed on every priced tab, since a tab at its cap may have hidden this icon before.
    SetActive(_disabledCoinIcon, true);
}

void UIUpgrade::ShowOnly(engine::GameObject* button) {
    for (engine::GameObject* each : {_btnUpgrade, _btnDisUpgrade, _btnUpgradeAds})
        SetActive(each, each == button);
}

bool UIUpgrade::CanUpgrade(int tab) {
    // A video that paid out is honoured before the price is looked at, and the buttons stay
    // untouched; OnAdmobUnitClosed sets them when the free upgrade is done.
    if (mbisRewarded) return true;
    const bool atMax = IsMaxLevel(tab);
    // The free button comes before buy and disabled, but a tab at its cap does not get it.
    if (CanUpgradeAds() && !atMax) {
        ShowOnly(_btnUpgradeAds);
        return true;
    }
    SetActive(_btnUpgradeAds, false);
    SetActive(_btnUpgrade, true);
    if (atMax) {
        ShowOnly(_btnDisUpgrade);
        return false;
    }
    // Gold equal to the price is enough: 500 coins buy an upgrade that costs 500.
    if (GameInfo::GetGold() >= GetPrice(tab)) {
        SetActive(_btnDisUpgrade, false);
        return true;
    }
    ShowOnly(_btnDisUpgrade);
    return false;
}

void UIUpgrade::RefreshTapAnimations() {
    for (int i = 0; i < kTapCount; ++i)
        for (engine::GameObject* button : {_btnArray[i], _btnPressArray[i]})
            if (auto* tap = button ? button->GetComponent<UIUpgradeTapAnimation>() : nullptr)
                tap->PlayAnimation();
}

// --- Buying ---

void UIUpgrade::OnBttton_Upgrade() {
    // A free upgrade is paid by the video that just closed: no press to answer.
    if (!mbisRewarded) {
        PlayOneShot(UpgradeSound());
        PlayAnimation(_animUpgradeButton, kButtonPressClip, {});
    }
    // Read before ShowTutorial(false), which switches off the very object this looks at.
    const bool tutorial = IsTutorialShowing();
    // OnUpgrade returns nothing, so a change in this count is how a purchase is told from a
    // refused press.
    const int bought = _upgradeCount;
    ShowTutorial(false);
    if (OnTapFunction) {
        // Runs a copy, because selecting a tab during the call would assign OnTapFunction and
        // destroy the function being executed.
        const std::function<void()> action = OnTapFunction;
        action();
    }
    // The tutorial ends with the player's first purchase: the one moment that event means.
    if (tutorial && _upgradeCount != bought)
        Analytics::Instance()->LogEventFirstUpgrade(GameInfo::account.uid);
}

void UIUpgrade::OnUpgrade(int tab) {
    tab = ValidTab(tab);
    Account& account = GameInfo::account;
    // Checked again at the press, as the gold may have changed since the button was drawn.
    if (CanUpgrade(tab)) {
        ++_upgradeCount;
        const bool free = mbisRewarded;
        // Read before the level rises: afterwards GetPrice gives the next level's price, while the
        // gold and the analytics need the one paid.
        const std::int64_t price = GetPrice(tab);
        if (!free) account.DecreaseGold(price);
        switch (tab) {
            case 0:
                account.IncreaseBps();
                break;
            case 1:
                account.IncreasePower();
                break;
            case 2:
                account.IncreaseGoldUpgrade();
                break;
            default:
                account.IncreaseOfflineGold();
                break;
        }
        RefreshOtherScreens();
        // From here on the level is the new one, so the value line, the price and the action
        // button show what the next purchase would bring and cost.
        SetValueLine(tab);
        PlayUpgradeParticle();
        SetUpgradeText(tab);
        // After a free upgrade this returns at once because mbisRewarded is still set; the buttons
        // are then settled in OnAdmobUnitClosed.
        CanUpgrade(tab);
        // Each upgrade opens the next tab; the fire rate's first one opens them all.
        if (tab == 0) {
            // The fire-rate level has just risen, so ApplyTabVisibility asks OnlyFireRateTab again
            // with the new value.
            SetActive(_btnArray[1], true);
            ApplyTabVisibility();
        } else if (tab < kTapCount - 1) {
            SetActive(_btnArray[tab + 1], true);
        }
        RefreshTapAnimations();

        UIManager::Instance()->SearchingForEventPopupOpen(EventPopupType::BgAchievement, true);
        // A group without a key for now unlocks nothing. Tab 2, for example, asks for group 10.
        if (std::optional<std::string> key =
                TableManager::GetAchievementkey(kAchievementGroups[tab]))
            IAchievementSink::Instance().UnlockAchievement(*key);

        Analytics* analytics = Analytics::Instance();
        if (free) {
            // A free upgrade is reported with price 0 and no currency event; its item event is
            // sent by OnAdmobUnitClosed.
            analytics->LogEventUpgrade(account.uid, Analytics::UpgradeType::ad, 0,
                                       GetUpgradeName(tab));
        } else {
            analytics->LogEventUpgrade(account.uid, Analytics::UpgradeType::coin, price,
                                       GetUpgradeName(tab));
            analytics->LogEventCurrencyInOut(account.uid, Analytics::TansType::use,
                                             Analytics::CurrencyInOutlogType::upgrade,
                                             GetItemName(tab), price);
            analytics->LogEventItemInOut(account.uid, Analytics::ItemType::upgrade,
                                         GetItemName(tab), Analytics::TansType::use,
                                         Analytics::FreeType::upgrade, GetLevel(tab), 1, "n");
        }
        // Stops Open from offering the hand again. Buying one of the other upgrades does not set
        // it.
        if (tab == 0) LocalDataStorage::set_Tutorials(1);
    }
    // Outside the test, so a refused press saves the profile as well.
    LocalDataStorage::SavePlayerData(account.uid);
}

void UIUpgrade::RefreshOtherScreens() {
    UIManager* ui = UIManager::Instance();
    // Either screen may lack its component, in which case its refresh is skipped.
    if (auto* coinLife = ui->CoinLife.GetComponent<UICoinLife>()) coinLife->RefreshForCoin();
    if (auto* menu = ui->Menu.GetComponent<UIMenu>()) menu->RefreshCannonNewIcon();
}

void UIUpgrade::PlayUpgradeParticle() {
    if (!_txtInfoBoxText1) return;
    MnIPools* effect = ObjectPoolManager::Instance()->Pop<MnIPools>(kEffectName);
    engine::GameObject* object = effect ? effect->PoolObject() : nullptr;
    if (!object) return;
    auto* rect = _txtInfoBoxText1->gameObject()->GetComponent<engine::RectTransform>();
    engine::Vector3 corners[4];
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (0, 0) and (4, 2) give
    // (2, 1). Without a rectangle the text's own position serves.
    if (rect) rect->GetWorldCorners(corners);
    const engine::Vector3 at =
        rect ? (corners[0] + corners[2]) * 0.5f : _txtInfoBoxText1->transform().position();
    // Where the value line shows on screen, in the play field's world; the effect's own
    // camera draws it over the sheet.
    object->transform().SetPosition(Kel_Utils::GetUIPosition(at));
}

// --- Free upgrade by video ---

void UIUpgrade::OnButton_AdsUpgrade() {
    // Ignores further presses until the video closes or the screen opens again, so that one offer
    // does not start two videos.
    if (_isWatchingVideo) return;
    PlayOneShot(UpgradeSound());
    PlayAnimation(_animUpgradeAdsButton, kButtonPressClip, {});
    // Returns before the flag below is set; with no video there would be no close to clear it.
    if (!UIHooks::showRewardedVideo) return;
    _isWatchingVideo = true;
    mbisRewarded = false;
    SendLogEvent();
    // The video can outlast the screen, so the callback holds a reference it can test instead of a
    // bare this.
    engine::Ref<UIUpgrade> self(this);
    UIHooks::showRewardedVideo([self](bool rewarded) {
        UIUpgrade* screen = self.Get();
        if (!screen) return;
        // The reward has to be recorded before the close is handled, because the close reads
        // mbisRewarded to decide whether to grant the upgrade.
        if (rewarded) screen->OnAdmobUnitRewarded();
        screen->OnAdmobUnitClosed();
    });
}

void UIUpgrade::SendLogEvent() {
    // Falls back to the selected tab when no offer is recorded, since -1 cannot index the table.
    const int tab = currentAdsBtn >= 0 ? currentAdsBtn : currentTapNumber;
    Analytics::Instance()->LogEventAdsStart(GameInfo::account.uid, kAdsLogTypes[ValidTab(tab)]);
}

void UIUpgrade::OnAdmobUnitRewarded() {
    mbisRewarded = true;
}

void UIUpgrade::OnAdmobUnitClosed() {
    _isWatchingVideo = false;
    SetActive(_btnUpgradeAds, false);
    // Closing the video uses up the offer whether or not it paid out; CanTapChanged refuses it
    // until a later window resets the mark.
    LocalDataStorage::set_UpgradeAdsCurrentLevel(1);
    // Taken before currentAdsBtn is cleared below; the log events and the button choice both need
    // it.
    const int tab = ValidTab(currentAdsBtn >= 0 ? currentAdsBtn : currentTapNumber);
    if (mbisRewarded) {
        // Runs the selected tab's action while mbisRewarded is still true, which is what makes it
        // free. The events after it therefore report the level already raised.
        OnBttton_Upgrade();
        const std::string& uid = GameInfo::account.uid;
        Analytics* analytics = Analytics::Instance();
        analytics->LogEventAdsEnd(uid, kAdsLogTypes[tab]);
        analytics->LogEventItemInOut(uid, Analytics::ItemType::upgrade, GetItemName(tab),
                                     Analytics::TansType::get, Analytics::FreeType::free_ad,
                                     GetLevel(tab), 1, "n");
    }
    // Right after the video the buy button needs more than the price. At the cap there is
    // nothing left to buy.
    if (IsMaxLevel(tab)) {
        // The free level may have been the last one, so the disabled button's text has to turn
        // from a price to the maximum label.
        SetUpgradeText(tab);
        ShowOnly(_btnDisUpgrade);
    } else if (GameInfo::GetGold() > GetPrice(tab)) {
        SetActive(_btnUpgrade, true);
        SetActive(_btnDisUpgrade, false);
    } else {
        SetActive(_btnDisUpgrade, true);
        SetActive(_btnUpgrade, false);
    }
    ResetScale(coinIcon);
    // Cleared last, after the free upgrade has used it; left set, it would make the next purchase
    // free as well.
    mbisRewarded = false;
    currentAdsBtn = -1;
    // Level 0 matches no level above the configured minimum, so the offer stays off until a new
    // window draws another.
    m_watchingRandomValue = 0;
}

// --- Play ---

void UIUpgrade::OnButton_MoveNextState() {
    // An installed hook takes over completely. Without one the request goes to the flow manager,
    // and with neither the press does nothing.
    if (const auto& set = GetHooks().SetScenePlayState)
        return set(ScenePlayState::ScenePlayStatePlay);
    if (ScenePlayStateManager* flow = ScenePlayStateManager::ExistingInstance())
        flow->RequestPlay();
}
