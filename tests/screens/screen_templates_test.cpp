// Every screen template loads once under the interface root, switched off, with the parts and
// animation clips that its screen's code looks up.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/fx/Animation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "screens/UICommon.h"
#include "screens/UIStaticText.h"

namespace screens_test {
namespace {

// What one template must contain. Rows in Templates() fill it by position as parts, clips,
// buttons, so the order of the fields matters. A list left off the end of a row stays empty and
// its loop in the test checks nothing: the Blur row names one part, an empty clip map and no
// buttons.
struct Expected {
    // Paths below the screen that only have to exist; what sits on them is not checked. They go
    // straight to Find, so the empty path for the screen itself belongs in the other two lists,
    // which go through PartOf.
    std::vector<std::string> parts;
    // Object path ("" for the screen itself) → the clips its Animation must hold.
    std::map<std::string, std::vector<std::string>> clips;
    // Paths of objects that must carry a Button component themselves; one on a child does not
    // count. The empty path means the screen's own root, as in the Swipe row.
    std::vector<std::string> buttons;
};

// Open and close clips shared by the popup rows. GDPR spells its list out because it pairs the
// same closing clip with an opening clip of its own.
const std::vector<std::string> kPopup = {"UI_Popup_top_Open", "UI_Popup_top_close"};
// For buttons that need just this one press clip. A button that needs more, such as CoinCollect's
// Button_Double, lists its clips in full.
const std::vector<std::string> kPress = {"UI_Pause_press"};
// Parts of the level bar, relative to a screen that has "Level" directly under its root.
// ScoreBoard keeps its bar under "Panel", so these paths would not resolve there and its row
// writes its own.
const std::vector<std::string> kLevel = {
    "Level/Gauge",       "Level/CurrentLevel/Text", "Level/NextLevel/Text", "Level/L_SpeedUp",
    "Level/L_SpeedDown", "Level/R_SpeedUp",         "Level/R_SpeedDown"};

// The first list is taken by value, so it can be extended and returned without touching the
// caller's; the shared constant passed second stays unchanged. For Top, one path joined with the
// seven of kLevel gives eight. Duplicates are kept, which only means that a path is looked up
// twice.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Expectations keyed by the entity's name, not by its template's resource name. A new screen needs
// a row here, and a renamed one needs its key changed, or the loading test stops at that screen.
// Keys must be unique: a map built from a list keeps one row per key and drops a repeated one
// silently.
const std::map<std::string, Expected>& Templates() {
    // Built on the first call, when the constants above are already initialised, and kept for the
    // whole run. Reading a row, taking Top: eight parts, then two clips on the screen itself and
    // one on its Score child, then no buttons.
    static const std::map<std::string, Expected> table = {
        {"Top",
         {Join({"Score"}, kLevel),
          {{"", {"UI_Top_Open", "UI_Top_Close"}}, {"Score", {"UI_Top_Score"}}}}},
        {"Upgrade",
         {{"Button_Speed/Icon", "Button_Power/Icon", "Button_Coin/Icon", "Button_Clock/Icon",
           "Button_SpeedPress/Icon", "Button_PowerPress/Icon", "Button_CoinPress/Icon",
           "Button_ClockPress/Icon", "InfoBox/Text_InfoBox", "InfoBox/Text_InfoBoxText1",
           "Button_Upgrade/Text", "Button_Upgrade/Coin", "Button_UpgradeDisable/Text", "TutorialBG",
           "Tutorial"},
          {{"", {"UI_Upgrade_Open", "UI_Upgrade_OpenIOS", "UI_Upgrade_Close"}},
           {"Button_Upgrade", {"UI_Upgrade_Button_Press"}},
           {"Button_UpgradeADS", {"UI_Upgrade_Button_Press"}},
           {"Button_Speed", {"UI_Upgrade_Tap"}},
           {"Button_ClockPress", {"UI_Upgrade_Tap"}},
           {"Tutorial", {"Tutorial"}}},
          {"Button_Speed", "Button_Power", "Button_Coin", "Button_Clock", "Button_SpeedPress",
           "Button_PowerPress", "Button_CoinPress", "Button_ClockPress", "Button_Upgrade",
           "Button_UpgradeDisable", "Button_UpgradeADS", "Button_Play"}}},
        {"ScoreBoard",
         {Join({"Panel/Text_Score", "Panel/DailyBadge", "Panel/Bonus/Text_Bonus",
                "Panel/Level/RateBox/Text_Rate", "TapToContinue"},
               {"Panel/Level/Gauge", "Panel/Level/L_SpeedUp", "Panel/Level/R_SpeedDown"}),
          {{"", {"UI_ScoreBoard_Open", "UI_ScoreBoard_Close"}},
           {"Panel/BestScore", {"UI_ScoreBoard_BestscoreAni", "UI_ScoreBoard_Bestscore"}},
           {"Panel/Button_Bonus",
            {"UI_ScoreBoardBonusAni", "UI_ScoreBoardBonus", "UI_ScoreBoardBonus_Press"}}},
          {"Panel/Button_Bonus"}}},
        {"AskExtraLife",
         {{"Panel/Button_WatchADS/Gauge", "Panel/Button_UseExtraLife/Text_Count",
           "Panel/Button_UseExtraLife_Center/Text_Count"},
          {{"", {"UI_AskExtraLife_Open", "UI_AskExtraLife_Pass"}},
           {"Panel/Button_UseExtraLife",
            {"UI_AskExtraLife_press", "UI_AskExtraLife_Close2", "UI_AskExtraLife_PassClose"}},
           {"Panel/Button_UseExtraLife_Center",
            {"UI_AskExtraLife_press", "UI_Retry_Close", "UI_AskExtraLife_PassClose"}},
           {"Panel/Button_WatchADS",
            {"UI_AskExtraLife_press", "UI_AskExtraLife_Close1", "UI_AskExtraLife_PassClose"}},
           {"Panel/Button_Retry", {"UI_Retry_Press", "UI_Retry_Close"}}},
          {"Panel/Button_UseExtraLife", "Panel/Button_UseExtraLife_Center", "Panel/Button_WatchADS",
           "Panel/Button_Retry"}}},
        {"LevelClear",
         {{"Level/Gauge", "Level/CurrentLevel/Text", "Level/NextLevel/Text", "Level/L_SpeedUp",
           "TapToContinue"},
          {{"", {"UI_LevelClear_Open", "UI_LevelClear_Close"}}}}},
        {"Swipe", {{"Hint"}, {}, {""}}},
        {"Blur", {{"Backdrop"}, {}}},
        {"Pause", {{"Panel"}, {}, {"Panel/Button_Close", "Panel/Button_Home"}}},
        {"Cannon",
         {{"Scroll View/Viewport/Content", "Info/Text_Name", "Info/Speed/Text_Speed",
           "Info/Power/Text_Power", "Info/Coins/Text_Coins", "Button_Unlock/Text_Price",
           "Button_Unlock_Unable/Text_UnlockPrice", "Button_Random/Check", "Count/Text_Count"},
          {{"", {"UI_Cannon_Open", "UI_Cannon_Close"}}, {"UnlockBadge", {"UI_Skin_Open"}}},
          {"Button_OK", "Button_OK_Center", "Button_Unlock", "Button_Unlock_Unable",
           "Button_Random"}}},
        {"Title", {{"Text_Score", "Text_Level", "Logo"}, {{"", {"Main_Open", "Main_Close"}}}}},
        {"Menu",
         {{"Lobby/Button_Skin/New", "Lobby/Button_Cannon/New", "Lobby/Button_Cannon/New1",
           "LevelClear/Button_Skin/New", "LevelClear/Button_Cannon/New",
           "LevelClear/Button_Cannon/New1"},
          {{"",
            {"UI_MenuClear_Open", "UI_MenuClear_Close", "UI_MenuLevelClear_Open",
             "UI_MenuLevelClear_Close"}},
           {"Lobby/Button_Option", {"Main_ButtonPress", "UI_MenuNew"}},
           {"Lobby/Button_Skin", {"Main_ButtonPress", "UI_MenuNew"}},
           {"Lobby/Button_Cannon", {"Main_ButtonPress", "UI_MenuNew"}},
           {"LevelClear/Button_Skin", {"Main_ButtonPress", "UI_MenuNew"}},
           {"LevelClear/Button_Cannon", {"Main_ButtonPress", "UI_MenuNew"}}},
          {"Lobby/Button_Option", "Lobby/Button_Skin", "Lobby/Button_Cannon",
           "LevelClear/Button_Skin", "LevelClear/Button_Cannon"}}},
        {"Skin",
         {{"Panel/Scroll View/Viewport/Content", "Panel/Count/Text_Number", "Panel/Button_OK/Text",
           "Panel/Button_Random/Check"},
          {{"", {"UI_Cannon_Open", "UI_Cannon_Close"}},
           {"Panel/Button_OK", kPress},
           {"Panel/Button_Info", kPress}},
          {"Panel/Button_OK", "Panel/Button_Info", "Panel/Scroll View/Button_CenterInfo",
           "Panel/Button_Random"}}},
        {"SkinInfo",
         {{"Dim", "Panel", "Panel/Icon", "Panel/Text_SkinInfo", "Panel/Text_CurrentValue",
           "Panel/Text_MaxValue", "Panel/Gauge"},
          {{"", kPopup}, {"Panel/Icon", {"UI_Skin_Open"}}, {"Panel/Button_OK", kPress}},
          {"Panel/Button_OK"}}},
        {"Option",
         {{"Panel/Button_Sound/Off", "Panel/Button_Vibration/Off", "Panel/Text_Account"},
          {{"", {"UI_Cannon_Open", "UI_Cannon_Close"}},
           {"Panel/Button_Sound", {"UI_Button"}},
           {"Panel/Button_Help", {"UI_Button"}},
           {"Panel/Button_Confirm", kPress}},
          {"Panel/Button_Sound", "Panel/Button_Vibration", "Panel/Button_Language",
           "Panel/Button_Account", "Panel/Button_Leaderboard", "Panel/Button_Achievement",
           "Panel/Button_RateUs", "Panel/Button_Help", "Panel/Button_Confirm"}}},
        {"Language",
         {{"Panel/Text_Title", "Panel/List/10/Check", "Panel/List/23/Check", "Panel/List/1/Check",
           "Panel/List/41/Check"},
          {{"", kPopup}, {"Panel/Button_Confirm", kPress}},
          {"Panel/List/10", "Panel/List/40", "Panel/Button_Confirm"}}},
        {"GDPR",
         {{"Panel/Button_Terms/Check", "Panel/Button_Privacy/Check", "Panel/Button_Accept/Check"},
          {{"", {"UI_GDPR_Open", "UI_Popup_top_close"}}, {"Panel/Button_Accept", kPress}},
          {"Panel/Button_Terms", "Panel/Button_Privacy", "Panel/Button_Accept", "Panel/Button_OK",
           "Panel/Button_Term", "Panel/Button_Private"}}},
        {"CoinCollect",
         {{"Panel/Amount/Text_Gold"},
          {{"", kPopup},
           {"Panel/Button_Collect", kPress},
           {"Panel/Button_Double", {"UI_Pause_press", "UI_Upgrade_Button_Press"}}},
          {"Panel/Button_Collect", "Panel/Button_Double", "Panel/Button_DoubleDisable"}}},
        {"Review",
         {{"Panel/Box1/Title"},
          {{"", kPopup}, {"Panel/Box1/Button_YesILoveIt", kPress}},
          {"Panel/Box1/Button_NotNoew", "Panel/Box1/Button_YesILoveIt"}}},
        {"Account",
         {{"Panel/Text_Message1", "Panel/Text_Message2", "Panel/Data1/Text_User",
           "Panel/Data1/Text_Level", "Panel/Data1/Text_PlayTime", "Panel/Data1/Text_Upgrade",
           "Panel/Data1/Text_Cannons", "Panel/Data1/Selected", "Panel/Data1/Deleted",
           "Panel/Data2/Text_User", "Panel/Data2/Selected", "Panel/Data2/Deleted"},
          {{"", kPopup}, {"Panel/Button_Confirm", kPress}},
          {"Panel/Data1/Button_Data1Ok", "Panel/Data2/Button_Data2Ok", "Panel/Button_Confirm",
           "Panel/Button_Cancel"}}},
        {"Reward",
         {{"Panel/Items/Coin/Icon", "Panel/Items/Coin/Text_Amount", "Panel/Items/ExtraLife/Icon",
           "Panel/Items/ExtraLife/Text_Amount", "Panel/CannonPos", "Panel/Text_Name"},
          {{"", kPopup}, {"Panel/RewardImage", {"UI_Reward_Image"}}, {"Panel/Button_Get", kPress}},
          {"Panel/Button_Get"}}},
        {"Common",
         {{"Panel", "Panel/Box1", "Panel/Box1/Title"},
          {{"", kPopup}, {"Panel/Box1/Button_OK", kPress}},
          {"Panel/Box1/Button_OK"}}},
        {"SpeedLevel",
         {{"SpeedUp", "SpeedDown"}, {{"", {"UI_SpeedUp_Open", "UI_SpeedDown_Open"}}}}},
        {"Loading", {{"Spinner", "Text"}, {{"Spinner", {"UI_Loading_Spin"}}}}},
        {"Close",
         {{"Panel", "Panel/Box1/Title"},
          {{"", kPopup}, {"Panel/Box1/Button_Yes", kPress}, {"Panel/Box1/Button_No", kPress}},
          {"Panel/Box1/Button_Yes", "Panel/Box1/Button_No"}}},
        {"CoinLife",
         {{"Coin/Text", "Coin/Icon", "ExtraLife/Text"},
          {{"Coin", {"UI_ComeCoin", "UI_HideCoin"}},
           {"Coin/Icon", {"UI_Coin"}},
           {"ExtraLife", {"UI_ComeExtraLife", "UI_HideExtraLife"}}}}},
        {"PauseButton", {{}, {{"", {"UI_Top_Open", "UI_Top_Close"}}}, {"Button_Pause"}}},
        {"Update",
         {{"Panel/Box1/Title"},
          {{"", kPopup}, {"Panel/Box1/Button_Yes", kPress}, {"Panel/Box1/Button_No", kPress}},
          {"Panel/Box1/Button_Yes", "Panel/Box1/Button_No"}}},
    };
    // Returned by reference to the one static map, so iterators from separate calls, such as find
    // and end in the test, can be compared.
    return table;
}

// Resolves a path from the clips or buttons lists. The result is null when Find has no match, so
// callers assert on it before using it.
engine::GameObject* PartOf(engine::GameObject* screen, const std::string& path) {
    return path.empty() ? screen : screen->Find(path);
}

// Walks from the manager's entities to the table, checking each screen first as loaded and
// switched off, then briefly switched on for its labels. Failed EXPECT checks let the walk
// continue, but a failed ASSERT ends the whole test, so the screens after it go unchecked.
TEST_F(ScreensTest, EveryScreenLoadsOnceWithTheParts) {
    LoadAllScreens();
    const std::vector<UIEntity*> all = manager->AllUIEntities();
    // Equals the number of rows in Templates(). The loop looks up rows by entity and would never
    // notice a row without a screen, so this count has to change together with the table.
    ASSERT_EQ(all.size(), 27u);
    // Compares the screens registered by loading with those the manager declares; a template that
    // failed to load would leave the first number short.
    EXPECT_EQ(manager->uiEntites.size(), all.size()) << "every template resolves and has a screen";
    // The message after the check is evaluated only on failure, when there is at least one error,
    // so front() is not called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();

    // The trace adds the screen's name to each failure below, which would otherwise show only a
    // path or a clip.
    for (UIEntity* entity : all) {
        SCOPED_TRACE(entity->name);
        // Fatal because the lines below use the screen's object without checking it again.
        ASSERT_TRUE(entity->IsLoaded());
        engine::GameObject* screen = entity->gameObject();
        // The object in the scene must carry exactly the template's name, with nothing appended to
        // mark it as a copy.
        EXPECT_EQ(screen->name(), entity->rscName);
        EXPECT_EQ(screen->parent(), manager->goRoot) << "placed under the interface root";
        // Has to come before the screen is switched on for the label checks further down.
        EXPECT_FALSE(entity->IsShow()) << "loaded switched off";

        auto found = Templates().find(entity->name);
        // Fatal because the next line dereferences the iterator.
        ASSERT_NE(found, Templates().end()) << "no expectations for this screen";
        const Expected& expected = found->second;
        // The screen is still off here, so Find has to reach parts inside an inactive object.
        for (const std::string& path : expected.parts)
            EXPECT_NE(screen->Find(path), nullptr) << "part " << path;
        // A path can be listed here without being in parts: the null check below covers its
        // existence too. The empty path selects the screen's own Animation.
        for (const auto& [path, clips] : expected.clips) {
            engine::GameObject* part = PartOf(screen, path);
            ASSERT_NE(part, nullptr) << "animated part " << path;
            // The component must be on this very object, since clips are looked up on the
            // Animation of the part that plays them.
            auto* animation = part->GetComponent<engine::Animation>();
            ASSERT_NE(animation, nullptr) << "Animation on " << path;
            for (const std::string& clip : clips)
                EXPECT_NE(animation->GetClip(clip), nullptr) << clip << " on " << path;
        }
        // For Swipe the path is empty, so the whole screen must itself be a button.
        for (const std::string& path : expected.buttons) {
            engine::GameObject* part = PartOf(screen, path);
            ASSERT_NE(part, nullptr) << "button " << path;
            EXPECT_NE(part->GetComponent<engine::Button>(), nullptr) << "Button on " << path;
        }
        // Fixed labels show their text from the language table once their part is on.
        screen->SetActive(true);
        for (auto* label : screen->GetComponentsInChildren<UIStaticText>()) {
            auto* text = label->GetComponent<engine::Text>();
            ASSERT_NE(text, nullptr) << label->gameObject()->name();
            // A label with id 0 has no table entry to compare with, yet it still has to pass the
            // checks below for some text and a font.
            if (label->textId) {
                EXPECT_EQ(text->text, English(label->textId));
            }
            EXPECT_FALSE(text->text.empty()) << label->gameObject()->name();
            EXPECT_NE(text->font, nullptr) << label->gameObject()->name();
        }
        // Puts the screen back as it was loaded, so that it is off while the next ones are
        // examined and when the copies are counted at the end.
        screen->SetActive(false);
    }

    // The intro loads each screen once; another request makes no second copy.
    manager->Common.LoadAsync();
    // Loading is asynchronous, so the request gets two rounds to finish; counting at once could
    // miss a second copy that was still on its way.
    Settle();
    Settle();
    EXPECT_EQ(manager->uiEntites.size(), all.size());
    // Common is switched off by now, so the search must include inactive objects, which is what
    // the true asks for; the list size above would not reveal a stray copy that was never
    // registered.
    EXPECT_EQ(scene().FindObjectsOfType<UICommon>(true).size(), 1u);
}

// Uses an entity of its own, outside the manager's set, whose resource does not exist. Loading
// must fail quietly, and showing or hiding the screen afterwards must change nothing apart from
// logging an error.
TEST_F(ScreensTest, MissingTemplateLeavesTheScreenOut) {
    UIEntity missing{"Missing", "UI_DoesNotExist"};
    missing.LoadAsync();
    // Several rounds, so that "not loaded" below means the load has failed and is not merely
    // pending.
    for (int i = 0; i < 3; ++i) Settle();
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_FALSE(missing.IsShow());
    // Both calls are made on a screen without an object. They must return normally, and each must
    // log its own report, counted below.
    missing.Show(138);
    missing.Hide();
    EXPECT_FALSE(missing.IsShow());
    // The trace records only shows and hides that take effect, so neither call may leave a line.
    EXPECT_TRUE(ScreenLines().empty());
    int notFound = 0;
    // A find result of 0 means the message starts with this text; the comparison adds 1 for a
    // match and 0 otherwise. Other errors, such as one from the failed load, are not counted, and
    // whatever follows the prefix is free to vary.
    for (const std::string& e : log.Errors())
        notFound += e.find("[UIEntity] Error!! UIBase is not found.") == 0;
    // One from Show and one from Hide make 2. The IsLoaded and IsShow queries above must not
    // report, or the count would be higher.
    EXPECT_EQ(notFound, 2) << "one report per show or hide of a screen that did not load";
}

}  // namespace
}  // namespace screens_test
