// The coin-and-life bar on its real template: the coin count from the old balance to the new
// one, the lives number, the groups coming and going with their clips (also through the top
// bar), and a headless picture of the lobby of a returning player
// (screenshots/overlays/lobby_coin_life.png next to the test binary).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "OverlaysFixture.h"
#include "engine/fx/Animation.h"
#include "engine/ui/Text.h"
#include "framework/Kel_Utils.h"
#include "screens/MenuType.h"
#include "screens/UICoinLife.h"
#include "screens/UIType.h"
#include "support/ScreenPicture.h"

namespace overlays_test {
namespace {

using test_support::ScreenPicture;

class OverlayCoinLifeTest : public OverlaysTest {
protected:
    void SetUp() override {
        OverlaysTest::SetUp();
        if (HasFatalFailure()) return;
        manager->CoinLife.Show();
        Frames(1);
    }
    UICoinLife* bar() { return Screen<UICoinLife>(manager->CoinLife); }
    std::string CoinText() { return bar()->_txtCoin->text; }
    std::string LifeText() { return bar()->_txtExtraLife->text; }
    engine::Animation* Clips(const std::string& path) {
        engine::GameObject* part = Part(manager->CoinLife, path);
        return part ? part->GetComponent<engine::Animation>() : nullptr;
    }
    float Scale(const std::string& path) {
        engine::GameObject* part = Part(manager->CoinLife, path);
        return part ? part->transform().localScale().x : -1.0f;
    }
    // The balance goes from `from` to `to` as a purchase or a pick-up changes it.
    static void ChangeGold(std::int64_t from, std::int64_t to) {
        GameInfo::SetGold(from);
        GameInfo::SetGold(to);
    }
    // Runs the count to its end and returns the coin text of every frame, the first one being
    // what RefreshForCoin writes at once.
    std::vector<std::string> CountTexts() {
        std::vector<std::string> texts = {CoinText()};
        for (int i = 0; i < 30 && bar()->IsCounting(); ++i) {
            Frames(1);
            texts.push_back(CoinText());
        }
        EXPECT_FALSE(bar()->IsCounting());
        return texts;
    }
};

TEST_F(OverlayCoinLifeTest, CountRunsThroughTheBlendToTheExactBalanceInAFifthOfASecond) {
    struct Case {
        const char* what;
        std::int64_t from, to;
    };
    const std::vector<Case> cases = {
        {"up", 100, 700},
        {"down", 700, 100},
        {"a single coin", 100, 101},
        {"thousands into millions", 1000, 2000000},
        {"spent to nothing", 980, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChangeGold(c.from, c.to);
        bar()->RefreshForCoin();
        const std::vector<std::string> texts = CountTexts();
        EXPECT_EQ(texts.front(), Kel_Utils::ExchangeNumberForCoins(static_cast<double>(c.from)));
        EXPECT_EQ(texts.back(), Kel_Utils::ExchangeNumberForCoins(static_cast<double>(c.to)));
        // 0.2 s at 60 frames a second, give or take the frame that sees the end.
        EXPECT_GE(texts.size(), 12u);
        EXPECT_LE(texts.size(), 14u);
        EXPECT_EQ(GameInfo::account.GetLastGold(), c.to) << "the count has caught up";
        if (c.from < 1000 && c.to < 1000) {
            // Plain numbers: every frame lies between the two balances, moving one way.
            std::vector<int> values;
            for (const std::string& text : texts) values.push_back(std::stoi(text));
            const auto [lo, hi] = std::minmax(c.from, c.to);
            for (int v : values) {
                EXPECT_GE(v, lo);
                EXPECT_LE(v, hi);
            }
            if (c.to > c.from)
                EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
            else
                EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
            if (std::abs(c.to - c.from) > 100) {
                EXPECT_GE(std::set<int>(values.begin(), values.end()).size(), 10u);
                EXPECT_NEAR(values[6], c.from + (c.to - c.from) / 2, 1) << "halfway at 0.1 s";
            }
        } else if (c.to > 1000000) {
            // The coin format on the way: thousands first, then millions.
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [](const std::string& t) { return t.back() == 'k'; }));
            EXPECT_GE(std::count_if(texts.begin(), texts.end(),
                                    [](const std::string& t) { return t.back() == 'm'; }),
                      2);
        }
    }
}

TEST_F(OverlayCoinLifeTest, ChangesShorterThanAFrameEndAtTheBalance) {
    // One frame longer than the whole count.
    ChangeGold(100, 950);
    bar()->RefreshForCoin();
    engine->RunFrame(0.5);
    EXPECT_FALSE(bar()->IsCounting());
    EXPECT_EQ(CoinText(), "950");

    // Coins that arrive during a count: it starts over from the last change and ends at the
    // newest balance.
    ChangeGold(100, 400);
    bar()->RefreshForCoin();
    Frames(4);
    GameInfo::account.IncreaseGold(5);
    bar()->RefreshForCoin();
    Frames(1);
    EXPECT_EQ(CoinText(), "400") << "from the balance before the latest coin";
    GameInfo::account.IncreaseGold(5);
    bar()->RefreshForCoin();
    EXPECT_EQ(CountTexts().back(), "410");
    EXPECT_EQ(GameInfo::account.GetLastGold(), 410);

    // Another profile's balance is written at once and a running count ends there; the next
    // reset does not count from the old profile's balance.
    ChangeGold(100, 700);
    bar()->RefreshForCoin();
    Frames(3);
    GameInfo::SetGold(54321);
    bar()->RefreshForCoinWithLinkedAccount();
    EXPECT_EQ(CoinText(), Kel_Utils::ExchangeNumberForCoins(54321));
    EXPECT_EQ(CountTexts().back(), Kel_Utils::ExchangeNumberForCoins(54321));
    bar()->Reset();
    EXPECT_EQ(CoinText(), Kel_Utils::ExchangeNumberForCoins(54321));
}

TEST_F(OverlayCoinLifeTest, ResetCountsTheCoinsAndWritesTheLives) {
    GameInfo::account.SetExtraLife(3);
    ChangeGold(0, 12345);
    bar()->Reset();
    EXPECT_EQ(LifeText(), "3");
    EXPECT_EQ(CountTexts().back(), "12.34k");
    GameInfo::account.SetExtraLife(2);
    EXPECT_EQ(LifeText(), "3") << "written when asked";
    bar()->RefreshForExtraLife();
    EXPECT_EQ(LifeText(), "2");
    GameInfo::account.SetExtraLife(0);
    bar()->RefreshForExtraLife();
    EXPECT_EQ(LifeText(), "0");
}

TEST_F(OverlayCoinLifeTest, GroupsComeAndGoWithTheirClips) {
    GameInfo::account.SetExtraLife(1);
    // Both go at once, as the play bar asks: each has its own clip and ends off.
    bar()->RefreshCoinObject(false);
    bar()->RefreshExtraLifeObject(false);
    EXPECT_TRUE(On(manager->CoinLife, "Coin")) << "still shrinking";
    EXPECT_TRUE(Clips("Coin")->IsPlaying("UI_HideCoin"));
    EXPECT_TRUE(Clips("ExtraLife")->IsPlaying("UI_HideExtraLife"));
    Seconds(0.5);
    EXPECT_FALSE(On(manager->CoinLife, "Coin"));
    EXPECT_FALSE(On(manager->CoinLife, "ExtraLife"));
    bar()->RefreshCoinObject(false);
    EXPECT_FALSE(On(manager->CoinLife, "Coin")) << "a hidden group stays hidden";

    bar()->RefreshCoinObject(true);
    bar()->RefreshExtraLifeObject(true);
    EXPECT_TRUE(On(manager->CoinLife, "Coin"));
    EXPECT_TRUE(Clips("Coin")->IsPlaying("UI_ComeCoin"));
    EXPECT_TRUE(Clips("ExtraLife")->IsPlaying("UI_ComeExtraLife"));
    Seconds(0.5);
    EXPECT_FLOAT_EQ(Scale("Coin"), 1.0f);
    EXPECT_FLOAT_EQ(Scale("ExtraLife"), 1.0f);
    bar()->RefreshCoinObject(true);
    EXPECT_FALSE(Clips("Coin")->IsPlaying()) << "a shown group does not come again";

    // Called back while going: it comes back and stays.
    bar()->RefreshCoinObject(false);
    Frames(3);
    bar()->RefreshCoinObject(true);
    Seconds(0.5);
    EXPECT_TRUE(On(manager->CoinLife, "Coin"));
    EXPECT_FLOAT_EQ(Scale("Coin"), 1.0f);

    // The bar switched off (the pause screen) in the middle of a go, and the group asked back
    // meanwhile: it shows at full size when the bar comes back.
    bar()->RefreshCoinObject(false);
    Frames(3);
    manager->CoinLife.gameObject()->SetActive(false);
    bar()->RefreshCoinObject(true);
    manager->CoinLife.Show();
    Seconds(0.5);
    EXPECT_TRUE(On(manager->CoinLife, "Coin"));
    EXPECT_FLOAT_EQ(Scale("Coin"), 1.0f);
    // With the bar off a group goes at once.
    manager->CoinLife.gameObject()->SetActive(false);
    bar()->RefreshCoinObject(false);
    EXPECT_FALSE(On(manager->CoinLife, "Coin"));
}

TEST_F(OverlayCoinLifeTest, LifeGroupComesOnlyWithLives) {
    bar()->RefreshExtraLifeObject(false);
    Seconds(0.5);
    GameInfo::account.SetExtraLife(0);
    bar()->RefreshExtraLifeObject(true);
    Seconds(0.5);
    EXPECT_FALSE(On(manager->CoinLife, "ExtraLife"));
    GameInfo::account.SetExtraLife(2);
    bar()->RefreshExtraLifeObject(true);
    Seconds(0.5);
    EXPECT_TRUE(On(manager->CoinLife, "ExtraLife"));
}

TEST_F(OverlayCoinLifeTest, CoinPulseDoesNotRestartAndShowUnfoldsTheIcon) {
    bar()->PlayCoinAnimation();
    engine::Animation* pulse = Clips("Coin/Icon");
    EXPECT_TRUE(pulse->IsPlaying("UI_Coin"));
    Frames(4);
    const float time = pulse->CurrentTime();
    bar()->PlayCoinAnimation();
    EXPECT_FLOAT_EQ(pulse->CurrentTime(), time) << "a pulse already playing goes on";
    EXPECT_GT(Scale("Coin/Icon"), 1.0f);
    // Switched off mid-pulse, the icon is back at its size when the bar shows again.
    manager->CoinLife.gameObject()->SetActive(false);
    manager->CoinLife.Show();
    EXPECT_FLOAT_EQ(Scale("Coin/Icon"), 1.0f);
}

TEST_F(OverlayCoinLifeTest, TopBarDrivesTheGroupsAndTheCount) {
    GameInfo::account.SetExtraLife(3);
    ChangeGold(0, 640);
    levelScore = 321;
    manager->Top.Show(UIType::Play);
    Seconds(0.5);
    EXPECT_FALSE(On(manager->CoinLife, "Coin"));
    EXPECT_FALSE(On(manager->CoinLife, "ExtraLife"));
    EXPECT_EQ(CoinText(), "640") << "the bar's reset counted the coins";
    EXPECT_EQ(LifeText(), "3");
    // The battle record's slots of the top bar are still its own.
    EXPECT_EQ(Part(manager->Top, "Score")->GetComponent<engine::Text>()->text, "321");

    manager->Top.Show(UIType::Lobby);
    Seconds(0.5);
    EXPECT_TRUE(On(manager->CoinLife, "Coin"));
    EXPECT_TRUE(On(manager->CoinLife, "ExtraLife"));
    EXPECT_FLOAT_EQ(Scale("Coin"), 1.0f);
    EXPECT_FLOAT_EQ(Scale("ExtraLife"), 1.0f);
}

// The lobby of a returning player, drawn headless, with the numbers inside their pills.
class CoinLifeScreenshotTest : public OverlaysTest {
protected:
    void SetUp() override {
        OverlaysTest::SetUp();
        if (HasFatalFailure()) return;
        picture.Build(*engine, "overlays");
    }
    engine::Rect ScreenRect(const std::string& path) {
        return ScreenPicture::RectOf(Part(manager->CoinLife, path));
    }
    // Where the right-aligned number is drawn, in screen pixels (canvas units here).
    engine::Rect InkRect(const std::string& path) {
        const engine::Rect box = ScreenRect(path);
        const engine::Vector2 size =
            Part(manager->CoinLife, path)->GetComponent<engine::Text>()->GetPreferredSize();
        return {box.x + box.width - size.x, box.y + (box.height - size.y) / 2, size.x, size.y};
    }
    // Pixels as bright as the white digits in a rectangle of the last shot.
    int WhitePixels(engine::Rect r) const {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                const SDL_Color c = picture.At(x, y);
                n += c.r > 235 && c.g > 235 && c.b > 235;
            }
        return n;
    }
    static bool Apart(engine::Rect a, engine::Rect b) {
        return a.x + a.width <= b.x || b.x + b.width <= a.x;
    }

    ScreenPicture picture;
};

TEST_F(CoinLifeScreenshotTest, ReturningPlayersLobbyShowsCoinsAndLives) {
    // A profile from an earlier session, as the start-up loads it.
    GameInfo::account.set_level(23);
    GameInfo::account.set_bestScore(187340);
    GameInfo::account.SetExtraLife(3);
    GameInfo::SetGold(12345);
    GameInfo::account.playerInfo.skins = {1};
    GameInfo::account.playerInfo.selectedSkins = {1};
    // The lobby state's screens.
    manager->Title.Show();
    manager->Swipe.Show();
    manager->Menu.Show(MenuType::Lobby);
    manager->Top.Show(UIType::Lobby);
    Seconds(1.0);
    ASSERT_EQ(Screen<UICoinLife>(manager->CoinLife)->_txtCoin->text, "12.34k");
    ASSERT_EQ(Screen<UICoinLife>(manager->CoinLife)->_txtExtraLife->text, "3");

    ASSERT_NO_FATAL_FAILURE(picture.Shoot("lobby_coin_life"));

    for (const std::string group : {"Coin", "ExtraLife"}) {
        SCOPED_TRACE(group);
        const engine::Rect pill = ScreenRect(group);
        const engine::Rect icon = ScreenRect(group + "/Icon");
        const engine::Rect ink = InkRect(group + "/Text");
        EXPECT_TRUE(ScreenPicture::Inside(ink, pill)) << "the number stays inside its pill";
        EXPECT_TRUE(Apart(ink, icon)) << "the number clears the icon";
        EXPECT_GT(WhitePixels(ink), 200) << "white digits drawn";
        EXPECT_GT(pill.y, 1920 - 200) << "in the top band";
    }
    // The pills sit side by side in the right corner, clear of the options button.
    EXPECT_GT(ScreenRect("Coin").x, ScreenRect("ExtraLife").x + ScreenRect("ExtraLife").width);
    EXPECT_GT(ScreenRect("ExtraLife").x, 200);
}

}  // namespace
}  // namespace overlays_test
