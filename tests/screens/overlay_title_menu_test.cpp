// The lobby's title and menu on their real templates: texts, markers, layouts and buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OverlaysFixture.h"
#include "data/OptionInfo.h"
#include "data/TextNumbers.h"
#include "engine/ui/Text.h"
#include "framework/AnimationCustom.h"
#include "screens/MenuType.h"
#include "screens/UIMenu.h"
#include "screens/UITitle.h"

namespace overlays_test {
namespace {

using OverlayTitleTest = OverlaysTest;

TEST_F(OverlayTitleTest, ShowsTheBestScoreAsAPlainNumberAndTheLevel) {
    GameInfo::account.set_bestScore(123456);
    GameInfo::account.set_level(7);
    manager->Title.Show();
    UITitle* title = Screen<UITitle>(manager->Title);
    // Fatal, since all three pointers are used below.
    ASSERT_TRUE(title && title->txtScore && title->txtLevel);
    EXPECT_EQ(title->txtScore->text, "123456") << "no score formatting on the title";
    // Kept from before the language change, so the Korean text can be compared with it at the end.
    const std::string english = English(TextNo::LevelLabel);
    EXPECT_EQ(title->txtLevel->text, english + " 7");
    EXPECT_EQ(sounds, (std::vector<std::string>{"title_rogo"}));

    // A new best and a language change show up on Refresh and ChangeFont.
    GameInfo::account.set_bestScore(200000);
    GameInfo::account.set_level(8);
    OptionInfo::Language = 23;  // Korean
    // The account and the language were changed while the title was up; this call brings the new
    // values into its texts.
    title->Refresh();
    EXPECT_EQ(title->txtScore->text, "200000");
    EXPECT_EQ(title->txtLevel->text, *TableManager::GetString(TextNo::LevelLabel) + " 8");
    // Guards the check above: if both languages had the same label, a text that was not translated
    // would pass it.
    EXPECT_NE(title->txtLevel->text, english + " 8");
}

TEST_F(OverlayTitleTest, HidesAfterItsClipAndComesBackWhole) {
    manager->Title.Show();
    Seconds(0.6);
    manager->Title.Hide();
    // Hide only starts the closing, so IsShow stays true until the clip has ended. Code that needs
    // the title gone has to wait.
    EXPECT_TRUE(manager->Title.IsShow()) << "the closing clip plays first";
    Seconds(0.5);
    EXPECT_FALSE(manager->Title.IsShow());

    // The closing clip folds the whole title; the opening clip unfolds it again.
    manager->Title.Show();
    Seconds(0.6);
    // Opening has to restore the scale itself; otherwise the title would be up but still folded
    // from the last closing.
    EXPECT_FLOAT_EQ(manager->Title.gameObject()->transform().localScale().x, 1.0f);

    // Shown again while closing: it stays up.
    manager->Title.Hide();
    Frames(3);
    manager->Title.Show();
    // Longer than the 0.5 s in which the closing finished above, so a hide left over from the
    // interrupted closing would have taken the title down by now.
    Seconds(0.6);
    EXPECT_TRUE(manager->Title.IsShow());
    EXPECT_FLOAT_EQ(manager->Title.gameObject()->transform().localScale().x, 1.0f);
}

class OverlayMenuTest : public OverlaysTest {
protected:
    UIMenu* menu() { return Screen<UIMenu>(manager->Menu); }
    // A button without an animation counts as not wiggling, so it is the cases expecting true that
    // prove the clip is connected.
    static bool Wiggles(const UIMenu::MenuButton& button) {
        return button.anim && button.anim->_animation &&
               button.anim->_animation->IsPlaying("UI_MenuNew");
    }
    // Both ends are included: Range(1, 4) gives 1, 2, 3, 4. The result is empty when from is
    // greater than to.
    static std::vector<int> Range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) out.push_back(i);
        return out;
    }
    // A reference into the global account, so changes made through it are what the menu reads on
    // its next refresh.
    PlayerInfo& profile() { return GameInfo::account.playerInfo; }
    // Counts exact matches such as "Option:show" in the screen lines, which tells one opening from
    // two where IsShow cannot.
    int Shows(const std::string& name) const {
        int n = 0;
        for (const std::string& line : ScreenLines()) n += line == name + ":show";
        return n;
    }
};

TEST_F(OverlayMenuTest, ShowsOneLayoutAtATime) {
    manager->Menu.Show();
    EXPECT_EQ(menu()->menuType, MenuType::Lobby) << "no data: the lobby layout";
    EXPECT_TRUE(On(manager->Menu, "Lobby"));
    EXPECT_FALSE(On(manager->Menu, "LevelClear"));

    // Switches the layout while the menu is still up, with no Hide between, so Show must also turn
    // the other layout off.
    manager->Menu.Show(MenuType::LevelClear);
    EXPECT_FALSE(On(manager->Menu, "Lobby"));
    EXPECT_TRUE(On(manager->Menu, "LevelClear"));

    Seconds(0.4);
    manager->Menu.Hide();
    EXPECT_TRUE(manager->Menu.IsShow());
    Seconds(0.4);
    EXPECT_FALSE(manager->Menu.IsShow());
}

TEST_F(OverlayMenuTest, SkinsMarkerFollowsOwnedAndSelectedBackgrounds) {
    const int backgrounds = static_cast<int>(TableManager::GetAllTblBackGround().size());
    // With three backgrounds or fewer, {1, 2, 3} would be the full set and would no longer stand
    // for a player with some left to get.
    ASSERT_GT(backgrounds, 3);
    struct Case {
        const char* what;
        std::vector<int> skins, selected;
        bool marker;
    };
    // The marker means an owned background is not selected: three owned against two selected shows
    // it, two against two does not.
    const std::vector<Case> cases = {
        {"every owned one selected", {1, 2}, {1, 2}, false},
        {"one owned more than selected", {1, 2, 3}, {1, 2}, true},
        {"every background selected", Range(1, backgrounds), Range(1, backgrounds), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile().skins = c.skins;
        profile().selectedSkins = c.selected;
        manager->Menu.Show(MenuType::Lobby);
        EXPECT_EQ(On(manager->Menu, "Lobby/Button_Skin/New"), c.marker);
        EXPECT_EQ(Wiggles(menu()->btnSkin), c.marker);
        // The lobby keeps its skins button in every case, even with all backgrounds selected; the
        // level-clear layout drops it then.
        EXPECT_TRUE(On(manager->Menu, "Lobby/Button_Skin"));
        manager->Menu.Show(MenuType::LevelClear);
        EXPECT_EQ(On(manager->Menu, "LevelClear/Button_Skin/New"), c.marker);
    }
    // With every background selected the level-clear layout has no skins shortcut.
    EXPECT_FALSE(On(manager->Menu, "LevelClear/Button_Skin"));
    profile().skins = {1, 2, 3};
    profile().selectedSkins = {1};
    manager->Menu.Show(MenuType::LevelClear);
    EXPECT_TRUE(On(manager->Menu, "LevelClear/Button_Skin"));
}

TEST_F(OverlayMenuTest, CannonsMarkerWhenTheNextCoinCannonIsAffordable) {
    profile().cannons = {1};
    GameInfo::configInfo.update.viewCannons = {1, 2, 0, 3};
    const int price = TableManager::GetTblBuyGold(1);
    // The price must be above zero so that price - 1, used below, is a real balance one coin
    // short.
    ASSERT_GT(price, 0);

    GameInfo::SetGold(price);
    manager->Menu.Show(MenuType::Lobby);
    EXPECT_TRUE(On(manager->Menu, "Lobby/Button_Cannon/New")) << "exactly the price";
    EXPECT_TRUE(Wiggles(menu()->btnCannon));
    // Stops partway through the clip, when the button may be scaled and turned, so the checks for
    // its rest pose below mean something.
    Seconds(0.3);  // mid-wiggle

    GameInfo::SetGold(price - 1);
    // Refreshes the marker alone with the menu still up; it must both hide the icon and stop the
    // clip.
    menu()->RefreshCannonNewIcon();
    EXPECT_FALSE(On(manager->Menu, "Lobby/Button_Cannon/New"));
    EXPECT_FALSE(Wiggles(menu()->btnCannon));
    const engine::Transform& button = menu()->btnCannon.button->transform();
    EXPECT_FLOAT_EQ(button.localScale().x, 1.0f) << "back at rest";
    EXPECT_FLOAT_EQ(button.localRotation(), 0.0f);

    // Every coin cannon on offer owned: nothing to buy, however rich.
    profile().cannons = {1, 2, 3, 11};
    // Cannons 1, 2 and 3 from the view list are all owned. The 0 in that list must not count as
    // one still to buy, or this balance would raise the marker.
    GameInfo::SetGold(100000000);
    menu()->RefreshCannonNewIcon();
    EXPECT_FALSE(On(manager->Menu, "Lobby/Button_Cannon/New"));

    // The level-clear layout has its own marker.
    profile().cannons = {1};
    GameInfo::SetGold(price);
    manager->Menu.Show(MenuType::LevelClear);
    EXPECT_TRUE(On(manager->Menu, "LevelClear/Button_Cannon/New"));
}

TEST_F(OverlayMenuTest, NewCannonsMarkerUntilEveryNewCannonWasViewed) {
    // Cannon 5 is saved as viewed and 6 is not, so the marker shows. Once 6 is saved it goes,
    // although 0 was never saved, so the 0 is not taken for a cannon.
    GameInfo::configInfo.update.newCannons = {0, 5, 6};
    LocalDataStorage::SaveUpdateSelectedCannons(5);
    manager->Menu.Show(MenuType::Lobby);
    EXPECT_TRUE(On(manager->Menu, "Lobby/Button_Cannon/New1")) << "cannon 6 not viewed";

    LocalDataStorage::SaveUpdateSelectedCannons(6);
    menu()->RefreshUpdateCannons();
    EXPECT_FALSE(On(manager->Menu, "Lobby/Button_Cannon/New1"));

    // A list of one entry flags nothing.
    GameInfo::configInfo.update.newCannons = {7};
    menu()->RefreshUpdateCannons();
    // Cannon 7 has not been saved as viewed either, so it is the length of the list that keeps the
    // marker off.
    EXPECT_FALSE(On(manager->Menu, "Lobby/Button_Cannon/New1"));
}

TEST_F(OverlayMenuTest, AButtonOpensItsScreenOnceAfterItsPressClip) {
    manager->Menu.Show(MenuType::Lobby);
    Seconds(0.4);

    // A double press opens one screen.
    menu()->OnButton_Option();
    menu()->OnButton_Option();
    // The flag is set by the first press and makes the second one do nothing. It clears once the
    // screen has opened, so the menu can be used again.
    EXPECT_TRUE(menu()->isButtonClicked);
    EXPECT_FALSE(manager->Option.IsShow()) << "after the press clip";
    Seconds(0.4);
    EXPECT_TRUE(manager->Option.IsShow());
    EXPECT_FALSE(menu()->isButtonClicked);
    EXPECT_EQ(Shows("Option"), 1);
    manager->Option.Hide();
    Seconds(0.4);  // its closing clip; until it ends the screen still covers the menu

    // Through the real buttons, on both layouts.
    Tap(Part(manager->Menu, "Lobby/Button_Cannon"));
    Seconds(0.4);
    EXPECT_TRUE(manager->Cannon.IsShow());
    // The shop's cannon models load on the asset worker; the loading screen waits for them.
    for (int i = 0; i < 50 && manager->Loading.IsShow(); ++i) Settle();
    // The loop above gives up after 50 rounds, so this check is what reports a loading screen that
    // stays up.
    EXPECT_FALSE(manager->Loading.IsShow());
    manager->Cannon.Hide();
    // Waits out the shop's closing clip, so that the shop no longer covers the button tapped next.
    Seconds(0.4);
    manager->Menu.Show(MenuType::LevelClear);
    Seconds(0.4);
    Tap(Part(manager->Menu, "LevelClear/Button_Skin"));
    Seconds(0.4);
    EXPECT_TRUE(manager->Skin.IsShow());
}

}  // namespace
}  // namespace overlays_test
