// The background goal card: opened from the background screen (goal and progress, the
// carousel's card borrowed and given back) and by the event-popup chain as a reward (the
// background granted, the chain continued once the card is closed).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "data/LocalDataStorage.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/UISkinInfo.h"
#include "support/ScreenPicture.h"

namespace screens_test {
namespace {

using Lines = std::vector<std::string>;
using test_support::ScreenPicture;

// Drives the background goal card through its two uses and checks what each leaves behind. Shown
// with an action to continue, the card is a reward: it waits, grants and saves the background, and
// runs the action once it is closed. Shown without one, it displays the goal and progress and
// grants nothing. The fixture's recordings (sounds, trace, log lines and the chain counter) are
// what the tests read afterwards, so each expectation depends on how much time the test has let
// pass since Show, the tap or the back key.
class SkinInfoTest : public ScreensTest {
protected:
    // An ASSERT that fails in a called function returns from that function alone, so the
    // fatal-failure checks after the base SetUp and LoadAllScreens are what stop this one from
    // running on. The tables must be loaded before the achievement lookup and the screens use
    // them. The wait is capped at 20 rounds, so a load that never ends fails the test instead of
    // hanging it.
    void SetUp() override {
        LocalDataStorage::Close();
        ScreensTest::SetUp();
        if (HasFatalFailure()) return;
        TableManager::LoadTableAsync();
        for (int i = 0; i < 20 && !TableManager::isDone(); ++i) Settle();
        ASSERT_TRUE(TableManager::isDone());
        AchievementManager::SetBgAchievementLookup(
            [](int index) { return TableManager::GetTblBgAchievement(index); });
        // Records the name of each sound in order instead of playing it, so tests can compare the
        // whole list.
        UIHooks::playOneShot = [this](const std::string& name) { sounds.push_back(name); };
        LoadAllScreens();
        if (HasFatalFailure()) return;
        popup = manager->SkinInfo.GetComponent<UISkinInfo>();
        ASSERT_NE(popup, nullptr);
        PlayerInfo& profile = GameInfo::account.playerInfo;
        // Every test starts owning background 1 alone. The exact lists expected later, such as {1,
        // 2} after a reward, build on this.
        profile.skins = {1};
        profile.selectedSkins = {1};
        profile.cannons = {1};
        // The days-in-a-row goals count from this: one day of three gives the 1/3 gauge in the
        // progress test.
        profile.continueDay = 1;
        GameInfo::account.uid = "player-1";
        // Cleared last, so that saves and unlocks recorded during set-up don't count towards a
        // test's totals.
        trace.clear();
    }
    // The hooks go first because the carousel test's lambdas hold a card of its scene and a
    // reference to a local counter, neither of which outlives the test. The number guard is
    // cleared because the progress test writes a power level into it, which would otherwise carry
    // over to the next test.
    void TearDown() override {
        UISkinInfo::SetHooks({});
        XLib::XEncryptionDividedNumberManager::Clear();
        ScreensTest::TearDown();
        LocalDataStorage::Close();
    }

    // Lets a card being loaded arrive, then the reward's delay and every opening clip pass.
    void Open() {
        // Settling comes before the clock runs, so the load has arrived before the 1.2 seconds are
        // counted. That time is longer than a reward's delay, which still hides the panel after
        // 0.4 seconds.
        for (int i = 0; i < 3; ++i) Settle();
        Seconds(1.2);
    }
    // Paths are relative to the popup's root. A missing part fails the test with its path but
    // still returns null, since ASSERT can't be used in a function that returns a value.
    engine::GameObject* Part(const std::string& path) {
        engine::GameObject* part = manager->SkinInfo.gameObject()->Find(path);
        EXPECT_NE(part, nullptr) << path;
        return part;
    }
    std::string TextOf(const std::string& path) {
        engine::GameObject* part = Part(path);
        auto* text = part ? part->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    float Gauge() { return Part("Panel/Gauge")->GetComponent<engine::Image>()->fillAmount; }
    // The card in the icon place; null when there is none.
    engine::GameObject* Card() { return popup->currentBackgroundIcon.Get(); }
    // Reads the child's own switch, not whether it is visible, so a hidden parent doesn't change
    // the answer. A null card fails the expectation and reads as off.
    bool On(engine::GameObject* card, const char* child) {
        engine::GameObject* part = card ? card->Find(child) : nullptr;
        EXPECT_NE(part, nullptr) << child;
        return part && part->activeSelf();
    }
    bool OnEscStack() const {
        for (const auto& entry : manager->uiEntitiesForEsc)
            if (entry.Get() == popup) return true;
        return false;
    }
    std::vector<nlohmann::ordered_json> TraceOf(const std::string& kind) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : trace)
            if (line["kind"] == kind) out.push_back(line);
        return out;
    }
    int LogCount(const std::string& part) const {
        int n = 0;
        // Adds 0 or 1 per log line, so a line that contains the text twice still counts once.
        for (const auto& [level, message] : log.lines) n += message.find(part) != std::string::npos;
        return n;
    }
    // A carousel holding the real card of a background, as the background screen builds it.
    engine::GameObject* CarouselCard(int backgroundIndex, engine::GameObject* content) {
        // Loads at once, so the card exists when the helper returns, with no frames to wait for.
        const engine::AssetResult card = engine::AssetStore::Instance().LoadNow(
            "Prefabs/UI/UI_Skin/Skin_" + std::to_string(backgroundIndex));
        EXPECT_TRUE(card.ok && card.objectTemplate) << card.error;
        if (!card.objectTemplate) return nullptr;
        engine::GameObject* object = card.objectTemplate->Instantiate(scene(), content);
        // Cards stand 520 apart by index, so card 4 is at x = 2080. The carousel test expects that
        // x again after the card is returned.
        object->transform().SetLocalPosition({520.0f * backgroundIndex, -200.0f, 0.0f});
        return object;
    }

    UISkinInfo* popup = nullptr;
    std::vector<std::string> sounds;
    int chainActions = 0;
    UIAction ChainAction() {
        return [this] { ++chainActions; };
    }
};

TEST_F(SkinInfoTest, ARewardWaitsThenGrantsTheBackgroundAndTheChainGoesOnAfterConfirm) {
    manager->Menu.Show();
    GameInfo::account.playerInfo.gamePlayInfo.playCount = 12;
    // The second argument is what makes this a reward; the carousel tests leave it out and get the
    // goal card.
    manager->SkinInfo.Show(UICustomData(2), ChainAction());

    // First only the backdrop, taking the touches; nothing granted yet.
    ASSERT_TRUE(manager->SkinInfo.IsShow());
    EXPECT_TRUE(Part("Dim")->activeSelf());
    EXPECT_FALSE(Part("Panel")->activeSelf());
    EXPECT_FALSE(OnEscStack());
    EXPECT_EQ(sounds, (Lines{"popup"}));
    // Still inside the reward's delay: the screen counts as shown, but the panel is hidden and the
    // background isn't owned yet.
    Settle();
    Seconds(0.4);
    EXPECT_FALSE(Part("Panel")->activeSelf());
    EXPECT_EQ(GameInfo::account.playerInfo.skins, (std::vector<int>{1}));

    Open();
    EXPECT_TRUE(Part("Panel")->activeSelf());
    EXPECT_TRUE(OnEscStack());
    EXPECT_EQ(GameInfo::account.playerInfo.skins, (std::vector<int>{1, 2}));
    EXPECT_EQ(TraceOf("save").size(), 1u);
    EXPECT_EQ(LogCount("no backend: item_inout"), 1) << "the grant was logged once";
    const auto unlocks = TraceOf("games");
    // Fatal, because the lines below index the first entry.
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0]["op"], "unlock");
    EXPECT_EQ(unlocks[0]["achievement"], *TableManager::GetAchievementkey(12))
        << "the owned-backgrounds achievement, asked for after the grant";
    EXPECT_TRUE(On(manager->Menu.gameObject(), "Lobby/Button_Skin/New"))
        << "the menu marks the new background";

    // The card made for the popup, in its Normal look, with the goal and the progress.
    engine::GameObject* card = Card();
    ASSERT_NE(card, nullptr);
    const engine::Ref<engine::GameObject> cardHandle(card);
    EXPECT_EQ(card->parent(), Part("Panel/Icon"));
    EXPECT_TRUE(card->activeInHierarchy());
    EXPECT_TRUE(On(card, "Normal"));
    EXPECT_FALSE(On(card, "Gray"));
    EXPECT_EQ(TextOf("Panel/Text_SkinInfo"), English(301));
    // The text shows the real count while the gauge stops at full: 12 of 10 would be 1.2, but the
    // fill is 1.0.
    EXPECT_EQ(TextOf("Panel/Text_CurrentValue"), "12");
    EXPECT_EQ(TextOf("Panel/Text_MaxValue"), "/ 10");
    EXPECT_FLOAT_EQ(Gauge(), 1.0f);
    EXPECT_EQ(chainActions, 0) << "the chain waits for the player";

    Tap(Part("Panel/Button_OK"));
    // Gives the closing time to finish; the chain's action is expected to have run by the end of
    // it.
    Seconds(0.5);
    EXPECT_FALSE(manager->SkinInfo.IsShow());
    EXPECT_FALSE(OnEscStack());
    EXPECT_EQ(chainActions, 1);
    EXPECT_EQ(Card(), nullptr);
    // Through a handle: once the scene has freed the card the pointer must not be read.
    EXPECT_TRUE(!cardHandle || cardHandle->IsDestroyRequested() ||
                !cardHandle->activeInHierarchy());

    // Nothing left to close runs it again.
    Back();
    manager->SkinInfo.Hide();
    Frames(30);
    EXPECT_EQ(chainActions, 1);
    EXPECT_EQ(TraceOf("save").size(), 1u);
}

TEST_F(SkinInfoTest, TheBackKeyClosesARewardLikeConfirm) {
    manager->SkinInfo.Show(UICustomData(3), ChainAction());
    Open();
    // Must hold before the key is pressed, or Back would not be testing this popup.
    ASSERT_TRUE(OnEscStack());
    Back();
    Seconds(0.5);
    EXPECT_FALSE(manager->SkinInfo.IsShow());
    EXPECT_EQ(chainActions, 1);
    EXPECT_EQ(GameInfo::account.playerInfo.skins, (std::vector<int>{1, 3}));
}

TEST_F(SkinInfoTest, AnOwnedRewardDoesNotOpenAndTheChainGoesOn) {
    GameInfo::account.playerInfo.skins = {1, 2};
    manager->SkinInfo.Show(UICustomData(2), ChainAction());
    // Checked with no frame in between: for an owned background, Show itself must continue the
    // chain before it returns.
    EXPECT_FALSE(manager->SkinInfo.IsShow());
    EXPECT_EQ(chainActions, 1);
    // Runs past the reward's delay, so a grant or save that came late would be caught below.
    Open();
    EXPECT_EQ(GameInfo::account.playerInfo.skins, (std::vector<int>{1, 2}));
    EXPECT_TRUE(TraceOf("save").empty());
    EXPECT_FALSE(OnEscStack());
    EXPECT_EQ(Card(), nullptr);
}

TEST_F(SkinInfoTest, TwoEarnedBackgroundsShowOneAfterTheOtherThroughTheChain) {
    // Backgrounds 2 and 9 both count games played: 10 and 100.
    GameInfo::account.playerInfo.gamePlayInfo.playCount = 100;
    int finished = 0;
    manager->SearchingForEventPopupOpen(EventPopupType::BgAchievement, false,
                                        [&finished] { ++finished; });
    std::vector<std::string> descriptions;
    // Goes round again only if closing one card has already brought up the next. The limit of 4
    // ends the loop if the chain keeps reopening the popup.
    for (int i = 0; i < 4 && manager->SkinInfo.IsShow(); ++i) {
        Open();
        descriptions.push_back(TextOf("Panel/Text_SkinInfo"));
        Tap(Part("Panel/Button_OK"));
        Seconds(0.5);
    }
    // The text number is the background's index plus 299 here: 308 belongs to background 9 (100
    // games) and 301 to background 2 (10 games).
    EXPECT_EQ(descriptions, (Lines{English(308), English(301)})) << "the highest earned first";
    // The list keeps the order of granting, so 9 stands before 2.
    EXPECT_EQ(GameInfo::account.playerInfo.skins, (std::vector<int>{1, 9, 2}));
    EXPECT_EQ(finished, 1) << "the chain ended after the second card";
    EXPECT_FALSE(manager->SkinInfo.IsShow());
    EXPECT_EQ(ScreenLines(),
              (Lines{"SkinInfo:show", "SkinInfo:hide", "SkinInfo:show", "SkinInfo:hide"}));
    EXPECT_EQ(TraceOf("save").size(), 2u);
}

TEST_F(SkinInfoTest, FromTheBackgroundScreenTheCarouselCardIsBorrowedAndGivenBack) {
    struct Case {
        const char* name;
        bool owned;
    };
    for (const Case& c : {Case{"owned: shining", true}, Case{"locked: plain", false}}) {
        SCOPED_TRACE(c.name);
        GameInfo::account.playerInfo.skins = c.owned ? std::vector<int>{1, 4} : std::vector<int>{1};
        engine::GameObject* content = scene().CreateGameObject("Content");
        content->SetLayer(engine::Camera::kUILayer);
        // Made in the order 3, 4, 5, card 4 has sibling index 1. Being in the middle, it would
        // show a wrong index if it were given back at either end of the row.
        CarouselCard(3, content);
        engine::GameObject* card = CarouselCard(4, content);
        CarouselCard(5, content);
        ASSERT_NE(card, nullptr);
        card->transform().SetLocalScale({0.8f, 0.8f, 1.0f});
        int centreInfoUsable = 0;
        UISkinInfo::Hooks hooks;
        // Answers for card 4 alone, so a request with a wrong index gets null and the check on the
        // borrowed card fails.
        hooks.GetCarouselCard = [card](int index) { return index == 4 ? card : nullptr; };
        hooks.SetCenterInfoUsable = [&centreInfoUsable] { ++centreInfoUsable; };
        UISkinInfo::SetHooks(hooks);
        sounds.clear();
        trace.clear();

        manager->SkinInfo.Show(UICustomData(4));
        // Shorter than Open, since a goal card has no reward delay to sit through.
        Seconds(0.6);
        EXPECT_TRUE(Part("Panel")->activeSelf());
        EXPECT_TRUE(OnEscStack());
        // A different sound from the reward's "popup", which shows that the popup took the goal
        // path.
        EXPECT_EQ(sounds, (Lines{"popup_nomal"}));
        EXPECT_EQ(Card(), card);
        EXPECT_EQ(card->parent(), Part("Panel/Icon"));
        EXPECT_EQ(On(card, "Normal"), c.owned);
        EXPECT_EQ(On(card, "Gray"), !c.owned);
        for (const char* fx : UISkinInfo::kShineEffects) EXPECT_EQ(On(card, fx), c.owned) << fx;
        EXPECT_EQ(TextOf("Panel/Text_SkinInfo"), English(303));
        EXPECT_EQ(TextOf("Panel/Text_MaxValue"), "/ 20");

        Tap(Part("Panel/Button_OK"));
        Seconds(0.5);
        EXPECT_FALSE(manager->SkinInfo.IsShow());
        EXPECT_FALSE(OnEscStack());
        EXPECT_EQ(centreInfoUsable, 1);
        // Back on the carousel where it was, on its row, as it looked there.
        EXPECT_EQ(card->parent(), content);
        EXPECT_EQ(card->transform().GetSiblingIndex(), 1);
        EXPECT_FLOAT_EQ(card->transform().localPosition().x, 520.0f * 4);
        // The height is compared with the popup's own constant, not with the -200 the helper
        // placed the card at.
        EXPECT_FLOAT_EQ(card->transform().localPosition().y, UISkinInfo::kCarouselCardY);
        EXPECT_TRUE(card->activeSelf());
        EXPECT_FALSE(card->IsDestroyRequested());
        // Off in both cases: an owned card shines only while the popup has it.
        for (const char* fx : UISkinInfo::kShineEffects) EXPECT_FALSE(On(card, fx)) << fx;
        // Nothing granted, saved or continued.
        EXPECT_EQ(GameInfo::account.playerInfo.skins.size(), c.owned ? 2u : 1u);
        EXPECT_TRUE(TraceOf("save").empty());
        EXPECT_TRUE(TraceOf("games").empty());
        // Removes this case's cards and lets a frame pass, so the next case builds its carousel
        // afresh.
        scene().Destroy(content);
        Frames(1);
    }
}

TEST_F(SkinInfoTest, FromTheBackgroundScreenWithoutACarouselTheCardIsMadeAndDestroyed) {
    // No hooks are set in this test, so there is no carousel card to borrow and the popup has to
    // make its own.
    manager->SkinInfo.Show(UICustomData(6));
    Open();
    engine::GameObject* card = Card();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(On(card, "Gray"));
    EXPECT_FALSE(On(card, "FX1_1"));
    const engine::Ref<engine::GameObject> cardHandle(card);
    Back();
    Seconds(0.5);
    EXPECT_FALSE(manager->SkinInfo.IsShow());
    // The handle turns false once its object is gone, so this can be checked without touching the
    // freed card.
    EXPECT_FALSE(cardHandle) << "the card is destroyed with the popup";
    EXPECT_EQ(chainActions, 0);
}

TEST_F(SkinInfoTest, TheProgressOfEachGoal) {
    struct Case {
        const char* name;
        int background;
        std::vector<int> cannons;
        const char* current;
        const char* max;
        float gauge;
    };
    GameInfo::account.playerInfo.gamePlayInfo.ballDestroyCount = 125;
    GameInfo::account.playerInfo.scoreInfo.bestScore = 250000;
    // The power level is read from the number guard, so it is set there and not in the profile.
    // Level 16 reads as 250 percent, giving 250 / 300 on the gauge.
    XLib::XEncryptionDividedNumberManager::Set(UpgradeInfo::kPowerKey, 16);
    // One set of player values serves all the rows. With one day in a row, background 5 shows 1 of
    // 3, but owning its cannon shows the goal as met, 3 of 3. Background 11 reads 7 of 7 with
    // cannon 1 alone. 125 balls of 500 fill a quarter, and a score of 250000 against 200000 keeps
    // its real number while the gauge stops at 1.
    const Case cases[] = {
        {"days in a row", 5, {1}, "1", "/ 3", 1.0f / 3},
        {"days in a row, its cannon owned", 5, {1, 5}, "3", "/ 3", 1.0f},
        {"days in a row, its cannon a cash cannon", 11, {1}, "7", "/ 7", 1.0f},
        {"balls burst", 3, {1}, "125", "/ 500", 0.25f},
        {"power percent", 7, {1}, "250", "/ 300", 250.0f / 300},
        {"best score past the goal", 13, {1}, "250000", "/ 200000", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced for each row, so cannon 5 from the second row doesn't help the rows after it.
        GameInfo::account.playerInfo.cannons = c.cannons;
        manager->SkinInfo.Show(UICustomData(c.background));
        Open();
        EXPECT_EQ(TextOf("Panel/Text_CurrentValue"), c.current);
        EXPECT_EQ(TextOf("Panel/Text_MaxValue"), c.max);
        EXPECT_NEAR(Gauge(), c.gauge, 1e-5);
        Back();
        Seconds(0.5);
        // Fatal, because the next row would otherwise call Show on a popup that is still open.
        ASSERT_FALSE(manager->SkinInfo.IsShow());
    }
}

// The reward card over the lobby, then a locked background's goal card, as the player sees
// them, written next to the test binary (screenshots/screens/skin_info_*.png).
TEST_F(SkinInfoTest, ScreenshotOfTheRewardInTheLobby) {
    ScreenPicture picture;
    // Stops the test if the picture can't be set up; a fatal failure inside Build would by itself
    // leave only Build.
    ASSERT_NO_FATAL_FAILURE(picture.Build(*engine, "screens"));
    manager->Title.Show();
    manager->Menu.Show();
    manager->CoinLife.Show();

    // Above background 2's goal of 10 games, so the picture shows a full gauge.
    GameInfo::account.playerInfo.gamePlayInfo.playCount = 14;
    manager->SkinInfo.Show(UICustomData(2), ChainAction());
    Open();
    ASSERT_NO_FATAL_FAILURE(picture.Shoot("skin_info_reward"));

    // The card sits above the goal text, and the goal text above the OK button.
    auto centreY = [this](const std::string& path) {
        return ScreenPicture::Centre(ScreenPicture::RectOf(Part(path))).y;
    };
    // Screen y grows upwards, so the greater centre is the higher part.
    EXPECT_GT(centreY("Panel/Icon"), centreY("Panel/Text_SkinInfo"));
    EXPECT_GT(centreY("Panel/Text_SkinInfo"), centreY("Panel/Gauge"));
    EXPECT_GT(centreY("Panel/Gauge"), centreY("Panel/Button_OK"));

    // The goal card of a locked background, as the background screen opens it.
    Tap(Part("Panel/Button_OK"));
    Seconds(0.5);
    ASSERT_FALSE(manager->SkinInfo.IsShow());
    // Background 6 isn't owned (the list is now {1, 2}) and no action is passed, so this is the
    // goal card in its locked look.
    manager->SkinInfo.Show(UICustomData(6));
    Open();
    picture.Shoot("skin_info_locked");
}

}  // namespace
}  // namespace screens_test
