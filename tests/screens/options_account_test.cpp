// The options screen, its language picker and the account choice after a Google link, driven by
// taps through the interface: what each switch and button does, what is saved and when, what
// the choice between the two profiles keeps; and how the screens look on a phone
// (screenshots/screens/*.png).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/OptionInfo.h"
#include "data/PlayerInfo.h"
#include "data/Settings.h"
#include "data/TextNumbers.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/RunSettings.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Text.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/FontManager.h"
#include "framework/Kel_Utils.h"
#include "services/FirebaseManager.h"
#include "services/Kel_GoogleManager.h"
#include "services/OpenURL.h"
#include "support/ScreenPicture.h"
#include "support/TempDir.h"

namespace screens_test {
namespace {

using test_support::ScreenPicture;

constexpr const char* kStore = "https://store.test/app";
constexpr const char* kSupport = "https://site.test/support";
// The number is also the name of the language's entry in the picker: the tests tap Panel/List/23
// and expect OptionInfo::Language to be 23 after confirming. The entry checked while the language
// is kEnglish is named 10.
constexpr int kKorean = 23;

// Fixture for all tests of the options, the picker and the account choice. The screens read and
// write process-wide state (settings, run settings, options, account flags, device stores), so
// SetUp puts known values there and TearDown puts back what it saved or resets the rest. A test
// that changes another global has to add it to TearDown, or the change leaks into the next test.
class OptionsTest : public ScreensTest {
protected:
    void SetUp() override {
        LocalDataStorage::Close();
        // Taken before the base set-up runs, so that what TearDown puts back is the state from
        // before this fixture and its base could change it.
        savedRun = engine::RunSettings::Current();
        ScreensTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so the derived one has
        // to stop by itself; otherwise it would go on with screens that may not exist.
        if (HasFatalFailure()) return;
        // Kept whole for TearDown. The test values go into a second copy, so apart from the two
        // addresses and the five keys the tests run on the shipped settings.
        shipped = Settings::Current();
        Settings pages = shipped;
        pages.storePageUrl = kStore;
        pages.supportUrl = kSupport;
        // The device's stores stay in memory; the sealed one needs keys to hold anything.
        pages.prefsCipherKey1 = "k1k1k1k1";
        pages.prefsCipherKey2 = "k2k2k2k2";
        pages.prefsCipherKey3 = "k3k3k3k3";
        pages.prefsCipherKey4 = "k4k4k4k4";
        pages.prefsCipherKey5 = "k5k5k5k5";
        Settings::Set(pages);
        // The labels follow the language through the font manager, as in the game.
        fontManager = FontManager::Instance();
        fontManager->LoadFontAsync();
        Settle();
        // 0 means switched on: the tests expect the Off mark hidden at 0 and shown at 1. Both
        // options start at 0 so that one tap leads to 1.
        OptionInfo::Sound = 0;
        OptionInfo::Vibration = 0;
        LoadAllScreens();
        // Drops what loading the screens traced, so that Urls, Saves and the popup checks see only
        // what the test itself caused.
        trace.clear();
    }
    void TearDown() override {
        // The hooks set by ChooseAndConfirm refer to local variables of that function, which are
        // gone by now. They are replaced before the base tear-down, so that nothing running there
        // can call them.
        ScenePlayStateManager::SetBattleHooks({});
        ScreensTest::TearDown();
        // The options screen gave the games-service manager its screens.
        Kel_GoogleManager::SetHooks({});
        Settings::Set(shipped);
        engine::RunSettings::Set(savedRun);
        // Goes before the release of dataFolder below, because the options set by
        // StartBackendSignedIn point into that folder. For tests that started no backend both
        // steps change nothing.
        FirebaseManager::SetBackendOptions(std::nullopt);
        OptionInfo::Sound = 0;
        OptionInfo::Vibration = 0;
        GameInfo::isShowLeaderboard = false;
        GameInfo::isShowAchievement = false;
        XLib::XEncryptionDividedNumberManager::Clear();
        LocalDataStorage::Close();
        dataFolder.reset();
    }

    // Changes one field on a copy of the run settings in force, so the others keep their values.
    // TearDown restores the whole set, so a test may end while offline.
    void SetOffline(bool offline) {
        engine::RunSettings run = engine::RunSettings::Current();
        run.offline = offline;
        engine::RunSettings::Set(run);
    }

    // A finger tap, then long enough for press and closing clips (and the button's lock).
    void TapAndWait(UIEntity& entity, const std::string& path) {
        Tap(Part(entity, path));
        Seconds(1.1);
    }
    // Addresses opened since the trace was last cleared, in the order they were opened; the tests
    // compare the whole list, so an extra or swapped page fails too.
    std::vector<std::string> Urls() const {
        std::vector<std::string> out;
        for (const auto& line : trace)
            if (line["kind"] == "openurl") out.push_back(line["url"].get<std::string>());
        return out;
    }
    // One entry for each save, repeats included. Comparing with a list of one id therefore proves
    // both whose profile was saved and that it was saved exactly once.
    std::vector<std::string> Saves() const {
        std::vector<std::string> out;
        for (const auto& line : trace)
            if (line["kind"] == "save") out.push_back(line["uid"].get<std::string>());
        return out;
    }
    // The options as saved on the device; nullopt while never saved.
    static std::optional<OptionData> SavedOptions() {
        engine::PrefsStore& store = LocalDataStorage::PlainStore();
        // The key is checked first so that "never saved" stays apart from "saved with default
        // values", which the tests need when they claim that nothing was written yet.
        if (!store.HasKey(LocalDataStorage::kOptionDataKey)) return std::nullopt;
        return OptionData::FromJson(store.GetString(LocalDataStorage::kOptionDataKey));
    }
    // Reads back through the sealed store, so it depends on the five cipher keys installed by
    // SetUp.
    static std::optional<PlayerInfo> SavedProfile() {
        return PlayerInfo::FromJson(
            LocalDataStorage::EncryptedStore().GetString(LocalDataStorage::kPlayerDataKey));
    }
    // Despite its name, English is used here as a lookup in the language in force. The language is
    // switched only for that one call and then put back, so the helper can be called inside an
    // expectation without disturbing the screens under test.
    std::string Korean(int textNumber) {
        const int before = OptionInfo::Language;
        OptionInfo::Language = kKorean;
        std::string text = English(textNumber);
        OptionInfo::Language = before;
        return text;
    }
    bool OnBackKeyStack(UIEntity& entity) const {
        // Compares the identity of the screen object, not a name, so another screen on the stack
        // cannot be mistaken for this one.
        for (const auto& entry : manager->uiEntitiesForEsc)
            if (entry.Get() == entity.uiBase.Get()) return true;
        return false;
    }

    // A backend on a temporary folder with an anonymous user signed in.
    void StartBackendSignedIn() {
        dataFolder.emplace("options");
        dataDir = dataFolder->path();
        sdk::backend::BackendOptions options;
        options.dataDir = dataDir;
        FirebaseManager::SetBackendOptions(options);
        // -1 stands for "not reported yet". The callback may come some frames later, so the loop
        // settles up to 60 times and stops at the first report; if none comes, the assertion below
        // fails instead of the test hanging.
        int status = -1;
        FirebaseManager::Instance()->Initialized([&status](int s) { status = s; });
        for (int i = 0; i < 60 && status == -1; ++i) Settle();
        ASSERT_EQ(status, FirebaseManager::kAvailable);
        FirebaseManager::Instance()->GetAuth()->SignInAnonymously();
        // Signing in also finishes later, so the user is polled for in the same bounded way. A
        // failed assertion here only leaves this helper; callers must check HasFatalFailure before
        // they use the user.
        for (int i = 0; i < 60 && !FirebaseManager::Instance()->GetFirebaseUser(); ++i) Settle();
        ASSERT_NE(FirebaseManager::Instance()->GetFirebaseUser(), nullptr);
    }

    Settings shipped;
    engine::RunSettings savedRun;
    FontManager* fontManager = nullptr;
    // Optional because only tests that call StartBackendSignedIn need a folder; the others leave
    // it empty.
    std::optional<test_support::TempDir> dataFolder;
    std::filesystem::path dataDir;
};

using Lines = std::vector<std::string>;

// --- Options ---

TEST_F(OptionsTest, SwitchesActAtOnceAndAreSavedWhenTheScreenCloses) {
    struct Case {
        const char* closeWith;
        bool backKey;
    };
    // Both ways of closing must save the same values, so the whole scenario runs once for each.
    const Case cases[] = {{"confirm button", false}, {"back key", true}};
    UIEntity& option = manager->Option;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeWith);
        // The first round leaves saved options behind. Without this the second round would find
        // them and the check that nothing is saved while the screen is open would fail.
        LocalDataStorage::PlainStore().DeleteAll();
        OptionInfo::Sound = 0;
        OptionInfo::Vibration = 0;
        option.Show();
        Seconds(0.5);
        EXPECT_TRUE(OnBackKeyStack(option));
        EXPECT_GT(option.gameObject()->transform().localScale().x, 1.0f)
            << "a 9:16 phone grows the screen";
        EXPECT_FALSE(On(option, "Panel/Button_Sound/Off"));
        EXPECT_FALSE(On(option, "Panel/Button_Vibration/Off"));

        TapAndWait(option, "Panel/Button_Sound");
        EXPECT_EQ(OptionInfo::Sound, 1);
        EXPECT_TRUE(On(option, "Panel/Button_Sound/Off"));
        // Three taps take the value from 0 to 1, back to 0 and to 1 again. This shows that the
        // button toggles rather than only switching off, and the odd count ends at a value that
        // differs from the start.
        TapAndWait(option, "Panel/Button_Vibration");
        TapAndWait(option, "Panel/Button_Vibration");
        TapAndWait(option, "Panel/Button_Vibration");
        EXPECT_EQ(OptionInfo::Vibration, 1);
        EXPECT_TRUE(On(option, "Panel/Button_Vibration/Off"));
        EXPECT_FALSE(SavedOptions()) << "nothing is saved while the screen is open";

        if (c.backKey)
            Back();
        else
            Tap(Part(option, "Panel/Button_Confirm"));
        Seconds(1.1);
        EXPECT_FALSE(option.IsShow());
        EXPECT_FALSE(OnBackKeyStack(option));
        EXPECT_FLOAT_EQ(option.gameObject()->transform().localScale().x, 1.0f);
        const std::optional<OptionData> saved = SavedOptions();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->sound, 1);
        EXPECT_EQ(saved->vibration, 1);
        EXPECT_EQ(saved->language, kEnglish);

        // Shown again, the marks follow the options in force.
        OptionInfo::Sound = 0;
        // Both options were 1 when the screen closed and only Sound was set back, behind the
        // screen's back. The two marks must now differ, which proves that they are read afresh on
        // showing and not kept from the last visit.
        option.Show();
        Seconds(0.5);
        EXPECT_FALSE(On(option, "Panel/Button_Sound/Off"));
        EXPECT_TRUE(On(option, "Panel/Button_Vibration/Off"));
        Back();
        Seconds(1.1);
    }
}

TEST_F(OptionsTest, AccountTextIsTheLinkedAddressOrGuest) {
    UIEntity& option = manager->Option;
    // A user id alone does not count as linked: the text stays Guest until emailWithFirebase is
    // set. The screen is closed and shown again in between because the text is expected to be
    // right on showing.
    GameInfo::account.uid = "anon-1";
    option.Show();
    Seconds(0.5);
    EXPECT_EQ(TextOf(option, "Panel/Text_Account"), English(TextNo::Guest));
    Back();
    Seconds(1.1);
    GameInfo::account.emailWithFirebase = "player@mail.test";
    option.Show();
    Seconds(0.5);
    EXPECT_EQ(TextOf(option, "Panel/Text_Account"), "player@mail.test");
}

TEST_F(OptionsTest, OnlineButtonsNeedTheNetworkAndWebButtonsOpenTheirPages) {
    UIEntity& option = manager->Option;
    option.Show();
    Seconds(0.5);
    SetOffline(true);
    for (const char* button : {"Button_Account", "Button_Leaderboard", "Button_Achievement"}) {
        SCOPED_TRACE(button);
        // Cleared for each button, so the single popup expected below must come from this button
        // and not from an earlier round.
        trace.clear();
        TapAndWait(option, std::string("Panel/") + button);
        EXPECT_EQ(PopupTexts(), (std::vector<int>{TextNo::NoNetwork}));
        EXPECT_FALSE(manager->Loading.IsShow());
        EXPECT_FALSE(GameInfo::isShowLeaderboard || GameInfo::isShowAchievement);
        // The notice is confirmed away before the next round, so that each button is tapped with
        // only the options screen open and a popup left over cannot pass for a new one.
        TapAndWait(manager->Common, "Panel/Box1/Button_OK");
        EXPECT_FALSE(manager->Common.IsShow());
    }
    // Online but without a backend user yet: nothing to link or sign in.
    SetOffline(false);
    trace.clear();
    for (const char* button : {"Button_Account", "Button_Leaderboard", "Button_Achievement"})
        TapAndWait(option, std::string("Panel/") + button);
    EXPECT_TRUE(PopupTexts().empty());
    EXPECT_FALSE(manager->Loading.IsShow());

    TapAndWait(option, "Panel/Button_RateUs");
    TapAndWait(option, "Panel/Button_Help");
    const std::string id = "?id=" + Platform::GetPackageIdentifier();
    EXPECT_EQ(Urls(), (Lines{kStore + id, kSupport + id}));
    EXPECT_TRUE(option.IsShow()) << "the pages open over the screen";

    // The language button opens the picker over the options.
    TapAndWait(option, "Panel/Button_Language");
    EXPECT_TRUE(manager->Language.IsShow());
    EXPECT_TRUE(option.IsShow());
}

// --- Language picker ---

TEST_F(OptionsTest, LanguagePickerChecksOneEntryAndConfirmRelabelsEverything) {
    UIEntity& option = manager->Option;
    UIEntity& language = manager->Language;
    option.Show();
    Seconds(0.5);
    TapAndWait(option, "Panel/Button_Language");
    ASSERT_TRUE(language.IsShow());
    EXPECT_TRUE(OnBackKeyStack(language));
    // This list is also used after the picker was closed and opened again, so the test relies on
    // the picker switching marks on existing entries and not building new ones.
    const std::vector<engine::GameObject*>& entries = Part(language, "Panel/List")->children();
    EXPECT_EQ(entries.size(), 16u);
    // Collects every entry whose mark is on rather than looking at the expected one, so a mark
    // left on the previous entry shows up as a second name.
    const auto checked = [&] {
        std::vector<std::string> out;
        for (engine::GameObject* entry : entries)
            if (entry->Find("Check")->activeSelf()) out.push_back(entry->name());
        return out;
    };
    EXPECT_EQ(checked(), (Lines{"10"}));
    EXPECT_EQ(TextOf(language, "Panel/Text_Title"), "English");

    TapAndWait(language, "Panel/List/23");
    EXPECT_EQ(checked(), (Lines{"23"}));
    EXPECT_EQ(TextOf(language, "Panel/Text_Title"), "한국어");
    EXPECT_EQ(OptionInfo::Language, kEnglish) << "nothing changes before confirming";

    // The back key leaves the language as it was.
    Back();
    Seconds(1.1);
    EXPECT_FALSE(language.IsShow());
    EXPECT_TRUE(option.IsShow());
    EXPECT_EQ(OptionInfo::Language, kEnglish);
    EXPECT_FALSE(SavedOptions());

    TapAndWait(option, "Panel/Button_Language");
    // The pick of 23 was dropped with the back key, so the picker has to start again from the
    // language in force, entry 10, and not from the last entry tapped.
    EXPECT_EQ(checked(), (Lines{"10"}));
    // Two picks before confirming: only the last one, 23, may be applied and saved.
    TapAndWait(language, "Panel/List/30");
    TapAndWait(language, "Panel/List/23");
    TapAndWait(language, "Panel/Button_Confirm");
    EXPECT_FALSE(language.IsShow());
    EXPECT_FALSE(OnBackKeyStack(language));
    EXPECT_EQ(OptionInfo::Language, kKorean);
    const std::optional<OptionData> saved = SavedOptions();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->language, kKorean);

    // Every label on screen and off it now speaks Korean, the options' own texts too.
    EXPECT_EQ(TextOf(option, "Panel/Button_Sound/Text"), Korean(TextNo::Sound));
    EXPECT_EQ(TextOf(option, "Panel/Text_Account"), Korean(TextNo::Guest));
    EXPECT_EQ(TextOf(manager->Common, "Panel/Box1/Button_OK/Text"), Korean(TextNo::Ok));
    EXPECT_EQ(TextOf(language, "Panel/List/10/Text"), "English") << "names stay their own";
}

// --- Account choice ---

class AccountTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        if (HasFatalFailure()) return;
        // The two profiles differ in every value the tests compare: level 50 against 7, first
        // upgrade number 10 against 2, four cannons against two, background 2 against 3. A mix-up
        // of the two sides therefore cannot pass. Neither has character or background 1, so the
        // reset to 1 is visible as well.
        PlayerInfo local = LocalDataStorage::GetNewPlayerData();
        local.level = 50;
        // 3 hours and 25 minutes in seconds: 10800 + 1500 = 12300, the number the play time text
        // is checked against.
        local.accTime = 3 * 3600 + 25 * 60;
        local.upgradeInfo = UpgradeInfo(10, 8, 5, 2);
        local.cannons = {1, 2, 3, 4};
        local.characterIndex = 4;
        local.backgroundIndex = 2;
        PlayerInfo cloud = LocalDataStorage::GetNewPlayerData();
        cloud.level = 7;
        cloud.upgradeInfo = UpgradeInfo(2, 2, 1, 1);
        cloud.cannons = {1, 3};
        cloud.characterIndex = 3;
        cloud.backgroundIndex = 3;
        Account& account = GameInfo::account;
        account.PlayerInfoInLocal = local;
        account.playerInfo = cloud;
        account.playerInfo.upgradeInfo.LoadNumberGuard();
        account.uid = "google-user";
        account.email = "player@mail.test";
        account.uidWithFirebase = "google-user";
        account.emailWithFirebase = "player@mail.test";
        // Together with PlayerInfoInLocal this marks a choice as still open. Settling it clears
        // both, and after that the chain passes the Account step without showing the popup.
        GameInfo::isDifferentAccount = true;
    }

    // The chain's Account step, as the lobby reaches it.
    void ShowThroughTheChain() {
        // The callback runs when the chain reaches its end, whether or not the popup was shown.
        // The counter thus tells a chain still waiting on the popup from one that went on.
        manager->SearchingForEventPopupOpen(EventPopupType::Account, false,
                                            [this] { ++chainFinished; });
        Seconds(0.5);
    }
    float ScaleOf(const std::string& path) {
        engine::GameObject* part = Part(manager->Account, path);
        // A missing part gives -1, which no expected scale equals, so the comparison fails instead
        // of following a null pointer.
        return part ? part->transform().localScale().x : -1.0f;
    }

    // Picks a panel and confirms: the profile is installed with cannon and background 1 and
    // saved at once; the popup closes (and the chain goes on) once the three changes reported.
    void ChooseAndConfirm(const std::string& button, int level, int bps) {
        // The ball looks report last, when the test lets them.
        std::function<void()> ballLooks;
        std::vector<int> ballChange;
        ScenePlayStateManager::BattleHooks hooks;
        // Stands in for the battle's change of ball looks: it records the two background numbers
        // and keeps the completion callback without calling it. This holds the popup in its
        // waiting state for as long as the test wants to look at it.
        hooks.ChangeToBallResources = [&](int last, int next, std::function<void()> done) {
            ballChange = {last, next};
            ballLooks = std::move(done);
        };
        ScenePlayStateManager::SetBattleHooks(hooks);
        UIEntity& account = manager->Account;
        ShowThroughTheChain();
        trace.clear();
        TapAndWait(account, button);
        TapAndWait(account, "Panel/Button_Confirm");

        const Account& player = GameInfo::account;
        EXPECT_EQ(player.level(), level);
        // The expected value is the first number of the chosen profile's UpgradeInfo: 10 for the
        // device profile, 2 for the Google one.
        EXPECT_EQ(player.bps(), bps);
        EXPECT_EQ(player.playerInfo.characterIndex, 1);
        EXPECT_EQ(player.playerInfo.backgroundIndex, 1);
        EXPECT_EQ(player.uid, "google-user");
        const std::optional<PlayerInfo> saved = SavedProfile();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->level, level);
        EXPECT_EQ(saved->characterIndex, 1);
        EXPECT_EQ(saved->backgroundIndex, 1);
        EXPECT_EQ(Saves(), (Lines{"google-user"}));
        // The old background is 3 whichever side was chosen, because the cloud profile was in
        // force until now. The device profile's own background, 2, must not appear here even when
        // that profile is picked.
        EXPECT_EQ(ballChange, (std::vector<int>{3, 1})) << "from the background in force to 1";
        EXPECT_TRUE(manager->Menu.IsShow());

        EXPECT_TRUE(account.IsShow()) << "waits for the ball looks";
        EXPECT_EQ(chainFinished, 0);
        ASSERT_TRUE(ballLooks);
        // Reports the last of the three changes. Only now may the popup close and the chain
        // finish, and the open choice be cleared.
        ballLooks();
        Seconds(1.1);
        EXPECT_FALSE(account.IsShow());
        EXPECT_EQ(chainFinished, 1);
        EXPECT_FALSE(player.PlayerInfoInLocal);
        EXPECT_FALSE(GameInfo::isDifferentAccount);
    }

    int chainFinished = 0;
};

TEST_F(AccountTest, PanelsShowBothProfilesAndPickingMarksKeptAndDeleted) {
    UIEntity& account = manager->Account;
    ShowThroughTheChain();
    ASSERT_TRUE(account.IsShow());
    // The back key must not dismiss this popup, since that would leave the choice between the
    // profiles undecided.
    EXPECT_FALSE(OnBackKeyStack(account));
    const std::string sep = " : ";
    EXPECT_EQ(TextOf(account, "Panel/Data1/Text_User"), English(TextNo::Guest));
    EXPECT_EQ(TextOf(account, "Panel/Data1/Text_Level"), English(TextNo::LevelLabel) + sep + "50");
    EXPECT_EQ(TextOf(account, "Panel/Data1/Text_PlayTime"),
              English(TextNo::PlayTimeLabel) + sep + Kel_Utils::ExchangeNumberForTime(12300));
    // The text shows the sum of the four upgrade numbers, 10 + 8 + 5 + 2 = 25.
    EXPECT_EQ(TextOf(account, "Panel/Data1/Text_Upgrade"),
              English(TextNo::UpgradesLabel) + sep + "25");
    EXPECT_EQ(TextOf(account, "Panel/Data1/Text_Cannons"),
              English(TextNo::CannonsLabel) + sep + "4");
    EXPECT_EQ(TextOf(account, "Panel/Data2/Text_User"), "player@mail.test");
    EXPECT_EQ(TextOf(account, "Panel/Data2/Text_Level"), English(TextNo::LevelLabel) + sep + "7");
    EXPECT_EQ(TextOf(account, "Panel/Data2/Text_Cannons"),
              English(TextNo::CannonsLabel) + sep + "2");
    EXPECT_EQ(TextOf(account, "Panel/Text_Message1"), English(TextNo::AccountLinked));
    EXPECT_EQ(TextOf(account, "Panel/Text_Message2"), English(TextNo::ChooseDataToKeep));
    for (const char* mark : {"Panel/Data1/Selected", "Panel/Data1/Deleted", "Panel/Data2/Selected",
                             "Panel/Data2/Deleted", "Panel/Button_Confirm"})
        EXPECT_FALSE(On(account, mark)) << mark;

    TapAndWait(account, "Panel/Data2/Button_Data2Ok");
    EXPECT_TRUE(On(account, "Panel/Data2/Selected"));
    // Read after the wait in TapAndWait, so these are the sizes at which the marks come to rest:
    // the kept side's mark is enlarged to 1.3 and the deleted side's shrunk to 0.7.
    EXPECT_FLOAT_EQ(ScaleOf("Panel/Data2/Selected"), 1.3f);
    EXPECT_TRUE(On(account, "Panel/Data1/Deleted"));
    EXPECT_FLOAT_EQ(ScaleOf("Panel/Data1/Deleted"), 0.7f);
    EXPECT_FALSE(On(account, "Panel/Data1/Selected"));
    EXPECT_FALSE(On(account, "Panel/Data2/Deleted"));
    EXPECT_TRUE(On(account, "Panel/Button_Confirm"));
    EXPECT_FLOAT_EQ(ScaleOf("Panel/Button_Confirm"), 1.0f);
    EXPECT_EQ(TextOf(account, "Panel/Text_Message1"), English(TextNo::OtherDataDeleted));

    // Switching sides moves both marks.
    TapAndWait(account, "Panel/Data1/Button_Data1Ok");
    EXPECT_TRUE(On(account, "Panel/Data1/Selected"));
    EXPECT_TRUE(On(account, "Panel/Data2/Deleted"));
    EXPECT_FALSE(On(account, "Panel/Data2/Selected"));
    EXPECT_FALSE(On(account, "Panel/Data1/Deleted"));

    // Cancel takes the pick back but keeps the popup open.
    TapAndWait(account, "Panel/Button_Cancel");
    EXPECT_TRUE(account.IsShow());
    EXPECT_FALSE(On(account, "Panel/Button_Confirm"));
    EXPECT_FALSE(On(account, "Panel/Data1/Selected"));
    EXPECT_FALSE(On(account, "Panel/Data2/Deleted"));
    EXPECT_EQ(TextOf(account, "Panel/Text_Message1"), English(TextNo::AccountLinked));
    EXPECT_TRUE(Saves().empty());
    EXPECT_EQ(chainFinished, 0);
    EXPECT_TRUE(GameInfo::isDifferentAccount);
}

// Cancel has two meanings: with a side picked it only takes the pick back, as in the test above,
// but with none picked it settles the matter. The device profile wins, the Google session is left
// and a fresh anonymous user becomes the owner.
TEST_F(AccountTest, CancelWithoutChoosingKeepsTheDeviceProfileUnderANewAnonymousUser) {
    StartBackendSignedIn();
    if (HasFatalFailure()) return;
    // As after a link that signed in as the Google account's user.
    const std::string before = FirebaseManager::Instance()->GetFirebaseUser()->UserId();
    // Set to an id that is not the backend user's, so the later check of account.uid passes only
    // if the id was really replaced by the new user's.
    GameInfo::account.uid = "google-user";
    UIEntity& account = manager->Account;
    ShowThroughTheChain();
    trace.clear();
    TapAndWait(account, "Panel/Button_Cancel");

    EXPECT_FALSE(account.IsShow());
    EXPECT_EQ(chainFinished, 1) << "the chain went on to its end";
    EXPECT_EQ(GameInfo::account.level(), 50);
    EXPECT_EQ(GameInfo::account.bps(), 10) << "the device profile's upgrade levels are in force";
    EXPECT_FALSE(GameInfo::account.PlayerInfoInLocal);
    EXPECT_FALSE(GameInfo::isDifferentAccount);
    EXPECT_FALSE(GameInfo::IsAccountLinked());
    EXPECT_FALSE(Kel_GoogleManager::Instance()->IsLogIn());
    // The session in force was signed out; the profile is saved once, under the new user.
    const sdk::backend::UserPtr user = FirebaseManager::Instance()->GetFirebaseUser();
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->IsAnonymous());
    EXPECT_NE(user->UserId(), before);
    EXPECT_EQ(Saves(), (Lines{user->UserId()}));
    EXPECT_EQ(GameInfo::account.uid, user->UserId());
    ASSERT_TRUE(SavedProfile());
    EXPECT_EQ(SavedProfile()->level, 50);

    // Settled: the next lobby visit asks no more.
    ShowThroughTheChain();
    EXPECT_FALSE(account.IsShow());
    EXPECT_EQ(chainFinished, 2);
}

TEST_F(AccountTest, ChoosingTheDeviceProfileResetsCannonAndBackground) {
    ChooseAndConfirm("Panel/Data1/Button_Data1Ok", 50, 10);
}

TEST_F(AccountTest, ChoosingTheGoogleProfileResetsCannonAndBackground) {
    ChooseAndConfirm("Panel/Data2/Button_Data2Ok", 7, 2);
}

// --- As the player sees them ---

class OptionShotsTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        if (HasFatalFailure()) return;
        picture.Build(*engine, "screens", 0.6);
        if (HasFatalFailure()) return;
        manager->Title.Show();
        manager->Menu.Show();
        manager->CoinLife.Show();
    }
    // Every part lies on the panel and the panel on the screen.
    void ExpectLaidOut(UIEntity& entity, const std::vector<std::string>& parts) {
        const engine::Rect screen{0, 0, static_cast<float>(ScreenWidth()),
                                  static_cast<float>(ScreenHeight())};
        ScreenPicture::ExpectLaidOut(entity.gameObject(), parts, &screen);
    }
    ScreenPicture picture;
};

TEST_F(OptionShotsTest, OptionsAndLanguagePickerInEnglishAndKorean) {
    UIEntity& option = manager->Option;
    OptionInfo::Vibration = 1;
    option.Show();
    picture.Shoot("options");
    const std::vector<std::string> buttons = {
        "Panel/Button_Sound",   "Panel/Button_Vibration",   "Panel/Button_Language",
        "Panel/Button_Account", "Panel/Button_Leaderboard", "Panel/Button_Achievement",
        "Panel/Button_RateUs",  "Panel/Button_Help",        "Panel/Button_Confirm",
        "Panel/Text_Account"};
    ExpectLaidOut(option, buttons);

    UIEntity& language = manager->Language;
    TapAndWait(option, "Panel/Button_Language");
    TapAndWait(language, "Panel/List/23");
    picture.Shoot("language_picker");
    std::vector<std::string> entries = {"Panel/Text_Title", "Panel/Button_Confirm"};
    // The names are taken from the list itself, so an entry added later is covered by the layout
    // check without a change here.
    for (engine::GameObject* entry : Part(language, "Panel/List")->children())
        entries.push_back("Panel/List/" + entry->name());
    ExpectLaidOut(language, entries);

    TapAndWait(language, "Panel/Button_Confirm");
    TapAndWait(option, "Panel/Button_Language");
    picture.Shoot("language_picker_korean");
    // Korean is still the checked entry, so confirming changes no language; it only closes the
    // picker to leave the options alone in the next picture.
    TapAndWait(language, "Panel/Button_Confirm");
    picture.Shoot("options_korean");
}

// A tall phone without a notch: the screen grows as far as the canvas is wide, no further.
class TallOptionShotsTest : public OptionShotsTest {
protected:
    int ScreenHeight() const override { return 2340; }
};

TEST_F(TallOptionShotsTest, OptionsStayWhole) {
    UIEntity& option = manager->Option;
    option.Show();
    picture.Shoot("options_tall");
    EXPECT_GT(option.gameObject()->transform().localScale().x, 1.0f);
    ExpectLaidOut(option, {"Panel/Button_Sound", "Panel/Button_Help", "Panel/Button_Confirm"});
}

TEST_F(OptionShotsTest, AccountChoice) {
    PlayerInfo local = LocalDataStorage::GetNewPlayerData();
    local.level = 50;
    // The same 3 hours and 25 minutes as in AccountTest. This fixture does not derive from it, so
    // the open choice is built again here.
    local.accTime = 12300;
    local.cannons = {1, 2, 3, 4};
    GameInfo::account.PlayerInfoInLocal = local;
    GameInfo::account.playerInfo = LocalDataStorage::GetNewPlayerData();
    GameInfo::account.playerInfo.level = 7;
    GameInfo::account.emailWithFirebase = "tester@example.com";
    GameInfo::isDifferentAccount = true;
    UIEntity& account = manager->Account;
    // Shown directly and not through the chain, since only the look matters here and nothing is
    // confirmed.
    account.Show();
    Seconds(0.6);
    // A side is picked before the picture because the marks and the confirm button are hidden
    // until then, and the layout check below includes that button.
    TapAndWait(account, "Panel/Data2/Button_Data2Ok");
    picture.Shoot("account_choice");
    // The address stays whole on its line.
    ScreenPicture::ExpectOneLineInBox(Part(account, "Panel/Data2/Text_User"));
    ExpectLaidOut(account, {"Panel/Text_Message1", "Panel/Text_Message2", "Panel/Data1",
                            "Panel/Data2", "Panel/Button_Confirm", "Panel/Button_Cancel"});
}

}  // namespace
}  // namespace screens_test
