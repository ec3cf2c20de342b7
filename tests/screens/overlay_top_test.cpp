// The top bar on its real template: level markers, gauge, score formats, and what each phase
// shows together with the pause button and the coin-and-life bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OverlaysFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "screens/MenuType.h"
#include "screens/UIMenu.h"
#include "screens/UITop.h"
#include "screens/UIType.h"

namespace overlays_test {
namespace {

// Reads the live bar through the manager, so every check sees what a player would see rather than
// a value the test has set itself. The fixture holds no state of its own.
class OverlayTopTest : public OverlaysTest {
protected:
    UITop* top() { return Screen<UITop>(manager->Top); }
    std::string Text(const std::string& path) {
        engine::GameObject* part = Part(manager->Top, path);
        auto* text = part ? part->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    float Fill() { return top()->imgGauge->fillAmount; }
};

// A marker replaces the number on its side. At level 9 the left side is plain, but the next level,
// 10, is a multiple of ten, so the right side shows speed up. At 14 the next is 15, a multiple of
// five alone, so speed down. 20 divides by both and speed up wins.
TEST_F(OverlayTopTest, EveryTenthLevelShowsSpeedUpAndEveryOtherFifthSpeedDown) {
    struct Case {
        int level;
        bool currentNumber, lUp, lDown;
        bool nextNumber, rUp, rDown;
    };
    const std::vector<Case> cases = {
        {10, false, true, false, true, false, false}, {9, true, false, false, false, true, false},
        {15, false, false, true, true, false, false}, {14, true, false, false, false, false, true},
        {20, false, true, false, true, false, false}, {7, true, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GameInfo::account.set_level(c.level);
        // The level is set before the show, and the row is read straight after it with no frames
        // between, so the markers must be right from the moment the bar opens.
        manager->Top.Show(UIType::Play);
        EXPECT_EQ(On(manager->Top, "Level/CurrentLevel/Text"), c.currentNumber);
        EXPECT_EQ(On(manager->Top, "Level/L_SpeedUp"), c.lUp);
        EXPECT_EQ(On(manager->Top, "Level/L_SpeedDown"), c.lDown);
        EXPECT_EQ(On(manager->Top, "Level/NextLevel/Text"), c.nextNumber);
        EXPECT_EQ(On(manager->Top, "Level/R_SpeedUp"), c.rUp);
        EXPECT_EQ(On(manager->Top, "Level/R_SpeedDown"), c.rDown);
        if (c.currentNumber) {
            EXPECT_EQ(Text("Level/CurrentLevel/Text"), std::to_string(c.level));
        }
        if (c.nextNumber) {
            EXPECT_EQ(Text("Level/NextLevel/Text"), std::to_string(c.level + 1));
        }
    }
    // Level 0 leaves the block as it was.
    GameInfo::account.set_level(0);
    // The expected 7 and 8 are what the last case, level 7, left on the row. Reordering or
    // extending the cases changes these two texts.
    top()->RefreshForLevel();
    EXPECT_EQ(Text("Level/CurrentLevel/Text"), "7");
    EXPECT_EQ(Text("Level/NextLevel/Text"), "8");
}

TEST_F(OverlayTopTest, GaugeMovesToItsValueInAThirdOfASecondAndResetEmptiesIt) {
    GameInfo::account.set_level(3);
    manager->Top.Show(UIType::Play);
    Seconds(0.5);
    // 3 of 4 gives 0.75. The value and the battle record take it at once, while the image's fill
    // catches up over the following frames.
    top()->RefreshForGauge(3, 4);
    EXPECT_FLOAT_EQ(top()->GaugeValue(), 0.75f);
    EXPECT_FLOAT_EQ(battleGauge, 0.75f) << "the battle record gets the value too";
    Frames(1);
    EXPECT_GT(Fill(), 0.0f);
    EXPECT_LT(Fill(), 0.75f) << "moves, does not jump";
    // With the single frame above this makes 21 frames, by which the fill must have arrived and
    // the moving flag must be down again.
    Frames(20);
    EXPECT_FLOAT_EQ(Fill(), 0.75f);
    EXPECT_FALSE(top()->isRefreshGauge);

    // The value drops to 0 at once here too, and the fill again gets 21 frames to follow it down.
    top()->Reset();
    EXPECT_FLOAT_EQ(top()->GaugeValue(), 0.0f) << "a maximum of 0 gives 0";
    EXPECT_FLOAT_EQ(battleGauge, 0.0f);
    Frames(21);
    EXPECT_FLOAT_EQ(Fill(), 0.0f);

    // Showing the bar empties the gauge at once and stops it moving.
    top()->RefreshForGauge(1, 2);
    // Five frames in, the fill is still on its way to 0.5. A show that only set a new target would
    // leave a part-filled gauge here.
    Frames(5);
    manager->Top.Show(UIType::Play);
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
}

// The gauge colour follows the flag of the level's table row and the score colour follows the
// chosen background, so both are set before each show.
TEST_F(OverlayTopTest, GaugeAndScoreTakeTheLevelAndBackgroundColours) {
    GameInfo::SetBackgroundIndex(2);
    const std::string scoreColor = TableManager::GetTblBackGround(2)->scoreColor;
    for (int level : {7, 10}) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameInfo::account.set_level(level);
        const bool flagged = TableManager::GetTblLevelDesign(level)->flag != 0;
        manager->Top.Show(UIType::Play);
        EXPECT_EQ(top()->imgGauge->color, Kel_Utils::HexToRGBColor(flagged ? "8054ff" : "FF4021"));
        EXPECT_EQ(top()->txtScore->color, Kel_Utils::HexToRGBColor(scoreColor));
    }
    // Guards the loop above: if both levels carried the same flag, one of the two gauge colours
    // would go untested.
    EXPECT_NE(TableManager::GetTblLevelDesign(10)->flag, 0) << "the table flags level 10";
    EXPECT_EQ(TableManager::GetTblLevelDesign(7)->flag, 0);
}

// The format keeps 99999 in full but shortens 123456 to thousands with two rounded decimals,
// 123.46k. Millions and billions take m and b in the same way.
TEST_F(OverlayTopTest, ScoreUsesTheScoreFormatAndALevelClearCanSetTheBest) {
    manager->Top.Show(UIType::Play);
    Seconds(0.5);
    levelScore = 123456;
    top()->RefreshForScore();
    EXPECT_EQ(Text("Score"), "123.46k");
    EXPECT_TRUE(top()->animScore->IsPlaying()) << "the pulse";
    levelScore = 99999;
    top()->RefreshScoreForReset();
    EXPECT_EQ(Text("Score"), "99999");

    // In the level-clear bar a score that reaches the best becomes the best, without a pulse.
    GameInfo::account.set_bestScore(12345678);
    // From here the same RefreshForScore call takes the level-clear route: it compares the score
    // with the best and leaves the pulse out.
    top()->RefreshForUIActive(UIType::LevelClear);
    // Lets the pulse started above run out, so a pulse seen after the next refresh could only be a
    // new one.
    Seconds(0.5);
    levelScore = 10000000;
    top()->RefreshForScore();
    EXPECT_EQ(Text("Score"), "10.00m") << "below the best: the level score";
    EXPECT_FALSE(top()->animScore->IsPlaying());
    EXPECT_EQ(GameInfo::account.bestScore(), 12345678);
    // At equality the best and the level score are the same number, and 12.345678 million rounds
    // up to 12.35m.
    levelScore = 12345678;
    top()->RefreshForScore();
    EXPECT_EQ(GameInfo::account.bestScore(), 12345678);
    EXPECT_EQ(Text("Score"), "12.35m");
    levelScore = 23456789;
    top()->RefreshForScore();
    EXPECT_EQ(GameInfo::account.bestScore(), 23456789);
    EXPECT_EQ(Text("Score"), "23.46m");

    // One short of ten billion: the unit is billions, and 9.999999999 then rounds up to 10.00.
    GameInfo::account.set_bestScore(9999999999);
    top()->RefreshForBestScore();
    EXPECT_EQ(Text("Score"), "10.00b");
}

// The rows form one continuous run: each phase is applied on top of what the previous one left, so
// a part that a phase forgets to switch back shows up in the next row. Keep the order when adding
// a phase.
TEST_F(OverlayTopTest, EachPhaseShowsItsPartsWithThePauseButtonAndCounters) {
    GameInfo::account.set_level(4);
    GameInfo::account.SetExtraLife(1);  // the life counter comes in only with lives
    struct Case {
        UIType type;
        bool level, score, pauseButton, coin, life;
    };
    // Each phase after the one before, as a level goes: lobby, play, fail, retry, play, clear,
    // next level, play, fail, score board.
    const std::vector<Case> cases = {
        {UIType::Lobby, false, false, false, true, true},
        {UIType::Play, true, true, true, false, false},
        {UIType::LevelFail, true, true, false, true, true},
        {UIType::Retry, true, true, true, true, false},
        {UIType::Play, true, true, true, false, false},
        {UIType::LevelClear, false, true, false, true, false},
        {UIType::LevelClearNextLevel, true, true, false, false, false},
        {UIType::Play, true, true, true, false, false},
        {UIType::LevelFail, true, true, false, true, true},
        {UIType::ScoreBoard, false, false, false, true, true},
    };
    // Only this call opens the bar. The loop then changes phase on the open bar with
    // RefreshForUIActive, starting with the phase it is already in.
    manager->Top.Show(UIType::Lobby);
    for (const Case& c : cases) {
        SCOPED_TRACE("UIType " + std::to_string(static_cast<int>(c.type)));
        top()->RefreshForUIActive(c.type);
        EXPECT_EQ(top()->currentUIType, c.type);
        Seconds(0.5);  // the pause button's and the bar's clips
        EXPECT_EQ(On(manager->Top, "Level"), c.level);
        EXPECT_EQ(On(manager->Top, "Score"), c.score);
        EXPECT_EQ(manager->PauseButton.IsShow(), c.pauseButton);
        EXPECT_EQ(On(manager->CoinLife, "Coin"), c.coin);
        EXPECT_EQ(On(manager->CoinLife, "ExtraLife"), c.life);
        // The counters never cover the level row or the score.
        if (c.level && (c.coin || c.life)) {
            // Rectangles are read straight after this, so the layouts have to be brought up to
            // date first.
            engine::Canvas::UpdateAllLayouts();
            // The counters and the bar are separate screens, so their parts can only be compared
            // in screen coordinates.
            auto rectOf = [](UIEntity& entity, const char* path) {
                return entity.gameObject()
                    ->Find(path)
                    ->GetComponent<engine::RectTransform>()
                    ->GetScreenRect();
            };
            // The comparisons are strict, so rectangles that merely touch do not overlap: one from
            // 0 to 10 and one from 10 to 20 pass.
            auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
                return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                       b.y < a.y + a.height;
            };
            // Both counters are measured even when the phase shows just one of them, so the place
            // of the hidden one has to be clear as well.
            for (const char* counter : {"Coin", "ExtraLife"})
                for (const char* circle : {"Level/CurrentLevel", "Level/NextLevel", "Score"})
                    EXPECT_FALSE(
                        overlap(rectOf(manager->CoinLife, counter), rectOf(manager->Top, circle)))
                        << counter << " over " << circle;
        }
        // The level-clear phase also opens the menu, in its own level-clear form.
        if (c.type == UIType::LevelClear) {
            EXPECT_TRUE(manager->Menu.IsShow());
            EXPECT_EQ(Screen<UIMenu>(manager->Menu)->menuType, MenuType::LevelClear);
        }
    }
    // After the score board folded the bar, the next show opens it again.
    EXPECT_LT(manager->Top.gameObject()->transform().localScale().y, 1.0f);
    // The score board phase left the bar's vertical scale below 1, so this show has to restore the
    // scale as well as the parts.
    manager->Top.Show(UIType::Play);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(manager->Top.gameObject()->transform().localScale().y, 1.0f);
    EXPECT_TRUE(On(manager->Top, "Score"));
}

TEST_F(OverlayTopTest, ShowBringsThePauseButtonAndCountersAndHideClosesAfterItsClip) {
    manager->Top.Show(UIType::Play);
    EXPECT_TRUE(manager->PauseButton.IsShow());
    EXPECT_TRUE(manager->CoinLife.IsShow());
    Seconds(0.5);
    // Hide only starts the closing clip. The bar still counts as shown right after the call and
    // stops doing so once the clip has ended.
    manager->Top.Hide();
    EXPECT_TRUE(manager->Top.IsShow());
    Seconds(0.5);
    EXPECT_FALSE(manager->Top.IsShow());
    // Shown again with its score up: it is not left folded by the closing clip.
    manager->Top.Show(UIType::Play);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(manager->Top.gameObject()->transform().localScale().y, 1.0f);
}

}  // namespace
}  // namespace overlays_test
