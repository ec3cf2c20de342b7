// The upgrade screen on its real template: tabs, value lines and prices, buying through the
// account with its caps and the number guard, the saved profile, the free upgrade for a
// rewarded video (through a stand-in video), the tutorial hand, the tab pulses, analytics, and
// the speed banner. Pictures of the lobby are written next to the test binary
// (screenshots/screens/upgrade_*.png).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "OverlaysFixture.h"
#include "data/Defines.h"
#include "data/OptionInfo.h"
#include "data/Settings.h"
#include "data/TextNumbers.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/fx/Animation.h"
#include "engine/prefs/EncryptedPrefs.h"
#include "engine/ui/Text.h"
#include "flow/presentation/Effect.h"
#include "flow/presentation/FontManager.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "screens/UISpeedLevel.h"
#include "screens/UIStaticText.h"
#include "screens/UIUpgrade.h"
#include "screens/UIUpgradeTapAnimation.h"
#include "services/FirebaseManager.h"
#include "support/AnalyticsBackend.h"
#include "support/FakeRewardedVideo.h"
#include "support/ScreenPicture.h"
#include "support/UpgradeScreenSetup.h"

namespace screens_test {
namespace {

namespace fs = std::filesystem;
using test_support::ScreenPicture;
using XLib::XEncryptionDividedNumberManager;

constexpr int kMaxPower = 50;
constexpr int kMaxOffline = 40;
constexpr int kCashCoinReward = 15;
constexpr int kCashOfflineReward = 25;

class UpgradeScreenTest : public overlays_test::OverlaysTest {
protected:
    void SetUp() override {
        OverlaysTest::SetUp();
        if (HasFatalFailure()) return;
        savedSettings = test_support::UseDeviceKeys("u");
        ConfigInfo& config = GameInfo::configInfo;
        config.update.maxPower = kMaxPower;
        config.update.maxOfflineCoin = kMaxOffline;
        config.cashCannonRewarded.cashCannonCoinReward = kCashCoinReward;
        config.cashCannonRewarded.cashCannonOfflineReward = kCashOfflineReward;
        FreeOffer().levelInterval = 10;
        FreeOffer().minimumLevel = 5;
        // A returning player by default.
        Player(/*level*/ 12, /*gold*/ 5000, UpgradeInfo(7, 4, 3, 2));
        GameInfo::account.uid = "upgrade-test-uid";
        LocalDataStorage::set_Tutorials(1);
        // As every start does: no free offer in the first window.
        LocalDataStorage::set_UpgradeAdsCurrentLevel(1);
        video.Install();
        UIUpgrade::SetHooks({[this](ScenePlayState next) { SetState(next); }});
        trace.clear();
    }
    void TearDown() override {
        UIUpgrade::SetHooks({});
        OverlaysTest::TearDown();
        Settings::Set(savedSettings);
    }

    static ConfigInfo::FreeUpgrading& FreeOffer() {
        return GameInfo::configInfo.advertisement.selectedConfig.condition
            .rewardedVideoForFreeUpgrading;
    }
    static void Player(int level, std::int64_t gold, const UpgradeInfo& levels, int cannon = 1) {
        test_support::SetUpgradePlayer(level, gold, levels, cannon);
    }

    UIUpgrade* upgrade() { return Screen<UIUpgrade>(manager->Upgrade); }
    std::string TextOf(const std::string& path) {
        engine::GameObject* part = Part(manager->Upgrade, path);
        auto* text = part ? part->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : std::string("<no text>");
    }
    // Opens the screen and lets its opening clip end.
    void Open() {
        manager->Upgrade.Show();
        Seconds(0.5);
    }
    // A finger on a part; the buttons lock for a second after a click, so a second tap waits.
    void Press(const std::string& path) {
        Tap(Part(manager->Upgrade, path));
        Seconds(1.1);
    }
    std::string Action() { return test_support::ShownUpgradeAction(manager->Upgrade.gameObject()); }
    std::vector<bool> NormalTabs() {
        std::vector<bool> on;
        for (const char* tab : {"Button_Speed", "Button_Power", "Button_Coin", "Button_Clock"})
            on.push_back(On(manager->Upgrade, tab));
        return on;
    }
    static std::string Coins(std::int64_t n) {
        return Kel_Utils::ExchangeNumberForCoins(static_cast<double>(n));
    }
    // The profile as it was last saved on the device.
    static std::optional<PlayerInfo> Saved() {
        return PlayerInfo::FromJson(
            LocalDataStorage::EncryptedStore().GetString(LocalDataStorage::kPlayerDataKey));
    }
    int Saves() const {
        int n = 0;
        for (const auto& line : trace) n += line["kind"] == "save";
        return n;
    }
    // Analytics events without a backend show up as dropped, by name, in order.
    std::vector<std::string> Dropped() const {
        static const std::string prefix = "Dropped, no backend: ";
        std::vector<std::string> out;
        for (const auto& [level, message] : log.lines)
            if (auto at = message.find(prefix); at != std::string::npos)
                out.push_back(message.substr(at + prefix.size()));
        return out;
    }
    int Count(const std::vector<std::string>& events, const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }

    test_support::FakeRewardedVideo video;
    Settings savedSettings;
};

// --- Tabs, value lines, prices ---

TEST_F(UpgradeScreenTest, ANewPlayerSeesOnlyTheFireRateTabUntilItsFirstUpgrade) {
    Player(1, 1, UpgradeInfo(1, 1, 1, 1));
    LocalDataStorage::set_Tutorials(0);
    LocalDataStorage::set_UpgradeTapKey(2);  // left from another profile on this device
    Open();
    EXPECT_EQ(NormalTabs(), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(On(manager->Upgrade, "Button_SpeedPress"));
    EXPECT_FALSE(On(manager->Upgrade, "Button_CoinPress")) << "a tab that doesn't exist yet";
    EXPECT_EQ(TextOf("InfoBox/Text_InfoBox"), English(TextNo::FireRateTab));
    EXPECT_EQ(TextOf("Button_Upgrade/Text"), "1") << "fire-rate level 1 costs 1 coin";
    EXPECT_EQ(Action(), "buy");

    // The tutorial hand is up; its event waits for the purchase that closes it.
    EXPECT_TRUE(upgrade()->IsTutorialShowing());
    EXPECT_TRUE(On(manager->Upgrade, "TutorialBG"));
    EXPECT_EQ(Count(Dropped(), "first_upgrade"), 0);

    Press("Button_Upgrade");
    EXPECT_EQ(Count(Dropped(), "first_upgrade"), 1);
    EXPECT_EQ(GameInfo::account.bps(), 2);
    EXPECT_EQ(GameInfo::GetGold(), 0);
    EXPECT_FALSE(upgrade()->IsTutorialShowing());
    EXPECT_FALSE(On(manager->Upgrade, "TutorialBG"));
    EXPECT_EQ(LocalDataStorage::Tutorials(), 1) << "the first fire-rate upgrade ends it";
    EXPECT_EQ(NormalTabs(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Action(), "disabled") << "nothing left to pay the next level with";

    // Opened again with coins at level 1: the tutorial is done for good.
    manager->Upgrade.Hide();
    Seconds(0.5);
    GameInfo::account.IncreaseGold(10);
    Open();
    EXPECT_FALSE(upgrade()->IsTutorialShowing());
    EXPECT_EQ(Count(Dropped(), "first_upgrade"), 1);
}

TEST_F(UpgradeScreenTest, ALanguageChangeRewritesTheOpenSheetAtOnce) {
    FontManager* fonts = FontManager::Instance();
    upgrade()->RegisterComponent();  // the game's sheet registers when it wakes
    Open();
    Press("Button_Power");
    const std::string english = TextOf("InfoBox/Text_InfoBox");
    const int before = OptionInfo::Language;
    OptionInfo::Language = 23;  // Korean
    fonts->ChangeFonts();
    const std::string korean = TextOf("InfoBox/Text_InfoBox");
    EXPECT_EQ(korean, English(TextNo::PowerTab)) << "the tab's name in the language now in force";
    EXPECT_NE(korean, english);
    OptionInfo::Language = before;
    fonts->RemoveFontComponent(upgrade());
}

TEST_F(UpgradeScreenTest, EachTabShowsItsNameValueAndPrice) {
    struct Case {
        int tab;
        int cannon;
        int title;
        std::string value;
        std::function<int()> price;
    };
    const std::string shots = English(TextNo::ShotsPerSecond);
    const std::vector<Case> cases = {
        // Cannon 6 adds 5 to the fire rate, 2 power levels and 1 coin level.
        {0, 6, TextNo::FireRateTab,
         "<color=#363D5A>7" + shots + "</color><color=#35acff> + 5</color>",
         Defines::GetBpsUpgradeGold},
        {1, 6, TextNo::PowerTab, "<color=#363D5A>130%</color> <color=#35acff>+ 20%</color>",
         Defines::GetPowerUpgrade},
        {2, 6, TextNo::CoinValueTab, "<color=#363D5A>120%</color> <color=#35acff>+ 25%</color>",
         Defines::GetCoinUpgradeGold},
        {3, 6, TextNo::OfflineEarningsTab,
         "<color=#363D5A>110%</color> <color=#35acff>+ 25%</color>",
         Defines::GetOfflineCoinUpgrade},
        // Cannon 1 adds nothing; the cash cannons, owned by all, still add their percents.
        {0, 1, TextNo::FireRateTab, "<color=#363D5A>7" + shots + "</color>",
         Defines::GetBpsUpgradeGold},
        {1, 1, TextNo::PowerTab, "<color=#363D5A>130%</color>", Defines::GetPowerUpgrade},
        {2, 1, TextNo::CoinValueTab, "<color=#363D5A>120%</color> <color=#35acff>+ 15%</color>",
         Defines::GetCoinUpgradeGold},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab) + ", cannon " + std::to_string(c.cannon));
        GameInfo::SetCharacterIndex(c.cannon);
        Press(std::string(c.tab == 0   ? "Button_Speed"
                          : c.tab == 1 ? "Button_Power"
                          : c.tab == 2 ? "Button_Coin"
                                       : "Button_Clock"));
        EXPECT_EQ(upgrade()->currentTapNumber, c.tab);
        EXPECT_EQ(LocalDataStorage::UpgradeTapKey(), c.tab);
        EXPECT_EQ(TextOf("InfoBox/Text_InfoBox"), English(c.title));
        EXPECT_EQ(TextOf("InfoBox/Text_InfoBoxText1"), c.value);
        EXPECT_EQ(TextOf("InfoBox/Text_Level"),
                  English(TextNo::LevelLabel) + " " + std::to_string(UIUpgrade::GetLevel(c.tab)));
        EXPECT_EQ(TextOf("Button_Upgrade/Text"), Coins(c.price()));
        EXPECT_EQ(Action(), "buy");
        // Only the selected tab wears its selected look.
        for (int i = 0; i < UIUpgrade::kTapCount; ++i)
            EXPECT_EQ(upgrade()->_btnPressArray[i]->activeSelf(), i == c.tab) << i;
    }
    // The saved tab is where the screen opens next time.
    manager->Upgrade.Hide();
    Seconds(0.5);
    Open();
    EXPECT_EQ(upgrade()->currentTapNumber, 2);
}

// --- Buying ---

TEST_F(UpgradeScreenTest, BuyingPaysThePriceRaisesTheGuardedLevelAndSaves) {
    Open();
    const std::int64_t price = Defines::GetBpsUpgradeGold();
    Press("Button_Upgrade");
    Account& account = GameInfo::account;
    EXPECT_EQ(account.bps(), 8);
    EXPECT_EQ(XEncryptionDividedNumberManager::Get(UpgradeInfo::kBpsKey), 8);
    EXPECT_EQ(account.gold(), 5000 - price);
    EXPECT_EQ(account.accumulatedCoins(), price) << "coins spent, through the account";
    EXPECT_EQ(sounds, (std::vector<std::string>{"Upgrade1"}));
    // The new level and its new price are on screen.
    EXPECT_EQ(TextOf("InfoBox/Text_InfoBoxText1"),
              "<color=#363D5A>8" + English(TextNo::ShotsPerSecond) + "</color>");
    EXPECT_EQ(TextOf("Button_Upgrade/Text"), Coins(Defines::GetBpsUpgradeGold()));

    // The device holds the new levels (the profile copies them from the guard).
    EXPECT_EQ(Saves(), 1);
    std::optional<PlayerInfo> saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->upgradeInfo.bps, 8);
    EXPECT_EQ(saved->upgradeInfo.power, 4);
    EXPECT_EQ(saved->gold, 5000 - price);

    // The purchase told the games service and analytics.
    bool unlocked = false;
    const std::optional<std::string> key = TableManager::GetAchievementkey(8);
    for (const auto& line : trace)
        unlocked |= line["kind"] == "achievement" && key && line["key"] == *key;
    EXPECT_EQ(unlocked, key.has_value());
    const std::vector<std::string> events = Dropped();
    EXPECT_EQ(Count(events, "Upgrade"), 1);
    EXPECT_EQ(Count(events, "currency_inout"), 1);
    EXPECT_EQ(Count(events, "item_inout"), 1);
}

TEST_F(UpgradeScreenTest, ABalanceBelowThePriceCannotBuy) {
    // Power level 4: exactly the price buys, one coin less does not.
    struct Case {
        std::int64_t below;  // coins short of the price
        bool buys;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.below);
        Player(12, 0, UpgradeInfo(7, 4, 3, 2));
        const std::int64_t price = Defines::GetPowerUpgrade();
        GameInfo::account.playerInfo.gold = price - c.below;
        manager->Upgrade.Show();
        Seconds(0.5);
        Press("Button_Power");
        EXPECT_EQ(Action(), c.buys ? "buy" : "disabled");
        EXPECT_EQ(TextOf("Button_UpgradeDisable/Text"), Coins(price)) << "the price, greyed";
        const int saves = Saves();
        upgrade()->OnBttton_Upgrade();  // even a call that gets past the button
        EXPECT_EQ(GameInfo::account.power(), c.buys ? 5 : 4);
        EXPECT_EQ(GameInfo::GetGold(), c.buys ? 0 : price - c.below);
        EXPECT_EQ(Saves(), saves + 1) << "saved either way";
        manager->Upgrade.Hide();
        Seconds(0.5);
    }
}

TEST_F(UpgradeScreenTest, AtItsCapAnUpgradeReadsMaxAndStaysThere) {
    struct Case {
        int tab;
        const char* button;
        UpgradeInfo levels;
    };
    const std::vector<Case> cases = {
        {0, "Button_Speed", UpgradeInfo(Defines::MAX_BPS, 4, 3, 2)},
        {1, "Button_Power", UpgradeInfo(7, kMaxPower, 3, 2)},
        {2, "Button_Coin", UpgradeInfo(7, 4, Defines::MAX_GOLDUPGRADE, 2)},
        {3, "Button_Clock", UpgradeInfo(7, 4, 3, kMaxOffline)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Player(12, 2100000000LL, c.levels);
        Open();
        Press(c.button);
        EXPECT_EQ(Action(), "disabled");
        EXPECT_EQ(TextOf("Button_UpgradeDisable/Text"), English(TextNo::Max));
        EXPECT_FALSE(On(manager->Upgrade, "Button_UpgradeDisable/Coin"));
        upgrade()->OnBttton_Upgrade();
        EXPECT_EQ(UIUpgrade::GetLevel(c.tab), UIUpgrade::GetMaxLevel(c.tab));
        EXPECT_EQ(GameInfo::GetGold(), 2100000000LL) << "nothing charged";
        manager->Upgrade.Hide();
        Seconds(0.5);
    }
    // One below the cap buys the last level, and then reads MAX.
    Player(12, 2100000000LL, UpgradeInfo(7, 4, Defines::MAX_GOLDUPGRADE - 1, 2));
    Open();
    Press("Button_Coin");
    Press("Button_Upgrade");
    EXPECT_EQ(GameInfo::account.goldUpgrade(), Defines::MAX_GOLDUPGRADE);
    EXPECT_EQ(Action(), "disabled");
    EXPECT_EQ(TextOf("Button_UpgradeDisable/Text"), English(TextNo::Max));
}

TEST_F(UpgradeScreenTest, AnEarnedBackgroundOpensItsRewardAloneAfterAPurchase) {
    // Background 4 is the reward for fire-rate level 20.
    AchievementManager::SetBgAchievementLookup(
        [](int index) { return TableManager::GetTblBgAchievement(index); });
    RecordingScreen* skinInfo = Fake(manager->SkinInfo);
    Player(30, 100000000LL, UpgradeInfo(19, 4, 3, 2));
    Open();
    Press("Button_Upgrade");
    ASSERT_EQ(skinInfo->calls.size(), 1u);
    EXPECT_TRUE(skinInfo->calls[0].hasData);
    EXPECT_EQ(skinInfo->calls[0].data, 4);
    // Alone: closing it continues with that step only, and nothing else is due.
    GameInfo::account.AddSkin(4);  // what the reward screen does
    skinInfo->Finish();
    EXPECT_EQ(skinInfo->calls.size(), 1u);
    Press("Button_Upgrade");
    EXPECT_EQ(skinInfo->calls.size(), 1u) << "no other background is earned";
}

// --- Tab pulses ---

TEST_F(UpgradeScreenTest, TabsPulseWhileTheirUpgradeIsAffordable) {
    // Enough for the fire rate and the coin value, not for power or offline earnings.
    Player(12, 0, UpgradeInfo(7, 30, 3, 30));
    const std::int64_t gold = std::max(Defines::GetBpsUpgradeGold(), Defines::GetCoinUpgradeGold());
    ASSERT_LT(gold, Defines::GetPowerUpgrade());
    ASSERT_LT(gold, Defines::GetOfflineCoinUpgrade());
    GameInfo::account.playerInfo.gold = gold;
    Open();
    const char* buttons[] = {"Button_Speed",      "Button_SpeedPress", "Button_Power",
                             "Button_PowerPress", "Button_Coin",       "Button_CoinPress",
                             "Button_Clock",      "Button_ClockPress"};
    for (int i = 0; i < UIUpgradeTapAnimation::kButtonCount; ++i) {
        SCOPED_TRACE(buttons[i]);
        engine::GameObject* button = Part(manager->Upgrade, buttons[i]);
        auto* tap = button->GetComponent<UIUpgradeTapAnimation>();
        ASSERT_NE(tap, nullptr);
        EXPECT_EQ(tap->_upgradeTap, i);
        const bool affordable = tap->Tab() == 0 || tap->Tab() == 2;
        EXPECT_EQ(
            button->GetComponent<engine::Animation>()->IsPlaying(UIUpgradeTapAnimation::kClip),
            affordable);
        engine::GameObject* icon = button->Find("Icon");
        EXPECT_FLOAT_EQ(icon->transform().localPosition().y, UIUpgradeTapAnimation::kIconHeight[i]);
        if (!affordable) {
            EXPECT_FLOAT_EQ(icon->transform().localScale().x, UIUpgradeTapAnimation::kIconScale[i]);
        }
    }
    // Spending the coins stops the pulses that are no longer affordable.
    Press("Button_Upgrade");
    auto* speed = Part(manager->Upgrade, "Button_Speed")->GetComponent<engine::Animation>();
    EXPECT_EQ(speed->IsPlaying(UIUpgradeTapAnimation::kClip),
              GameInfo::GetGold() >= Defines::GetBpsUpgradeGold());
}

// --- Free upgrade by video ---

class FreeUpgradeTest : public UpgradeScreenTest {
protected:
    // Opens the screen at the offer level of a fresh window (the level the window drew),
    // with "upads" as a new window leaves it.
    void OpenOnOffer() {
        Open();  // level 12: the first window after the start, 12 to 19
        manager->Upgrade.Hide();
        Seconds(0.5);
        GameInfo::account.set_level(23);
        Open();  // a new window, 23 to 29
        ASSERT_EQ(upgrade()->m_watchingMaxRandomValue, 30);
        GameInfo::account.set_level(upgrade()->m_watchingRandomValue);
        manager->Upgrade.Hide();
        Seconds(0.5);
        log.lines.clear();
        sounds.clear();
        Open();
    }
    // Sets an upgrade level in the number guard, past the account's caps.
    static void SetLevel(int tab, int level) {
        static const std::string_view keys[] = {UpgradeInfo::kBpsKey, UpgradeInfo::kPowerKey,
                                                UpgradeInfo::kGoldUpgradeKey,
                                                UpgradeInfo::kOfflineEarningsKey};
        XEncryptionDividedNumberManager::Set(keys[tab], level);
    }
};

TEST_F(FreeUpgradeTest, TheWindowEndsAtTheNextMultipleAndTheFirstAfterAStartOffersNothing) {
    // Level 12 with interval 10: the window is 12..19; "upads" is 1 from the start.
    std::set<int> offerLevels;
    for (int level = 12; level < 20; ++level) {
        GameInfo::account.set_level(level);
        Open();
        EXPECT_EQ(upgrade()->m_watchingMaxRandomValue, 20);
        offerLevels.insert(upgrade()->m_watchingRandomValue);
        EXPECT_NE(Action(), "free") << level;
        manager->Upgrade.Hide();
        Seconds(0.5);
    }
    EXPECT_EQ(offerLevels.size(), 1u) << "one draw per window";
    EXPECT_EQ(LocalDataStorage::UpgradeAdsCurrentLevel(), 1);

    // Level 23 starts the window 23..29 and makes the offer possible again.
    GameInfo::account.set_level(23);
    Open();
    EXPECT_EQ(upgrade()->m_watchingMaxRandomValue, 30);
    EXPECT_GE(upgrade()->m_watchingRandomValue, 23);
    EXPECT_LE(upgrade()->m_watchingRandomValue, 29);
    EXPECT_EQ(LocalDataStorage::UpgradeAdsCurrentLevel(), 0);

    // The offer shows at its level only, on the tab it chose, once the screen opens there.
    const int offer = upgrade()->m_watchingRandomValue;
    for (int level = 23; level < 30; ++level) {
        manager->Upgrade.Hide();
        Seconds(0.5);
        GameInfo::account.set_level(level);
        Open();
        SCOPED_TRACE(level);
        EXPECT_EQ(Action() == "free", level == offer);
        if (level == offer) {
            EXPECT_EQ(upgrade()->currentTapNumber, upgrade()->currentAdsBtn);
        }
    }
}

TEST_F(FreeUpgradeTest, AWatchedVideoGivesTheOfferedTabALevelForNothing) {
    OpenOnOffer();
    ASSERT_EQ(Action(), "free");
    const int tab = upgrade()->currentAdsBtn;
    ASSERT_GE(tab, 0);
    const int before = UIUpgrade::GetLevel(tab);
    EXPECT_EQ(Count(Dropped(), "Upgrade_tab_ad"), 1);

    Press("Button_UpgradeADS");
    EXPECT_EQ(video.shows, 1);
    EXPECT_EQ(Count(Dropped(), "ads_start"), 1) << "sent just before the video";
    Press("Button_UpgradeADS");
    EXPECT_EQ(video.shows, 1) << "one video at a time";

    // The price to beat after the free level: the balance must exceed it.
    const std::int64_t gold = GameInfo::GetGold();
    video.Close(true);
    EXPECT_EQ(UIUpgrade::GetLevel(tab), before + 1);
    EXPECT_EQ(GameInfo::GetGold(), gold) << "free";
    EXPECT_EQ(LocalDataStorage::UpgradeAdsCurrentLevel(), 1);
    EXPECT_EQ(upgrade()->currentAdsBtn, -1);
    EXPECT_EQ(upgrade()->m_watchingRandomValue, 0);
    EXPECT_FALSE(upgrade()->mbisRewarded);
    EXPECT_EQ(Action(), gold > UIUpgrade::GetPrice(tab) ? "buy" : "disabled");
    std::optional<PlayerInfo> saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->upgradeInfo.GetSum(), 7 + 4 + 3 + 2 + 1);
    const std::vector<std::string> events = Dropped();
    EXPECT_EQ(Count(events, "ads_end"), 1);
    EXPECT_EQ(Count(events, "item_inout"), 1) << "the free level is got, not used";
    EXPECT_EQ(Count(events, "currency_inout"), 0) << "no coins changed hands";
    // No sound nor press for the level the video paid.
    EXPECT_EQ(sounds, (std::vector<std::string>{"Upgrade1"}));

    // Used up for this window.
    manager->Upgrade.Hide();
    Seconds(0.5);
    Open();
    EXPECT_NE(Action(), "free");
}

TEST_F(FreeUpgradeTest, AfterTheVideoTheBuyButtonNeedsMoreThanThePrice) {
    // Unlike a purchase (balance at least the price), right after a free level the buy button
    // shows only for a balance above the next price.
    for (const std::int64_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        upgrade()->m_watchingMaxRandomValue = 0;
        Player(12, 0, UpgradeInfo(7, 4, 3, 2));
        LocalDataStorage::set_UpgradeAdsCurrentLevel(1);
        OpenOnOffer();
        ASSERT_EQ(Action(), "free");
        const int tab = upgrade()->currentAdsBtn;
        const int level = UIUpgrade::GetLevel(tab);
        SetLevel(tab, level + 1);
        const std::int64_t next = UIUpgrade::GetPrice(tab);
        SetLevel(tab, level);
        GameInfo::account.playerInfo.gold = next + extra;
        Press("Button_UpgradeADS");
        video.Close(true);
        EXPECT_EQ(UIUpgrade::GetLevel(tab), level + 1);
        EXPECT_EQ(Action(), extra > 0 ? "buy" : "disabled");
        manager->Upgrade.Hide();
        Seconds(0.5);
    }
}

TEST_F(FreeUpgradeTest, AVideoClosedBeforeItsRewardGivesNothingAndEndsTheOffer) {
    OpenOnOffer();
    ASSERT_EQ(Action(), "free");
    const int tab = upgrade()->currentAdsBtn;
    const int level = UIUpgrade::GetLevel(tab);
    const std::int64_t gold = GameInfo::GetGold();
    Press("Button_UpgradeADS");
    video.Close(false);
    EXPECT_EQ(UIUpgrade::GetLevel(tab), level);
    EXPECT_EQ(GameInfo::GetGold(), gold);
    EXPECT_EQ(Count(Dropped(), "ads_end"), 0);
    EXPECT_EQ(LocalDataStorage::UpgradeAdsCurrentLevel(), 1);
    EXPECT_EQ(Action(), gold > UIUpgrade::GetPrice(tab) ? "buy" : "disabled");
    manager->Upgrade.Hide();
    Seconds(0.5);
    Open();
    EXPECT_NE(Action(), "free");
}

TEST_F(FreeUpgradeTest, NoVideoNoOffer) {
    video.loaded = false;
    OpenOnOffer();
    EXPECT_EQ(Action(), "buy");
    EXPECT_EQ(Count(Dropped(), "Upgrade_tab_ad"), 0);
}

TEST_F(FreeUpgradeTest, TheOfferSkipsDearUpgradesAndYieldsToTheCap) {
    // Power is the only upgrade cheap enough to be offered, and it is at its cap.
    GameInfo::configInfo.update.maxOfflineCoin = 5000;
    Player(12, 5000, UpgradeInfo(Defines::MAX_BPS, kMaxPower, Defines::MAX_GOLDUPGRADE, 4000));
    ASSERT_LE(UIUpgrade::GetPrice(1), UIUpgrade::kMaxFreeUpgradePrice);
    for (int tab : {0, 2, 3})
        ASSERT_GT(UIUpgrade::GetPrice(tab), UIUpgrade::kMaxFreeUpgradePrice) << tab;
    OpenOnOffer();
    EXPECT_EQ(upgrade()->currentAdsBtn, 1);
    EXPECT_EQ(upgrade()->currentTapNumber, 1) << "the screen still opens on the offered tab";
    EXPECT_EQ(Action(), "disabled");
    EXPECT_EQ(TextOf("Button_UpgradeDisable/Text"), English(TextNo::Max));
}

// --- Closing, play ---

TEST_F(UpgradeScreenTest, ClosingPlaysItsClipAndThePlayButtonStartsTheLevel) {
    Open();
    Press("Button_Play");
    EXPECT_EQ(state, ScenePlayState::ScenePlayStatePlay);
    manager->Upgrade.Hide();
    EXPECT_TRUE(manager->Upgrade.IsShow()) << "the closing clip plays first";
    Seconds(0.5);
    EXPECT_FALSE(manager->Upgrade.IsShow());
    // Shown again while closing: it stays.
    Open();
    manager->Upgrade.Hide();
    Frames(2);
    manager->Upgrade.Show();
    Seconds(0.6);
    EXPECT_TRUE(manager->Upgrade.IsShow());
    EXPECT_FLOAT_EQ(manager->Upgrade.gameObject()->transform().localScale().y, 1.0f);
}

// --- Analytics with their parameters (the backend's analytics write them to the trace) ---

class UpgradeAnalyticsTest : public FreeUpgradeTest {
protected:
    void SetUp() override {
        FreeUpgradeTest::SetUp();
        if (HasFatalFailure()) return;
        backend.Start("upgrade", [this] { Settle(); });
        if (HasFatalFailure()) return;
        trace.clear();
    }
    void TearDown() override {
        FreeUpgradeTest::TearDown();
        backend.Stop();
    }
    std::vector<nlohmann::ordered_json> Events(const std::string& name) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : trace)
            if (line["kind"] == "analytics" && line["name"] == name) out.push_back(line["params"]);
        return out;
    }
    test_support::AnalyticsBackend backend;
};

TEST_F(UpgradeAnalyticsTest, PaidAndFreeUpgradesReportWhatTheyCost) {
    Open();
    Press("Button_Clock");
    const std::int64_t price = Defines::GetOfflineCoinUpgrade();
    Press("Button_Upgrade");
    auto upgrades = Events("Upgrade");
    ASSERT_EQ(upgrades.size(), 1u);
    EXPECT_EQ(upgrades[0]["buy"], "coin");
    EXPECT_EQ(upgrades[0]["count"], price);
    EXPECT_EQ(upgrades[0]["upgrade_tab"], "offline_earnings");
    EXPECT_EQ(upgrades[0]["offline_earnings"], 120) << "the new offline percent";
    auto currency = Events("currency_inout");
    ASSERT_EQ(currency.size(), 1u);
    EXPECT_EQ(currency[0]["trans_type"], "use");
    EXPECT_EQ(currency[0]["log_type"], "upgrade");
    EXPECT_EQ(currency[0]["sub_log_type"], "offline");
    EXPECT_EQ(currency[0]["delta_currency"], price);
    auto items = Events("item_inout");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["item_sub_type"], "offline");
    EXPECT_EQ(items[0]["log_type"], "upgrade");
    EXPECT_EQ(items[0]["cur_item"], 3);

    manager->Upgrade.Hide();
    Seconds(0.5);
    trace.clear();
    OpenOnOffer();
    ASSERT_EQ(Action(), "free");
    const int tab = upgrade()->currentAdsBtn;
    auto tabAds = Events("Upgrade_tab_ad");
    ASSERT_EQ(tabAds.size(), 1u);
    EXPECT_EQ(tabAds[0][UIUpgrade::GetUpgradeName(tab)], "Y");
    Press("Button_UpgradeADS");
    video.Close(true);
    upgrades = Events("Upgrade");
    ASSERT_EQ(upgrades.size(), 1u);
    EXPECT_EQ(upgrades[0]["buy"], "ad");
    EXPECT_EQ(upgrades[0]["count"], 0);
    EXPECT_EQ(upgrades[0]["upgrade_tab"], UIUpgrade::GetUpgradeName(tab));
    const char* logType[] = {"fire_speed", "fire_power", "coins", "offline_earnings"};
    ASSERT_EQ(Events("ads_start").size(), 1u);
    EXPECT_EQ(Events("ads_start")[0]["log_type"], logType[tab]);
    ASSERT_EQ(Events("ads_end").size(), 1u);
    items = Events("item_inout");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["trans_type"], "get");
    EXPECT_EQ(items[0]["log_type"], "free_ad");
    EXPECT_EQ(items[0]["item_sub_type"], UIUpgrade::GetItemName(tab));
    EXPECT_EQ(items[0]["cur_item"], UIUpgrade::GetLevel(tab));
    EXPECT_TRUE(Events("currency_inout").empty());
}

// --- Speed banner ---

TEST_F(UpgradeScreenTest, TheSpeedBannerPlaysItsClipAndSoundThenHides) {
    struct Case {
        Speed speed;
        const char* sound;
        const char* shown;
    };
    for (const Case c :
         {Case{Speed::Up, "speed_up", "SpeedUp"}, Case{Speed::Down, "speed_down", "SpeedDown"}}) {
        SCOPED_TRACE(c.sound);
        sounds.clear();
        manager->SpeedLevel.Show(c.speed);
        EXPECT_EQ(sounds, (std::vector<std::string>{c.sound}));
        Seconds(0.5);
        EXPECT_TRUE(manager->SpeedLevel.IsShow());
        EXPECT_GT(Part(manager->SpeedLevel, c.shown)->transform().localScale().x, 0.9f);
        Seconds(1.2);
        EXPECT_FALSE(manager->SpeedLevel.IsShow()) << "hides itself when its clip ends";
    }
    sounds.clear();
    manager->SpeedLevel.Show(Speed::None);
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(manager->SpeedLevel.IsShow());
}

// --- Pictures ---

class UpgradeScreenshotTest : public UpgradeScreenTest {
protected:
    void SetUp() override {
        UpgradeScreenTest::SetUp();
        if (HasFatalFailure()) return;
        picture.Build(*engine, "screens", 0.6);
        if (HasFatalFailure()) return;
        // The upgrade sparkle's pool, as the intro makes it.
        Effect::RegisterTemplateType();
        ObjectPoolManager::Instance()->CreatePrefabsLoadAsync("Prefabs/Effects", "FX_UI_Upgrade",
                                                              1);
        for (int i = 0; i < 20 && !ObjectPoolManager::Instance()->CanPoolLoad("FX_UI_Upgrade"); ++i)
            Settle();
        ASSERT_TRUE(ObjectPoolManager::Instance()->CanPoolLoad("FX_UI_Upgrade"));
    }
    void ShowLobby() {
        manager->Title.Show();
        manager->Swipe.Show();
        manager->Menu.Show();
        manager->Top.Show(UIType::Lobby);
        manager->Upgrade.Show();
    }
    // A part's rectangle on the screen (pixels, origin bottom left).
    engine::Rect RectOf(const std::string& path) {
        return ScreenPicture::RectOf(Part(manager->Upgrade, path));
    }

    ScreenPicture picture;
};

TEST_F(UpgradeScreenshotTest, AReturningPlayersLobby) {
    GameInfo::SetCharacterIndex(6);
    ShowLobby();
    picture.Shoot("upgrade_returning_player");
    EXPECT_FALSE(upgrade()->IsTutorialShowing());
    EXPECT_EQ(NormalTabs(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Action(), "buy");
    // The texts sit inside the information box and the price inside its button.
    const engine::Rect box = RectOf("InfoBox");
    EXPECT_TRUE(ScreenPicture::Inside(RectOf("InfoBox/Text_InfoBox"), box));
    EXPECT_TRUE(ScreenPicture::Inside(RectOf("InfoBox/Text_InfoBoxText1"), box));
    EXPECT_TRUE(ScreenPicture::Inside(RectOf("Button_Upgrade/Text"), RectOf("Button_Upgrade")));
    EXPECT_TRUE(ScreenPicture::Inside(box, RectOf("Sheet")));
    // The sheet is bright, the buy button green.
    EXPECT_GT(ScreenPicture::Brightness(picture.At(540, 520)), 200);
    const engine::Rect buy = RectOf("Button_Upgrade");
    const SDL_Color face =
        picture.At(static_cast<int>(buy.x + 40), static_cast<int>(buy.y + buy.height / 2));
    EXPECT_GT(face.g, face.r);

    // The lobby's start area lies under the sheet: a finger on the sheet's buttons buys and
    // does not start the level. The sparkle plays over the value line.
    Press("Button_Power");
    EXPECT_EQ(upgrade()->currentTapNumber, 1);
    Tap(Part(manager->Upgrade, "Button_Upgrade"));
    EXPECT_EQ(GameInfo::account.power(), 5);
    EXPECT_EQ(state, ScenePlayState::ScenePlayStateLobby);
    picture.Shoot("upgrade_after_purchase", 0.1);
    // The sparkle shows on screen over the information box, drawn by the effects' camera.
    int playing = 0;
    const engine::Rect infoBox = RectOf("InfoBox");
    for (Effect* effect : scene().FindObjectsOfType<Effect>()) {
        if (!effect->gameObject()->activeInHierarchy()) continue;
        ++playing;
        const engine::Vector3 at =
            engine::Camera::main()->WorldToScreenPoint(effect->transform().position());
        EXPECT_EQ(effect->gameObject()->layer(), Effect::kInterfaceEffectLayer);
        EXPECT_GT(at.x, infoBox.x);
        EXPECT_LT(at.x, infoBox.x + infoBox.width);
        EXPECT_GT(at.y, infoBox.y);
        EXPECT_LT(at.y, infoBox.y + infoBox.height);
    }
    EXPECT_EQ(playing, 1);
}

TEST_F(UpgradeScreenshotTest, TabNamesKeepClearOfTheTabsOutlineInEveryScript) {
    // Scripts that reach below the line (Arabic, Thai) and long names must not run into the
    // tab's lower outline.
    const char* tabs[] = {"Button_Speed",     "Button_Power",      "Button_Coin",
                          "Button_Clock",     "Button_SpeedPress", "Button_PowerPress",
                          "Button_CoinPress", "Button_ClockPress"};
    FontManager* fonts = FontManager::Instance();
    std::vector<UIStaticText*> names;
    for (const char* tab : tabs) {
        auto* name =
            Part(manager->Upgrade, std::string(tab) + "/Text")->GetComponent<UIStaticText>();
        ASSERT_NE(name, nullptr) << tab;
        name->RegisterComponent();  // the sheet woke before the font manager existed
        names.push_back(name);
    }
    ShowLobby();
    const int before = OptionInfo::Language;
    for (int language : {10, 1, 36, 20, 30}) {
        OptionInfo::Language = language;
        fonts->ChangeFonts();
        for (bool selected : {false, true}) {
            // Each tab shows in turn as the normal and as the selected one.
            for (int i = 0; i < 4; ++i) {
                Part(manager->Upgrade, tabs[i])->SetActive(!selected);
                Part(manager->Upgrade, tabs[i + 4])->SetActive(selected);
            }
            picture.Shoot("upgrade_tabs_" + std::to_string(language) +
                          (selected ? "_selected" : ""));
            for (int i = selected ? 4 : 0, end = i + 4; i < end; ++i) {
                SCOPED_TRACE(std::string(tabs[i]) + " in language " + std::to_string(language));
                const engine::Rect tab = RectOf(tabs[i]);
                // The outline's top row, found where the lower edge runs straight (past the
                // rounded corner) and no letter stands.
                const int x0 = static_cast<int>(tab.x + tab.width * 0.2f);
                int y = static_cast<int>(tab.y);
                while (y < tab.y + tab.height / 2 &&
                       ScreenPicture::Brightness(picture.At(x0, y)) > 110)
                    ++y;
                while (y < tab.y + tab.height / 2 &&
                       ScreenPicture::Brightness(picture.At(x0, y)) <= 110)
                    ++y;
                ASSERT_LT(y, tab.y + tab.height / 2) << "no outline found";
                // Two rows of face above it, clear of ink, across the middle of the tab.
                int ink = 0;
                for (int row = y; row < y + 2; ++row)
                    for (int x = x0; x < tab.x + tab.width * 0.8f; ++x)
                        if (ScreenPicture::Brightness(picture.At(x, row)) <= 110) ++ink;
                EXPECT_EQ(ink, 0) << "the name touches the outline";
            }
        }
    }
    OptionInfo::Language = before;
    fonts->ChangeFonts();
    for (UIStaticText* name : names) fonts->RemoveFontComponent(name);
}

TEST_F(UpgradeScreenshotTest, TheFreeOfferAndTheTutorial) {
    ShowLobby();
    Seconds(0.6);
    manager->Upgrade.Hide();
    Seconds(0.5);
    GameInfo::account.set_level(23);
    manager->Upgrade.Show();
    Seconds(0.5);
    GameInfo::account.set_level(upgrade()->m_watchingRandomValue);
    manager->Upgrade.Hide();
    Seconds(0.5);
    manager->Upgrade.Show();
    picture.Shoot("upgrade_free_offer");
    EXPECT_EQ(Action(), "free");

    // A new player's first visit.
    manager->Upgrade.Hide();
    Seconds(0.5);
    Player(1, 1, UpgradeInfo(1, 1, 1, 1));
    LocalDataStorage::set_Tutorials(0);
    manager->Upgrade.Show();
    picture.Shoot("upgrade_tutorial");
    EXPECT_TRUE(upgrade()->IsTutorialShowing());
    // The hand sits on the buy button, inside the sheet.
    const engine::Rect hand = RectOf("Tutorial");
    const engine::Rect buy = RectOf("Button_Upgrade");
    EXPECT_GT(hand.x + hand.width, buy.x);
    EXPECT_LT(hand.x, buy.x + buy.width);
    EXPECT_LT(hand.y, buy.y + buy.height);
    EXPECT_GE(hand.y, 0);
}

TEST_F(UpgradeScreenshotTest, SpeedBanner) {
    ShowLobby();
    Seconds(0.6);
    manager->SpeedLevel.Show(Speed::Up);
    picture.Shoot("upgrade_speed_banner", 0.5);
}

}  // namespace
}  // namespace screens_test
