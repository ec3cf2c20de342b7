// The score board after a failed level and the level-clear screen, on the real screens loaded
// in the game's order: scores and the daily badge, the bonus and its video, the level block,
// every way of closing (each runs the caller's action exactly once), and pictures of both over
// the play field (screenshots/screens/).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "StoredScreensTest.h"
#include "battle/BattleInfo.h"
#include "data/DateTime.h"
#include "data/Defines.h"
#include "data/LocalDataStorage.h"
#include "data/Settings.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/ScenePlayStateIntro.h"
#include "flow/presentation/Effect.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "screens/UILevelClear.h"
#include "screens/UIScoreBoard.h"
#include "screens/UITop.h"
#include "screens/UIUpgrade.h"
#include "support/FakeRewardedVideo.h"
#include "support/ScreenPicture.h"

namespace screens_test {
namespace {

using test_support::ScreenPicture;

constexpr const char* kUid = "player-1";

// Opens the real result screens on a known account, battle record and balance. What the screens do
// is then read back from three recordings: sounds for what was played, log for the analytics
// events and trace for the games-service reports. OpenBoard clears all three, so a check speaks of
// the latest board.
class ResultsTest : public StoredScreensTest {
protected:
    void SetUp() override {
        StoredScreensTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the manager is used.
        if (HasFatalFailure()) return;
        // In the intro's order, so the blur lies under the result screens as in the game.
        for (UIEntity* entity : ScenePlayStateIntro::ScreensToLoad(*manager, false))
            entity->LoadAsync();
        // The wait is bounded, so a load that never finishes ends in the assertion below rather
        // than in a hang.
        for (int i = 0; i < 20 && !ResourcesLoader::Instance()->isDone(); ++i) Settle();
        ASSERT_TRUE(ResourcesLoader::Instance()->isDone());
        // The pools must be ready before a screen opens, because the tests count the free effects
        // before and after a screen takes one.
        for (const char* pool : {"FX_UI_Score", "FX_UI_LevelClear", "Particle_Coin"})
            ObjectPoolManager::Instance()->CreatePrefabsLoadAsync("Prefabs/Effects", pool, 2);
        for (int i = 0; i < 20 && !ObjectPoolManager::Instance()->CanPoolLoad("Particle_Coin"); ++i)
            Settle();
        ASSERT_TRUE(ObjectPoolManager::Instance()->CanPoolLoad("FX_UI_LevelClear"));

        // The record is shared through GameInfo, so each test gets a fresh one: no coins, score or
        // failure row carries over from the test before.
        GameInfo::battleInfo = std::make_shared<BattleInfo>();
        Account& account = GameInfo::account;
        account.uid = kUid;
        account.playerInfo.cannons = {1};
        account.playerInfo.level = 12;  // past the upgrade tutorial
        account.set_bps(2);
        // The daily badge cases are measured from this noon: eight in the morning of the same day
        // is today, ten in the evening of the day before is not.
        GameInfo::ServerTime = At(2024, 3, 14, 12);
        GameInfo::SetServerTimeElapsedSource(nullptr);
        auto& balance = GameInfo::configInfo.balance.selectedConfig;
        balance.bgp = 0;  // no big bonus unless a test asks
        balance.bgp_m = 2.0f;
        balance.bonusVa1 = 10.0f;
        // With 0 here the price candidate of the bonus is a flat 100, so tests that do not care
        // about the bonus need not know the upgrade prices.
        balance.bonusVa2 = 0.0f;
        UIHooks::playOneShot = [this](const std::string& name) { sounds.push_back(name); };
        // The board opens in the failure state, where an unclaimed back key offers nothing.
        UIHooks::currentScenePlayState = [] { return ScenePlayState::ScenePlayStateFail; };
        // Drops what loading wrote, so a test counts only reports made after the setup.
        trace.clear();
    }
    void TearDown() override {
        // The base takes its part down first, while the battle record still exists. The record is
        // let go last.
        StoredScreensTest::TearDown();
        GameInfo::battleInfo.reset();
    }

    static DateTime At(int year, int month, int day, int hour) {
        // Fields that form no date have no value, so a mistyped case stops here rather than
        // comparing against a wrong time.
        return DateTimes::FromLocalFields(year, month, day, hour, 0, 0).value();
    }
    static BattleInfo& Battle() { return BattleInfo::Current(); }
    UIScoreBoard* Board() { return manager->ScoreBoard.GetComponent<UIScoreBoard>(); }
    UILevelClear* Clear() { return manager->LevelClear.GetComponent<UILevelClear>(); }

    // The failure state's call, with the level's score; the opening clip ends.
    UIScoreBoard* OpenBoard(std::int64_t score) {
        // Show is given only the closing action, so the score has to be in the battle record
        // before the board opens.
        Battle().SetCurrentLevelScore(score);
        sounds.clear();
        trace.clear();
        log.lines.clear();
        // The action only counts its runs. moveNext is not cleared here, so a test with several
        // boards either adds them up or sets it back itself.
        manager->ScoreBoard.Show([this] { ++moveNext; });
        // These 0.4 seconds count toward every later time in a test: a board is already 0.4
        // seconds old when OpenBoard returns.
        Seconds(0.4);
        EXPECT_TRUE(manager->ScoreBoard.IsShow());
        return Board();
    }
    // Past the prompt's delay and growth.
    void WaitForPrompt() { Seconds(2.0); }
    void CloseBoard() {
        WaitForPrompt();
        Tap(Part(manager->ScoreBoard, "Button_TapToContinue"));
        Seconds(0.5);
        // A failed assertion here leaves only this helper, and the calling test goes on with its
        // next line.
        ASSERT_FALSE(manager->ScoreBoard.IsShow());
    }
    // No video is on offer until a test calls this, and then the board shows no bonus button.
    void InstallVideo() { video.Install(); }

    // A part under a switched-off parent counts as hidden. So does a part that does not exist,
    // which means that expecting false says nothing about whether the path is right.
    bool Active(UIEntity& entity, const std::string& path) {
        engine::GameObject* part = Part(entity, path);
        return part && part->activeInHierarchy();
    }
    float ScaleOf(UIEntity& entity, const std::string& path) {
        engine::GameObject* part = Part(entity, path);
        // Gives -1 for a missing part, which fails against the 0 and the 1 the tests compare with.
        return part ? part->transform().localScale().x : -1.0f;
    }
    bool Sounded(const std::string& name) const {
        return std::find(sounds.begin(), sounds.end(), name) != sounds.end();
    }
    // Counts the log lines that end in the full phrase, so whatever stands before it does not
    // matter and an event whose name merely starts the same is not counted.
    int Sent(const std::string& event) const {
        const std::string tail = "Dropped, no backend: " + event;
        return static_cast<int>(
            std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& l) {
                // The length is checked first, because the subtraction below is unsigned and would
                // wrap around on a line shorter than the phrase.
                return l.second.size() >= tail.size() &&
                       l.second.compare(l.second.size() - tail.size(), tail.size(), tail) == 0;
            }));
    }
    // The games-service reports of this kind ("score", "unlock") as their id.
    std::vector<std::string> Games(const std::string& op) const {
        // Score reports carry a leaderboard id and the other kinds an achievement id, so the field
        // to read depends on the operation asked for.
        std::vector<std::string> out;
        for (const auto& line : trace)
            if (line["kind"] == "games" && line["op"] == op)
                out.push_back(line[op == "score" ? "leaderboard" : "achievement"]);
        return out;
    }
    bool Unlocked(int group) const {
        const auto key = TableManager::GetAchievementkey(group);
        const auto unlocks = Games("unlock");
        // A group with no key in the table counts as not unlocked.
        return key && std::find(unlocks.begin(), unlocks.end(), *key) != unlocks.end();
    }
    // The particles per second of the score effect a screen holds; 0 without one.
    static float ParticleRate(MnIPools* effect) {
        // A screen without an effect, an effect without an object and an object that is switched
        // off all give 0, so a positive rate means that particles are really coming.
        engine::GameObject* object = effect ? effect->PoolObject() : nullptr;
        auto* particles = object ? object->GetComponent<engine::ParticleSystem>() : nullptr;
        return particles && object->activeSelf() ? particles->rateOverTime : 0.0f;
    }
    std::size_t FreeEffects(const std::string& pool) {
        // Objects waiting in the pool are inactive. The count falls by one when a screen takes an
        // effect and rises again when the screen gives it back.
        return ObjectPoolManager::Instance()->GetDeactiveObject(pool).size();
    }
    // Reads the profile back from the encrypted store, so it shows what was really saved and not
    // what the account holds in memory. Empty when nothing has been saved.
    static std::optional<PlayerInfo> SavedProfile() {
        if (!LocalDataStorage::HasPlayerData()) return std::nullopt;
        return PlayerInfo::FromJson(
            LocalDataStorage::EncryptedStore().GetString(LocalDataStorage::kPlayerDataKey));
    }

    std::vector<std::string> sounds;
    // How many times the board's closing action has run.
    int moveNext = 0;
    // Plays the part of the video ad: it counts its shows, and the test decides when it closes and
    // whether the reward was earned.
    test_support::FakeRewardedVideo video;
};

// --- Score board: scores ---

TEST_F(ResultsTest, FirstScoreBecomesTheBestQuietlyAndTheNextEqualOrHigherOneIsCelebrated) {
    // The first score beats a best of 0 but is taken over without sound, report or line. After
    // that a score equal to the best is celebrated as well. A lower one shows the best it missed,
    // so 3000 after 5000 gives a line ending in 5000.
    struct Case {
        const char* name;
        std::int64_t score;
        std::int64_t bestAfter;
        bool lineShown;
        std::string line;  // "" when hidden
        bool celebrated;
    };
    // One run of boards, each starting from the best the one before left.
    const std::vector<Case> cases = {
        {"first ever", 5000, 5000, false, "", false},
        {"equal", 5000, 5000, true, English(54), true},
        {"lower", 3000, 5000, true, English(53) + " : 5000", false},
        {"higher", 123456, 123456, true, English(54), true},
    };
    // The rows depend on this start: with any earlier best the first score would no longer be the
    // quiet one.
    ASSERT_EQ(GameInfo::account.bestScore(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIScoreBoard* board = OpenBoard(c.score);
        EXPECT_EQ(TextOf(manager->ScoreBoard, "Panel/Text_Score"),
                  Kel_Utils::ExchangeNumberForScore(c.score));
        EXPECT_EQ(GameInfo::account.bestScore(), c.bestAfter);
        EXPECT_EQ(board->_isBestScore, c.celebrated);
        EXPECT_EQ(Active(manager->ScoreBoard, "Panel/BestScore"), c.lineShown);
        if (c.lineShown) {
            EXPECT_EQ(TextOf(manager->ScoreBoard, "Panel/BestScore"), c.line);
        }
        EXPECT_TRUE(Sounded("score_normal"));
        EXPECT_EQ(Sounded("score_best"), c.celebrated);
        // Only a celebrated board reports to the leaderboard, so the first score ever, though it
        // becomes the best, sends nothing.
        EXPECT_EQ(Games("score"), c.celebrated
                                      ? std::vector<std::string>{Defines::leaderboard_GoogleScore()}
                                      : std::vector<std::string>{});
        EXPECT_EQ(Unlocked(UIScoreBoard::kBestScoreAchievementGroup), c.celebrated);
        EXPECT_FLOAT_EQ(ParticleRate(board->_effect), c.celebrated ? 20.0f : 8.0f);
        // The line comes in with its clip after the board's opening.
        Seconds(0.5);
        if (c.lineShown) {
            EXPECT_FLOAT_EQ(ScaleOf(manager->ScoreBoard, "Panel/BestScore"), 1.0f);
        }
        CloseBoard();
    }
    // Four boards were opened and closed, so the action must have run four times, once for each.
    EXPECT_EQ(moveNext, static_cast<int>(cases.size()));
}

// On the same day the daily score has to be beaten: 500 against 400 wins, 500 against 500 does
// not. On a new day the old value no longer counts, so 500 replaces 800. The whole date decides,
// not just the day of the month, and an unreadable date counts as a new day. A score of 0 never
// earns the badge.
TEST_F(ResultsTest, DailyBestBadgeAfterTheGaugeHasFilled) {
    struct Case {
        const char* name;
        std::string lastPlayDate;
        std::int64_t daily;
        std::int64_t score;
        bool badge;
        std::int64_t dailyAfter;
    };
    const std::string today = DateTimeText::Format(At(2024, 3, 14, 8));
    const std::vector<Case> cases = {
        {"beaten today", today, 400, 500, true, 500},
        {"not beaten today", today, 800, 500, false, 800},
        {"equalled today", today, 500, 500, false, 500},
        {"first of the day", DateTimeText::Format(At(2024, 3, 13, 22)), 800, 500, true, 500},
        {"same day, other month", DateTimeText::Format(At(2024, 2, 14, 8)), 800, 500, true, 500},
        {"no daily score yet", today, 0, 500, true, 500},
        {"unreadable last play", "yesterday", 800, 500, true, 500},
        {"no score", DateTimeText::Format(At(2024, 3, 13, 22)), 800, 0, false, 800},
    };
    // Far above every score in the cases, so no celebration of a new best mixes with the badge.
    GameInfo::account.set_bestScore(100000);
    Battle().SetCurrentLevelGauge(1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameInfo::account.playerInfo.lastPlayDate = c.lastPlayDate;
        GameInfo::account.set_dailyScore(c.daily);
        OpenBoard(c.score);
        // The daily score is settled as the board opens, well before the badge can be seen.
        EXPECT_EQ(GameInfo::account.dailyScore(), c.dailyAfter);
        // Now 1.4 seconds after opening, inside the gauge's two seconds. The next wait brings it
        // to 2.4, past the end.
        Seconds(1.0);
        EXPECT_FALSE(Active(manager->ScoreBoard, "Panel/DailyBadge")) << "not before the gauge";
        Seconds(1.0);
        EXPECT_EQ(Active(manager->ScoreBoard, "Panel/DailyBadge"), c.badge);
        EXPECT_EQ(Sounded("Dailey1"), c.badge);
        CloseBoard();
    }
}

TEST_F(ResultsTest, GaugeEasesToTheLevelsProgressWithItsRate) {
    Battle().SetCurrentLevelGauge(0.625f);
    GameInfo::account.set_bestScore(1000);
    OpenBoard(10);
    // Halfway through its two seconds the ease stands at half the way.
    Seconds(1.0 - 0.4);
    // 0.4 seconds passed in OpenBoard and 0.6 here, so one of the two seconds is gone and half of
    // 0.625 is due. The tolerance leaves room for the length of a frame.
    auto* gauge = Part(manager->ScoreBoard, "Panel/Level/Gauge")->GetComponent<engine::Image>();
    EXPECT_NEAR(gauge->fillAmount, 0.3125f, 0.01f);
    // At 2.2 seconds the ease is over, so the final fill can be compared without a tolerance. The
    // rate of 62.5 is shown as 62%.
    Seconds(1.2);
    EXPECT_FLOAT_EQ(gauge->fillAmount, 0.625f);
    EXPECT_EQ(TextOf(manager->ScoreBoard, "Panel/Level/RateBox/Text_Rate"), "62%");
    auto* box =
        Part(manager->ScoreBoard, "Panel/Level/RateBox")->GetComponent<engine::RectTransform>();
    // The box travels with the end of the gauge from -210 to 210, so 0.625 puts it at 262.5 - 210
    // = 52.5.
    EXPECT_FLOAT_EQ(box->anchoredPosition().x, 0.625f * 420 - 210);

    // Reopened, it starts from empty again.
    CloseBoard();
    // Calls Show directly, because OpenBoard would let 0.4 seconds pass and the gauge would
    // already have left 0.
    manager->ScoreBoard.Show([] {});
    EXPECT_EQ(gauge->fillAmount, 0.0f);
    EXPECT_EQ(TextOf(manager->ScoreBoard, "Panel/Level/RateBox/Text_Rate"), "0%");
}

// --- Level block (both screens) ---

TEST_F(ResultsTest, LevelBlockMarksSpeedLevelsAndColoursFlaggedLevels) {
    // One side shows either its number or one marker. The colour follows the level being played,
    // not the next one: 9 leads to a speed level yet keeps the plain colour, 10 takes the flagged
    // one.
    struct Case {
        int level;
        const char* leftShown;  // "Text" for the number, else the marker
        const char* rightShown;
        bool flagged;
    };
    GameInfo::account.set_bestScore(1000);
    for (const Case& c :
         {Case{9, "Text", "R_SpeedUp", false}, Case{10, "L_SpeedUp", "Text", true},
          Case{14, "Text", "R_SpeedDown", false}, Case{15, "L_SpeedDown", "Text", true}}) {
        SCOPED_TRACE(c.level);
        GameInfo::account.playerInfo.level = c.level;
        OpenBoard(10);
        // Both screens are opened at the same level, so one set of checks can run over the two
        // copies of the block.
        manager->LevelClear.Show([] {});
        // The block hangs under the panel on the score board and directly under the root on the
        // level-clear screen, hence the two path prefixes.
        for (auto [entity, block] : {std::pair{&manager->ScoreBoard, std::string("Panel/Level/")},
                                     std::pair{&manager->LevelClear, std::string("Level/")}}) {
            SCOPED_TRACE(entity->name);
            const std::string left = c.leftShown;
            const std::string right = c.rightShown;
            EXPECT_EQ(Active(*entity, block + "CurrentLevel/Text"), left == "Text");
            EXPECT_EQ(Active(*entity, block + "NextLevel/Text"), right == "Text");
            // All the markers are checked, not just the expected one, so a marker left on from an
            // earlier level is found.
            for (const char* marker : {"L_SpeedUp", "L_SpeedDown"})
                EXPECT_EQ(Active(*entity, block + marker), left == marker) << marker;
            for (const char* marker : {"R_SpeedUp", "R_SpeedDown"})
                EXPECT_EQ(Active(*entity, block + marker), right == marker) << marker;
            if (left == "Text") {
                EXPECT_EQ(TextOf(*entity, block + "CurrentLevel/Text"), std::to_string(c.level));
            }
            if (right == "Text") {
                EXPECT_EQ(TextOf(*entity, block + "NextLevel/Text"), std::to_string(c.level + 1));
            }
            const engine::Color colour =
                Part(*entity, block + "Gauge")->GetComponent<engine::Image>()->color;
            EXPECT_EQ(colour, Kel_Utils::HexToRGBColor(c.flagged ? "8054ff" : "FF4021"));
        }
        // Switched off directly, without going through its own closing, which has to wait for the
        // celebration.
        manager->LevelClear.gameObject()->SetActive(false);
        CloseBoard();
    }
}

// --- Score board: bonus ---

TEST_F(ResultsTest, BonusIsTheMiddleCandidateCappedAt999000) {
    // Three candidates are formed: the coins of the last two clears plus 100; the level's coins
    // plus level × bonusVa1 plus 200; and the upgrade prices ÷ bonusVa2 plus 100. The middle one
    // is paid, up to 999000. In the second case bonusVa1 counts as a whole 10, so 6 levels add 60.
    // In the last the middle is 1400100, which the limit cuts down.
    struct Case {
        const char* name;
        std::vector<int> clearedCoins;  // coins of the last cleared levels
        int levelCoins;
        int level;
        float bonusVa1;
        float bonusVa2;
        std::int64_t expected;  // -1: the upgrade prices ÷ bonusVa2 + 100
        const char* shown;
    };
    const std::vector<Case> cases = {
        // 100, 280, and 100 for a bonusVa2 of 0.
        {"bonusVa2 0 gives 100", {}, 50, 3, 10.0f, 0.0f, 100, "+100"},
        // 116 (7 + 9 + 100), 250 + 60 + 200 = 510, 100.
        {"golds of the last two clears", {5, 7, 9}, 250, 6, 10.9f, 0.0f, 116, "+116"},
        // 100, 200 + 12 × 1000 + ... = 12200, prices ÷ 1 + 100: the prices.
        {"prices in the middle", {}, 0, 12, 1000.0f, 1.0f, -1, nullptr},
        {"capped", {700000, 700000}, 2000000, 12, 10.0f, 0.0f, 999000, "+999k"},
    };
    GameInfo::account.set_bestScore(100000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameInfo::account.playerInfo.level = c.level;
        auto& balance = GameInfo::configInfo.balance.selectedConfig;
        balance.bonusVa1 = c.bonusVa1;
        balance.bonusVa2 = c.bonusVa2;
        // The record gathers cleared coins from row to row, so it is emptied before this row's are
        // added.
        Battle().ResetToTotalGoldAfterGameStart();
        for (int gold : c.clearedCoins) Battle().AddTotalGoldsAfterGameStart(gold);
        Battle().set_totalCoinsObtainedFromTheStage(c.levelCoins);
        std::int64_t expected = c.expected;
        // The prices are read after the level and balance of the row are set, so the expectation
        // follows the tables and needs no fixed number here.
        if (expected < 0) {
            std::int64_t prices = 0;
            for (int tab = 0; tab < 4; ++tab) prices += UIUpgrade::GetPrice(tab);
            // The row only tests the price candidate while it lies strictly between the other two,
            // 100 and 12200. A change in the price table that breaks this stops the test here.
            ASSERT_GT(prices + 100, 100);
            ASSERT_LT(prices + 100, 12200);
            expected = prices + 100;
        }
        UIScoreBoard* board = OpenBoard(10);
        EXPECT_EQ(board->_bonusGold, expected);
        EXPECT_EQ(TextOf(manager->ScoreBoard, "Panel/Bonus/Text_Bonus"),
                  c.shown ? std::string(c.shown)
                          : "+" + Kel_Utils::ExchangeNumberForCoins(static_cast<double>(expected)));
        // OpenBoard cleared the log, so this is one event for this opening and not a running
        // total.
        EXPECT_EQ(Sent("play_end"), 1);
        CloseBoard();
    }
}

// The draw belongs to a row of failures at one level. The second and third failure at 5 get no new
// draw, 6 starts a new row, and going back to 5 starts another, because the failure at 6 came
// between.
TEST_F(ResultsTest, BigBonusIsDrawnOnceForARowOfFailuresAtOneLevel) {
    auto& balance = GameInfo::configInfo.balance.selectedConfig;
    balance.bgp = 200;  // the draw always succeeds
    balance.bgp_m = 1.5f;
    balance.bonusVa1 = 1000.0f;
    GameInfo::account.set_bestScore(100000);
    // Set once, before the first board. That board has to clear it, and the later ones must leave
    // it cleared.
    Battle().isUsePaused = true;
    // Largest candidate: level coins 0 + level × 1000 + 200.
    auto bigAt = [](int level) { return static_cast<std::int64_t>((level * 1000 + 200) * 1.5f); };
    struct Step {
        int level;
        bool big;
    };
    for (const Step& s :
         {Step{5, true}, Step{5, false}, Step{5, false}, Step{6, true}, Step{5, true}}) {
        SCOPED_TRACE("level " + std::to_string(s.level));
        GameInfo::account.playerInfo.level = s.level;
        // With a big bonus the largest candidate is multiplied: at level 5, 5200 × 1.5 = 7800, and
        // at level 6, 6200 × 1.5 = 9300.
        UIScoreBoard* board = OpenBoard(10);
        // Else the middle of 100 (no cleared coins), 100 (bonusVa2 0) and the level's.
        EXPECT_EQ(board->_bonusGold, s.big ? bigAt(s.level) : std::int64_t{100});
        EXPECT_FALSE(Battle().isUsePaused) << "the pause use went with the play's end";
        CloseBoard();
    }
}

TEST_F(ResultsTest, BonusButtonOnlyWithAVideo) {
    GameInfo::account.set_bestScore(1000);
    OpenBoard(10);
    EXPECT_FALSE(Active(manager->ScoreBoard, "Panel/Button_Bonus"));
    CloseBoard();
    // Installed between the two boards, so the same board is seen opening once without and once
    // with an offer.
    InstallVideo();
    OpenBoard(10);
    EXPECT_TRUE(Active(manager->ScoreBoard, "Panel/Button_Bonus"));
}

TEST_F(ResultsTest, RewardedVideoPaysTheBonusAndTheBoardClosesBySelfASecondLater) {
    InstallVideo();
    GameInfo::account.set_bestScore(1000);
    // A known starting balance, so a payout made twice or left out shows in the exact sum.
    GameInfo::account.playerInfo.gold = 1000;
    UIScoreBoard* board = OpenBoard(10);
    const std::int64_t bonus = board->_bonusGold;
    ASSERT_GT(bonus, 0);
    // Counted with the board already open, so the only difference later is the burst of the
    // payout.
    const std::size_t freeBursts = FreeEffects("Particle_Coin");

    Tap(Part(manager->ScoreBoard, "Panel/Button_Bonus"));
    ASSERT_EQ(video.shows, 1);
    EXPECT_EQ(Sent("ads_imps"), 1);
    EXPECT_EQ(Sent("ads_start"), 1);
    // While the video plays, neither the back key nor a tap closes the board.
    WaitForPrompt();
    // The prompt's time has already passed here, so the refusal must come from the running video
    // and not from being too early.
    Back();
    Tap(Part(manager->ScoreBoard, "Button_TapToContinue"));
    Seconds(0.5);
    EXPECT_TRUE(manager->ScoreBoard.IsShow());
    EXPECT_EQ(moveNext, 0);

    // The reward is paid inside this call: the checks below run no frames before they look at the
    // gold, the saved profile and the events.
    video.Close(true);
    EXPECT_EQ(GameInfo::account.gold(), 1000 + bonus);
    // The payout must already be in the store, so that the gold is kept even if the game ends
    // before the board closes.
    std::optional<PlayerInfo> saved = SavedProfile();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->gold, 1000 + bonus);
    EXPECT_EQ(Sent("ads_end"), 1);
    EXPECT_EQ(Sent("currency_inout"), 1);
    EXPECT_TRUE(Sounded("bonus_coin"));
    EXPECT_TRUE(Unlocked(UIScoreBoard::kBonusVideoAchievementGroup));
    EXPECT_EQ(FreeEffects("Particle_Coin"), freeBursts - 1) << "the coin burst";
    EXPECT_FALSE(Part(manager->ScoreBoard, "Panel/Button_Bonus")
                     ->GetComponent<engine::Button>()
                     ->interactable);
    // A tap during the payout neither closes early nor twice.
    Tap(Part(manager->ScoreBoard, "Button_TapToContinue"));
    // The video button is tapped a second time as well, and the unchanged number of shows proves
    // that it does not start another video.
    Tap(Part(manager->ScoreBoard, "Panel/Button_Bonus"));
    EXPECT_TRUE(manager->ScoreBoard.IsShow());
    EXPECT_EQ(video.shows, 1);
    // Leaves room for the second the payout stays on view and for the closing clip after it.
    Seconds(1.5);
    EXPECT_FALSE(manager->ScoreBoard.IsShow());
    EXPECT_EQ(moveNext, 1);
    // An entry left on the stack would catch the next back key although its screen is gone.
    EXPECT_TRUE(manager->uiEntitiesForEsc.empty());

    // A late second close of the same video pays nothing more.
    video.CloseAgain(true);
    // Waits out the time a payout and its closing would take, so a delayed second run of the
    // action would be noticed as well.
    Seconds(1.0);
    EXPECT_EQ(GameInfo::account.gold(), 1000 + bonus);
    EXPECT_EQ(moveNext, 1);
}

// --- Score board: closing ---

TEST_F(ResultsTest, EveryWayOfClosingRunsTheActionOnce) {
    // Each row holds its own way of closing as a function, run on a newly opened board, and the
    // same checks then follow for all of them.
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    const std::vector<Case> cases = {
        {"tap after the prompt",
         [this] {
             WaitForPrompt();
             Tap(Part(manager->ScoreBoard, "Button_TapToContinue"));
         }},
        {"back key after a second",
         [this] {
             // Together with the 0.4 seconds of OpenBoard this lies past the first second, in
             // which the key is ignored.
             Seconds(1.0);
             Back();
         }},
        {"video closed before its reward",
         [this] {
             // The bonus button does not wait for the prompt, so it can be tapped as soon as the
             // board is open.
             Tap(Part(manager->ScoreBoard, "Panel/Button_Bonus"));
             // Closed without the reward: the board still closes and moves on, but the gold stays
             // at 50.
             video.Close(false);
         }},
    };
    InstallVideo();
    GameInfo::account.set_bestScore(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameInfo::account.playerInfo.gold = 50;
        // Set back for each row, so the check reads one run and not the sum of the rows.
        moveNext = 0;
        OpenBoard(10);
        // The board puts itself on the stack when it opens. The back key row relies on this entry.
        ASSERT_EQ(manager->uiEntitiesForEsc.size(), 1u);
        c.close();
        Seconds(0.5);
        EXPECT_FALSE(manager->ScoreBoard.IsShow());
        EXPECT_EQ(moveNext, 1);
        EXPECT_TRUE(manager->uiEntitiesForEsc.empty());
        EXPECT_EQ(GameInfo::account.gold(), 50);
        // Nothing after the close runs it again.
        Board()->OnButton_TapToContinue();
        Board()->Hide();
        Back();
        Seconds(0.5);
        EXPECT_EQ(moveNext, 1);
    }
}

TEST_F(ResultsTest, EarlyBackKeyAndEarlyTapDoNothing) {
    GameInfo::account.set_bestScore(1000);
    // Taken before the board opens, so that the count shows both the effect being taken and, at
    // the end, being given back.
    const std::size_t freeScoreEffects = FreeEffects("FX_UI_Score");
    OpenBoard(10);
    EXPECT_EQ(FreeEffects("FX_UI_Score"), freeScoreEffects - 1);
    Back();                                                  // within the first second
    Tap(Part(manager->ScoreBoard, "Button_TapToContinue"));  // before the prompt
    // About 0.6 seconds after opening, time enough for a closing wrongly begun by either input to
    // show.
    Seconds(0.2);
    EXPECT_TRUE(manager->ScoreBoard.IsShow());
    EXPECT_FALSE(manager->Close.IsShow()) << "the key was the board's, not a quit offer";
    // The prompt grows from a scale of 0, so 0 means that it has not started to appear.
    EXPECT_EQ(ScaleOf(manager->ScoreBoard, "TapToContinue"), 0.0f);
    ASSERT_EQ(manager->uiEntitiesForEsc.size(), 1u) << "still closable by the key";
    // The refused key must not use up the board's entry: once the first second is over, the same
    // key closes it.
    Seconds(1.0);
    Back();
    Seconds(0.5);
    EXPECT_FALSE(manager->ScoreBoard.IsShow());
    EXPECT_EQ(moveNext, 1);
    EXPECT_EQ(FreeEffects("FX_UI_Score"), freeScoreEffects) << "the particle went back";
}

// --- Level clear ---

TEST_F(ResultsTest, LevelClearCelebratesThenOpensTheUpgradeScreenAndClosesOnATap) {
    // A counter of its own, since this screen is given its closing action directly and not through
    // OpenBoard.
    int completed = 0;
    const std::size_t freeFx = FreeEffects("FX_UI_LevelClear");
    // The bar starts in its play layout, so the change to the level-clear layout checked below is
    // the work of this screen.
    manager->Top.Show(UIType::Play);
    manager->LevelClear.Show([&completed] { ++completed; });
    UILevelClear* screen = Clear();
    EXPECT_TRUE(Sounded("Clear1"));
    EXPECT_FLOAT_EQ(ParticleRate(screen->_effect), 20.0f);
    ASSERT_EQ(manager->uiEntitiesForEsc.size(), 1u);

    // Before the effect neither a tap nor the key closes it, and it stays on the stack.
    Seconds(0.5);
    Tap(manager->LevelClear.gameObject());
    Back();
    // About 0.7 seconds in, still before the effect, so both refusals fall into the phase they are
    // meant for.
    Seconds(0.2);
    EXPECT_TRUE(manager->LevelClear.IsShow());
    EXPECT_EQ(manager->uiEntitiesForEsc.size(), 1u);
    EXPECT_FALSE(manager->Upgrade.IsShow());

    // At 1.2 seconds the effect has run. The same step opens the upgrade screen and puts the top
    // bar and the menu into their level-clear form, while the prompt is still at 0.
    Seconds(0.5);
    EXPECT_TRUE(screen->_isShowLevelClearFX);
    EXPECT_TRUE(Sounded("clear_level"));
    EXPECT_EQ(FreeEffects("FX_UI_LevelClear"), freeFx - 1);
    EXPECT_TRUE(manager->Upgrade.IsShow());
    EXPECT_EQ(manager->Top.GetComponent<UITop>()->currentUIType, UIType::LevelClear);
    EXPECT_TRUE(manager->Menu.IsShow());
    EXPECT_EQ(ScaleOf(manager->LevelClear, "TapToContinue"), 0.0f);
    // Brings the total to 5.5 seconds, when the prompt has grown to full size. Waiting alone never
    // completes the screen.
    Seconds(4.3);
    EXPECT_FLOAT_EQ(ScaleOf(manager->LevelClear, "TapToContinue"), 1.0f);
    EXPECT_EQ(completed, 0);

    Tap(manager->LevelClear.gameObject());
    Seconds(0.5);
    EXPECT_FALSE(manager->LevelClear.IsShow());
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(manager->uiEntitiesForEsc.empty());
    // Both ways of closing are tried again on the closed screen, and the action must not run a
    // second time.
    screen->Hide();
    screen->OnButton_LevelClear();
    Seconds(0.5);
    EXPECT_EQ(completed, 1);
}

TEST_F(ResultsTest, LevelClearWaitsForTheUpgradeTutorial) {
    // The setup puts the player past the tutorial. A level of 1, a bps of 1 and enough gold bring
    // it back.
    GameInfo::account.playerInfo.level = 1;
    GameInfo::account.set_bps(1);
    GameInfo::account.playerInfo.gold = 100;
    int completed = 0;
    manager->LevelClear.Show([&completed] { ++completed; });
    Seconds(1.2);
    // Everything below depends on the tutorial being open, so the test stops here when it is not.
    ASSERT_TRUE(manager->Upgrade.GetComponent<UIUpgrade>()->IsTutorialShowing());
    // Called directly rather than by taps, so the refusal is the screen's own and not the result
    // of something lying over it.
    Clear()->OnButton_LevelClear();
    Clear()->Hide();
    Seconds(0.5);
    EXPECT_TRUE(manager->LevelClear.IsShow());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(manager->uiEntitiesForEsc.size(), 1u) << "a refused tap leaves it on the stack";
    // No prompt to tap while a tap does nothing.
    Seconds(5.0);
    // More than 6 seconds in, well after the prompt appears when there is no tutorial, so only the
    // tutorial can be holding it back.
    EXPECT_EQ(ScaleOf(manager->LevelClear, "TapToContinue"), 0.0f);

    // Once the tutorial is done the prompt shows and the back key closes the screen.
    manager->Upgrade.gameObject()->Find("Tutorial")->SetActive(false);
    manager->Upgrade.gameObject()->Find("TutorialBG")->SetActive(false);
    // The prompt's delay is not started over: a short moment after the tutorial is gone it stands
    // at full size.
    Seconds(0.3);
    EXPECT_FLOAT_EQ(ScaleOf(manager->LevelClear, "TapToContinue"), 1.0f);
    Back();
    Seconds(0.5);
    EXPECT_FALSE(manager->LevelClear.IsShow());
    EXPECT_EQ(completed, 1);
}

// --- Pictures ---

class ResultsScreenshotTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        if (HasFatalFailure()) return;
        // The play field behind the interface, the camera at its play height.
        picture.Build(*engine, "screens", 0.0, {.camera = 0.0f});
        // Building the picture can fail fatally as well, and that too ends only the call itself.
        if (HasFatalFailure()) return;
        // A fixed amount keeps the counter the same in every picture.
        GameInfo::SetGold(1250);
    }
    // Undone in the reverse order of SetUp: the picture was built on the fixture's engine, so it
    // is released before the base takes that down.
    void TearDown() override {
        picture.Release();
        ResultsTest::TearDown();
    }
    void Shoot(const std::string& name) { picture.Shoot(name); }
    // Reads one pixel at the centre of a part. The offsets move the point off whatever is drawn in
    // the middle, such as a label, onto the plain surface.
    SDL_Color AtCentreOf(UIEntity& entity, const std::string& path, int dx = 0, int dy = 0) {
        const engine::Vector2 c = ScreenPicture::Centre(ScreenPicture::RectOf(Part(entity, path)));
        return picture.At(static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy);
    }

    ScreenPicture picture;
};

TEST_F(ResultsScreenshotTest, ScoreBoardAfterANewBestWithTheBonusVideo) {
    InstallVideo();
    GameInfo::account.set_bestScore(90000);
    // With no daily score yet, the score below is sure to earn the badge.
    GameInfo::account.set_dailyScore(0);
    Battle().SetCurrentLevelGauge(0.64f);
    Battle().set_totalCoinsObtainedFromTheStage(180);
    // As the failure state leaves the screens: the bar in its failure layout, the blur.
    manager->Top.Show(UIType::Play);
    manager->Top.GetComponent<UITop>()->RefreshForUIActive(UIType::LevelFail);
    manager->Blur.Show();
    OpenBoard(123456);
    // 2.6 seconds after opening, the gauge has filled and the badge is up, so the picture shows
    // the finished board.
    Seconds(2.2);
    Shoot("score_board");
    EXPECT_EQ(TextOf(manager->ScoreBoard, "Panel/Text_Score"), "123.46k");
    EXPECT_TRUE(Active(manager->ScoreBoard, "Panel/DailyBadge"));
    const SDL_Color button = AtCentreOf(manager->ScoreBoard, "Panel/Button_Bonus", 0, -50);
    // Comparing two channels instead of an exact colour leaves room for shading and blending.
    EXPECT_GT(button.r, button.b) << "the orange video button";
    const SDL_Color panel = AtCentreOf(manager->ScoreBoard, "Panel", 300, 200);
    // The mean of the three channels, of at most 255, sets the light panel apart from the dimmed
    // field.
    EXPECT_GT((panel.r + panel.g + panel.b) / 3, 180) << "the light panel";

    // A lower score with no video on offer.
    CloseBoard();
    // Resetting the hooks takes the video offer away with them, so the next board opens without
    // the button. The first board is closed by then.
    UIHooks::Reset();
    // The last play now falls on the same day and the daily score is 123456 from the first board,
    // so 4321 earns no badge.
    GameInfo::account.playerInfo.lastPlayDate = DateTimeText::Format(GameInfo::ServerTime);
    Battle().SetCurrentLevelGauge(0.3f);
    OpenBoard(4321);
    Seconds(2.2);
    Shoot("score_board_no_video");
    EXPECT_FALSE(Active(manager->ScoreBoard, "Panel/Button_Bonus"));
    EXPECT_FALSE(Active(manager->ScoreBoard, "Panel/DailyBadge"));
}

TEST_F(ResultsScreenshotTest, LevelClearWithTheUpgradeScreen) {
    // The level after 14 is a multiple of five, so the picture has a number on the left and a
    // speed marker on the right.
    GameInfo::account.playerInfo.level = 14;
    manager->Top.Show(UIType::Play);
    manager->Top.GetComponent<UITop>()->TopScoreUIActive();
    manager->LevelClear.Show([] {});
    manager->Blur.Show();
    // Past the effect, so the upgrade screen is already open in the picture, but before the
    // prompt.
    Seconds(1.6);
    Shoot("level_clear");
    ASSERT_TRUE(manager->Upgrade.IsShow());
    const SDL_Color ribbon = AtCentreOf(manager->LevelClear, "Ribbon", 250, 0);
    EXPECT_GT(ribbon.r, ribbon.b) << "the orange ribbon";
    // 5.6 seconds in all, when the prompt has grown to full size and belongs in the second
    // picture.
    Seconds(4.0);
    Shoot("level_clear_prompt");
}

}  // namespace
}  // namespace screens_test
