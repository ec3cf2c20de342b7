// The ball spawner: the schedule of a level, the release pace, splitting, the gauge and the
// clear, halting and resuming, the reset and the switch of ball art to another background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "BallFixture.h"
#include "battle/BallSpawnData.h"
#include "battle/BattleSetup.h"
#include "data/Defines.h"
#include "engine/Rigidbody2D.h"
#include "engine/assets/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "flow/ScenePlayStateManager.h"
#include "framework/Kel_Utils.h"
#include "screens/UIManager.h"
#include "screens/UITop.h"

using namespace battle_test;

namespace {

// Checks the ball spawner against the shipped tables by running levels on the simulated clock. A
// test sets the account's level first, because the schedule is worked out from it, then builds a
// BallSpawnData alone or lets the spawner's Initialize make one along with the balls. A burst
// reaches the spawner through the ball's OnDestroyed callback; the spawner takes the ball out of
// play, adds its pieces, updates points and gauge, and tells its observers, among them the
// recorder registered here. Checks read the spawner's own lists, and frames are run where a
// release, a movement or a load needs time.
class BallSpawnTest : public BallFieldTest {
protected:
    void SetUp() override {
        // Has to come first: it makes the engine, the pools and the `spawner` pointer that the
        // rest of the set-up uses.
        BallFieldTest::SetUp();
        // The top bar, as far as the gauge goes.
        engine::GameObject* top = engine->GetScene().CreateGameObject("UI_Top");
        UIManager::Instance()->Top.uiBase = top->AddComponent<UITop>();
        // Starts from a copy of the hooks in force, so that replacing one leaves the others as
        // they were.
        UITop::Hooks hooks = UITop::GetHooks();
        // Stores the gauge in BattleInfo, where Gauge() reads it back.
        hooks.SetCurrentLevelGauge = [](float gauge) {
            BattleInfo::Current().SetCurrentLevelGauge(gauge);
        };
        UITop::SetHooks(hooks);
        spawner->RegisterObserver(&observer);
        log.Clear();
    }
    void TearDown() override {
        // The spawner is emptied while the engine and pools still exist; the base's TearDown
        // destroys the engine. Reset leaves the recorder registered, so it is removed by hand
        // before this fixture, and the recorder with it, goes away.
        spawner->Reset();
        spawner->RemoveObserver(&observer);
        UITop::SetHooks({});
        BallFieldTest::TearDown();
    }

    // Call this before Initialize or before constructing a BallSpawnData: a schedule made earlier
    // keeps the counts of the old level.
    void Level(int level) { GameInfo::account.playerInfo.level = level; }
    // Valid only between Initialize and Reset, since Reset leaves the pointer null.
    BallSpawnData& Schedule() { return *spawner->ballSpawnData; }
    float Gauge() { return BattleInfo::Current().GetCurrentLevelGauge(); }
    bool InState(Ball* ball, BallState state) {
        return ball->GetCurrentState() == StateValue(state);
    }
    // A ball of the level: taken like the spawner's own, in play, bursting into the spawner.
    Ball* PutInPlay(int index, engine::Vector2 at, int health) {
        Ball* ball = TakeBall(index, at, health);
        // Replaces the callback TakeBall installed, which only records the ball in `bursts`;
        // without this the ball would neither split nor count.
        ball->OnDestroyed = [this](Ball* burst) { spawner->OnDestroyed(burst); };
        // The counter holds the next free identifier, so the ball takes the value before the
        // increment.
        ball->identifier = spawner->lastAssignedBallIdentifier++;
        spawner->_activeBalls.push_back(ball);
        spawner->_ballList.push_back(ball);
        // A burst takes the ball's points off again, so they must be added here or the total would
        // end too low. The level's maximum ball count is left alone, which means extra balls push
        // the gauge further than scheduled ones would.
        Schedule().currentPoint += ball->GetBallData().point;
        return ball;
    }
    // Damage equal to the whole remaining health bursts the ball within the call, so callers can
    // look at the pieces straight away.
    void Burst(Ball* ball) { ball->OnDamage(ball->GetHealth()); }

    MessageRecorder observer;
};

// The maximum counts every burst of the level, including three for the first ball, a size 2 that
// is not among the counts. Level 50 gives 8*1 + 2*3 + 1*7 + 1*15 = 36, plus 3 makes 39. The
// small-ball maximum leaves the first ball out: 8*1 + 2*2 + 1*4 + 1*8 = 24.
TEST_F(BallSpawnTest, CountsOfALevelFollowTheBalanceAndTheLevelDesign) {
    struct Case {
        int level;
        float asr;  // the extra draw of levels without a design row: 0 never, 1000 always
        std::array<int, 4> counts;
        int maxBallCount;
        int maxSmallBall;
    };
    const Case cases[] = {
        {1, 30, {1, 0, 0, 0}, 4, 1},        {7, 30, {1, 1, 0, 0}, 7, 3},
        {15, 30, {2, 1, 0, 0}, 8, 4},       {20, 30, {5, 2, 1, 0}, 21, 13},
        {50, 30, {8, 2, 1, 1}, 39, 24},     {120, 30, {8, 2, 1, 2}, 54, 32},
        {305, 30, {6, 3, 0, 0}, 18, 12},  // the design's row 5, reused
        {301, 0, {3, 3, 3, 3}, 81, 45},   // no row: no percentages
        {301, 1000, {4, 4, 4, 4}, 107, 60},
    };
    for (const Case& c : cases) {
        // Level and asr are both set before the schedule is constructed, because the counts are
        // fixed at that moment.
        Level(c.level);
        GameInfo::configInfo.balance.selectedConfig.asr = c.asr;
        const BallSpawnData data;
        EXPECT_EQ(data.GetBallCount(), c.counts) << c.level;
        EXPECT_EQ(data.currentLevelMaxBallCount, c.maxBallCount) << c.level;
        EXPECT_EQ(data.currentLevelMaxSmallBall, c.maxSmallBall) << c.level;
        EXPECT_EQ(data.currentLevelBallCount, 0);
        EXPECT_EQ(data.currentPoint, 0);
        EXPECT_EQ(data.ballOrder, 0);
    }
    // The level's first ball alone, and a mix: a size-k ball bursts 2^k - 1 times.
    EXPECT_EQ(BallSpawnData::GetBallMaxCount(0, 0, 0, 0), 3);
    // 2*1 + 1*3 + 1*15 = 20 bursts, and the first ball's 3 make 23.
    EXPECT_EQ(BallSpawnData::GetBallMaxCount(2, 1, 0, 1), 23);
    // A size-k ball ends as 2^(k-1) smallest ones: 2*1 + 1*2 + 1*8 = 12, again without the first
    // ball.
    EXPECT_EQ(BallSpawnData::GetSmallBallMaxCount(2, 1, 0, 1), 12);
}

// Health is a random percentage of a base computed from level, bps and power, with the range taken
// from the table row of the current order. Order 0 is the exception and gives the level itself.
TEST_F(BallSpawnTest, HealthFollowsTheOrderTableAndRepeatsFromItsRestartOrder) {
    Level(40);
    const Account& account = GameInfo::account;
    const float base = Defines::GetBallHealth(account.level(), account.bps(), account.power());
    BallSpawnData data;
    EXPECT_EQ(data.GetBallHealth(), 40) << "the first ball has the level's number";
    for (int order = 1; order <= TableManager::GetMaxOrder(); ++order) {
        data.ballOrder = order;
        const TblHealthConfig& row = *TableManager::GetTblHealthConfig(order);
        // The draw is random, so each order is sampled repeatedly. Reading the health does not
        // advance ballOrder, which is why the same row serves all 20 draws.
        for (int draw = 0; draw < 20; ++draw) {
            const int health = data.GetBallHealth();
            EXPECT_GE(health, static_cast<int>(std::floor(base * row.minHealth * 0.01f)));
            // The upper bound is exclusive: a row's maxHealth percentage itself is not drawn,
            // hence the minus one.
            EXPECT_LE(health, static_cast<int>(std::floor(base * (row.maxHealth - 1) * 0.01f)));
        }
    }
    const int restart = static_cast<int>(TableManager::GetValue("repeatInitOrder"));
    // One past the last row: the call itself moves ballOrder back to the restart order before
    // choosing a row.
    data.ballOrder = TableManager::GetMaxOrder() + 1;
    data.GetBallHealth();
    EXPECT_EQ(data.ballOrder, restart);

    // A base health of 1 (a balance whose curve stays near 0): a share of it is never 0.
    Level(1);
    GameInfo::configInfo.balance.selectedConfig.hpv2 = 0.001f;
    // Makes sure the base really is 1, so that any share below 100 percent would round down to 0.
    ASSERT_EQ(Defines::GetBallHealth(1, account.bps(), account.power()), 1.0f);
    // Order 0 would return the level, which is also 1 here, and would prove nothing about the
    // lower limit.
    data.ballOrder = 1;
    EXPECT_EQ(data.GetBallHealth(), 1);
}

// Halving drops the fraction, so 101 gives 50 and 25 gives 12. The result is raised to at least 1:
// for a parent of 1 the half would be 0, and a piece must not start with no health.
TEST_F(BallSpawnTest, PiecesGetHalfTheHealthTheirParentWasGiven) {
    struct Case {
        int parent;
        int piece;
    };
    for (const Case c : {Case{101, 50}, Case{50, 25}, Case{25, 12}, Case{3, 1}, Case{2, 1},
                         Case{1, 1}, Case{0, 1}})
        EXPECT_EQ(DivideBallIntoTwoPiecesHealth(c.parent), c.piece) << c.parent;
}

TEST_F(BallSpawnTest, ReleaseWaitsUntilThePointsInPlayAreBelowTheLastBallsThreshold) {
    // Row 3 because ballOrder is the order of the next ball; the threshold belongs to the one
    // before it.
    const int threshold = TableManager::GetTblHealthConfig(3)->spawnPoint;
    struct Case {
        int level;
        int point;
        bool release;
    };
    // The comparison depends on the level. At 15 a total equal to the threshold still releases and
    // one more does not; at 10 and 20 equality already blocks.
    const Case cases[] = {
        {15, threshold, true},     {15, threshold + 1, false}, {20, threshold, false},
        {20, threshold - 1, true}, {10, threshold, false},     {7, threshold - 1, true},
    };
    for (const Case& c : cases) {
        Level(c.level);
        BallSpawnData data;
        data.ballOrder = 4;  // the ball released last had order 3
        data.currentPoint = c.point;
        EXPECT_EQ(data.ConditionForCreate(), c.release) << c.level << " at " << c.point;
    }
}

// The balls are made up front, 8 + 2 + 1 + 1 = 12 scheduled and the first ball last, which makes
// 13. The first ball leaves the stack at once, so 12 remain waiting.
TEST_F(BallSpawnTest, ALevelBeginsWithEveryBallWaitingAndTheFirstOneEntering) {
    Level(50);  // counts 8, 2, 1, 1
    spawner->Initialize();
    ASSERT_NE(spawner->ballSpawnData, nullptr);
    EXPECT_EQ(spawner->_ballList.size(), 13u);
    EXPECT_EQ(spawner->_ballStack.size(), 12u);
    ASSERT_EQ(spawner->_activeBalls.size(), 1u);

    Ball* first = spawner->_activeBalls[0];
    EXPECT_EQ(first, spawner->_ballList.back());
    EXPECT_TRUE(first->isFirstBall);
    // The first ball is of size 2, which accounts for its 2 points below. Sizes count from 1 while
    // the sprite getters count from 0, so its image is number 1.
    EXPECT_EQ(first->GetBallData().ballIndex, 2);
    EXPECT_EQ(first->GetHealth(), 50);
    EXPECT_EQ(first->textMesh->text, Kel_Utils::ExchangeNumberForFirstBall(50));
    EXPECT_TRUE(InState(first, BallState::BallStateReady));
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_EQ(first->identifier, 0);
    EXPECT_NE(first->_ballShadow.Get(), nullptr);
    EXPECT_EQ(first->_ballFront->sprite, spawner->ballResourcesData.GetFrontSprite(1));
    EXPECT_EQ(Schedule().currentPoint, 2);
    // Order 0 was used up by the first ball; the next release takes order 1.
    EXPECT_EQ(Schedule().ballOrder, 1);
    EXPECT_EQ(Gauge(), 0.0f);

    // The others wait, inactive, at spawn points; later ones draw above earlier ones.
    std::array<int, 4> sizes{};
    // A set, so two balls sharing a sorting order would show up as a missing entry.
    std::set<int> orders;
    for (Ball* ball : spawner->_ballList) {
        ++sizes[ball->GetBallData().ballIndex - 1];
        orders.insert(ball->_ballFront->sortingOrder);
        // Orders go up in steps of 3. A ball with its front at 4 has its text at 6, and the next
        // ball's front at 7 covers both.
        EXPECT_EQ(ball->textMesh->sortingOrder, ball->_ballFront->sortingOrder + 2);
        if (ball == first) continue;
        EXPECT_TRUE(InState(ball, BallState::BallStateCreate));
        EXPECT_FALSE(ball->gameObject()->activeSelf());
        const engine::Vector2 at(ball->transform().position());
        EXPECT_NE(std::find(background->ballSpawnPosition.begin(),
                            background->ballSpawnPosition.end(), at),
                  background->ballSpawnPosition.end());
    }
    // Size 2 shows 3 instead of the scheduled 2 because the first ball is counted too.
    EXPECT_EQ(sizes, (std::array<int, 4>{8, 3, 1, 1}));
    EXPECT_EQ(orders, (std::set<int>{4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37, 40}));
}

TEST_F(BallSpawnTest, BallsEnterOneAtATimeWhilePlayRunsAndThePointsAllow) {
    Level(120);  // 10 scheduled balls
    spawner->Initialize();
    // Releases are held back unless play is running, so this must be set before frames are run.
    BattleInfo::Current().GamePlaying = true;
    // Burst inside the field: pieces thrown out of it would burst too and restart the delay.
    Ball* first = spawner->_activeBalls[0];
    first->transform().SetPosition({0.0f, 2.0f, 0.0f});
    Burst(first);  // two smallest pieces: 2 points in play
    // The burst alone renews the permission to release, before any frame has run.
    EXPECT_TRUE(spawner->isBallCreateCondition);
    // Room for several balls, whatever the shuffle puts on top.
    spawner->SetCurrentPoint(-6);

    // Releases come at least 0.2 s apart until the points reach the threshold.
    std::vector<int> releaseFrames;
    // A release is noticed as a change in the stack's size, checked after every single frame so
    // that its frame number is exact.
    std::size_t waiting = spawner->_ballStack.size();
    for (int frame = 1; frame <= 120; ++frame) {
        Frames(1);
        if (spawner->_ballStack.size() != waiting) {
            waiting = spawner->_ballStack.size();
            releaseFrames.push_back(frame);
            EXPECT_TRUE(InState(spawner->_activeBalls.back(), BallState::BallStateReady));
        }
    }
    // At least two releases are needed, or the loop over the gaps would compare nothing.
    ASSERT_GE(releaseFrames.size(), 2u);
    ASSERT_FALSE(spawner->_ballStack.empty());
    // 0.2 s is 12 frames; summing the frame times may need a 13th.
    EXPECT_GE(releaseFrames[0], 12);
    EXPECT_LE(releaseFrames[0], 13);
    for (std::size_t i = 1; i < releaseFrames.size(); ++i) {
        EXPECT_GE(releaseFrames[i] - releaseFrames[i - 1], 12);
        EXPECT_LE(releaseFrames[i] - releaseFrames[i - 1], 13);
    }
    // ballOrder already points at the next ball, so the last one released has the order before it.
    const TblHealthConfig& last = *TableManager::GetTblHealthConfig(Schedule().ballOrder - 1);
    if (!spawner->_ballStack.empty()) {
        EXPECT_GE(Schedule().currentPoint, last.spawnPoint) << "stopped at the threshold";
    }
    EXPECT_FALSE(spawner->isBallCreateCondition);

    // A halted play keeps the release waiting; it goes once play runs again.
    while (!spawner->isBallCreateCondition)
        for (Ball* ball : std::vector<Ball*>(spawner->_activeBalls)) Burst(ball);
    // Play is halted as soon as a release has become possible, before a frame could carry it out.
    BattleInfo::Current().GamePlaying = false;
    const std::size_t before = spawner->_ballStack.size();
    // A full second, five times the release delay, so the delay cannot be what holds the ball
    // back.
    Frames(60);
    EXPECT_EQ(spawner->_ballStack.size(), before);
    BattleInfo::Current().GamePlaying = true;
    // One frame is enough: the delay has already passed by the time play resumes.
    Frames(1);
    EXPECT_EQ(spawner->_ballStack.size(), before - 1);
}

// Follows one branch from size 4 to size 1, with health going 101, 50, 25, 12. Each burst adds one
// to the level's ball count, but observers hear nothing until a smallest ball goes.
TEST_F(BallSpawnTest, ABigBallSplitsDownToTheSmallestAndOnlyTheirBurstsReport) {
    Level(60);
    spawner->Initialize();
    const int pointsBefore = Schedule().currentPoint;
    Ball* biggest = PutInPlay(4, {1.0f, 2.0f}, 101);
    Burst(biggest);

    ASSERT_EQ(spawner->_activeBalls.size(), 3u);
    // Index 0 is still the level's first ball; the pieces are appended left first, then right.
    Ball* left = spawner->_activeBalls[1];
    Ball* right = spawner->_activeBalls[2];
    for (Ball* piece : {left, right}) {
        EXPECT_EQ(piece->GetBallData().ballIndex, 3);
        EXPECT_EQ(piece->GetHealth(), 50);
        EXPECT_TRUE(InState(piece, BallState::BallStateMove));
        EXPECT_EQ(spawner->GetActiveBallWithIdentifier(piece->identifier), piece);
    }
    EXPECT_NE(left->identifier, right->identifier);
    // The direction travels in the ball's untyped customData, so the cast must name exactly this
    // type or it throws.
    EXPECT_EQ(std::any_cast<BallSpreadDirection>(left->GetBallData().customData),
              BallSpreadDirection::LEFT);
    EXPECT_EQ(std::any_cast<BallSpreadDirection>(right->GetBallData().customData),
              BallSpreadDirection::RIGHT);
    EXPECT_EQ(engine::Vector2(left->transform().position()), engine::Vector2(1.0f, 2.0f));
    // The size 4 ball's points came in with PutInPlay and left with the burst, so only the two
    // pieces' 4 points each remain.
    EXPECT_EQ(Schedule().currentPoint, pointsBefore + 4 + 4);
    EXPECT_EQ(Schedule().currentLevelBallCount, 1);
    EXPECT_TRUE(observer.messages.empty()) << "only smallest bursts are reported";
    EXPECT_FALSE(spawner->ActiveBallIsValid(biggest->identifier));

    Burst(left);
    // The back of the list is the piece added last, the right half of the ball just burst.
    Ball* middle = spawner->_activeBalls.back();
    EXPECT_EQ(middle->GetHealth(), 25);
    Burst(middle);
    Ball* smallest = spawner->_activeBalls.back();
    EXPECT_EQ(smallest->GetBallData().ballIndex, 1);
    EXPECT_EQ(smallest->GetHealth(), 12);
    // Read before the burst, so the comparison does not depend on what happens to the ball
    // afterwards.
    const engine::Vector3 at = smallest->transform().position();
    Burst(smallest);
    ASSERT_EQ(observer.messages, std::vector<Message>{Message::BallDestroy});
    EXPECT_EQ(std::any_cast<engine::Vector3>(observer.data[0]), at);
    // Four bursts so far: the biggest, `left`, `middle` and `smallest`.
    EXPECT_EQ(Schedule().currentLevelBallCount, 4);
    EXPECT_FLOAT_EQ(Gauge(), 4.0f / Schedule().currentLevelMaxBallCount);
}

TEST_F(BallSpawnTest, ABallLeavingTheFieldCountsAndStillSplits) {
    Level(60);
    spawner->Initialize();
    // x is -5 - 3.5 = -8.5, well beyond the left edge of the screen.
    Ball* ball = PutInPlay(2, {-ScreenRight() - 3.5f, 1.0f}, 9);
    ball->SetState(BallState::BallStateMove);
    // Just one frame, because the pieces appear outside the field as well and would burst in their
    // turn. Half of 9 rounds down to the 4 expected below.
    Frames(1);
    EXPECT_EQ(Schedule().currentLevelBallCount, 1);
    EXPECT_EQ(spawner->_activeBalls.size(), 3u);
    EXPECT_EQ(spawner->_activeBalls.back()->GetHealth(), 4);
}

// The needed bursts are 5*1 + 2*3 + 1*7 = 18 plus the first ball's 3, which is 21.
TEST_F(BallSpawnTest, TheLevelClearsOnceWhenItsLastBallBursts) {
    Level(20);  // counts 5, 2, 1, 0: 21 bursts
    spawner->Initialize();
    BattleInfo::Current().GamePlaying = true;
    const int needed = Schedule().currentLevelMaxBallCount;
    ASSERT_EQ(needed, 21);
    for (int round = 0; round < 60 && observer.Count(Message::LevelClear) == 0; ++round) {
        // Goes through a copy, since each burst removes a ball from the active list and may append
        // pieces; those wait for the next round.
        for (Ball* ball : std::vector<Ball*>(spawner->_activeBalls)) Burst(ball);
        // Longer than the 12 or 13 frames between releases, so a waiting ball can enter before the
        // next round. The limit of 60 rounds keeps a level that never clears from hanging the
        // test.
        Frames(15);
    }
    EXPECT_EQ(observer.Count(Message::LevelClear), 1);
    EXPECT_EQ(observer.messages.back(), Message::LevelClear);
    // Every smallest burst is reported (5 + 4 + 4 scheduled and the first ball's 2), the last
    // one as the clear.
    EXPECT_EQ(observer.Count(Message::BallDestroy), 14);
    EXPECT_EQ(Schedule().currentLevelBallCount, needed);
    EXPECT_TRUE(Schedule().CanLevelClear());
    EXPECT_FLOAT_EQ(Gauge(), 1.0f);
    EXPECT_TRUE(spawner->_activeBalls.empty());
    EXPECT_TRUE(spawner->_ballStack.empty());
    // Further frames on the emptied level must not send the clear a second time.
    Frames(30);
    EXPECT_EQ(observer.Count(Message::LevelClear), 1);
}

// Halting stores each active ball's state in lastState and resuming goes back to it. Balls still
// on the stack are left in their waiting state by both.
TEST_F(BallSpawnTest, HaltAndResumeKeepEachBallsMotion) {
    Level(60);
    spawner->Initialize();
    Ball* entering = spawner->_activeBalls[0];
    Ball* stalled = PutInPlay(2, {2.0f, 0.0f}, 10);
    stalled->SetState(BallState::BallStateMove);  // no speed at all
    Ball* flying = PutInPlay(1, {-2.0f, 0.0f}, 10);
    flying->SetState(BallState::BallStateMove);
    flying->_rigidbody2D->SetVelocity({1.0f, 2.0f});
    Ball* waiting = spawner->_ballStack.top();

    spawner->ReceviedMessage(Message::PlayerDie, {});
    // The repeat must not store the stopped state as lastState, or the balls would stay stopped
    // after resuming.
    spawner->ReceviedMessage(Message::PlayerDie, {});  // a second ball in the same step
    for (Ball* ball : {entering, stalled, flying})
        EXPECT_TRUE(InState(ball, BallState::BallStateStop));
    EXPECT_EQ(entering->lastState, BallState::BallStateReady);
    // A ball halted without speed is noted as spreading instead of moving, so that resuming throws
    // it rather than leaving it hanging in place.
    EXPECT_EQ(stalled->lastState, BallState::BallStateSpread);
    EXPECT_EQ(flying->lastState, BallState::BallStateMove);
    EXPECT_TRUE(InState(waiting, BallState::BallStateCreate));
    const engine::Vector3 held = flying->transform().position();
    Frames(30);
    EXPECT_EQ(flying->transform().position(), held);

    spawner->PlayToAll();
    EXPECT_TRUE(InState(entering, BallState::BallStateReady));
    // An entering ball gets a fresh horizontal velocity towards the middle, to the left if it
    // stands right of x = 0, whereas `flying` gets back the exact velocity it had.
    EXPECT_EQ(entering->GetVelocity(),
              engine::Vector2(entering->transform().position().x > 0 ? -1.0f : 1.0f, 0.0f) *
                  entering->GetBallData().moveSpeed);
    EXPECT_TRUE(InState(flying, BallState::BallStateMove));
    EXPECT_EQ(flying->GetVelocity(), engine::Vector2(1.0f, 2.0f));
    // The throw happens in the ball's next update, not inside PlayToAll.
    Frames(1);
    EXPECT_GT(stalled->GetVelocity().y, 0.0f) << "thrown again";
    EXPECT_TRUE(InState(waiting, BallState::BallStateCreate));
}

TEST_F(BallSpawnTest, ResetReturnsEveryBallAndShadowAndForgetsTheLevel) {
    // The scene flow is the second observer; Reset drops it and keeps the test's recorder, so the
    // count ends at 1.
    ScenePlayStateManager* flow = ScenePlayStateManager::CreateInstance();
    Level(50);
    spawner->Initialize();
    EXPECT_EQ(spawner->ObserverCount(), 2u) << "the test's and the scene flow";
    BattleInfo::Current().GamePlaying = true;
    // Bursting and then running 40 frames puts pieces and shadows in use, so Reset has something
    // to return.
    Burst(spawner->_activeBalls[0]);
    Frames(40);
    ASSERT_GT(InUse("Ball_Shadow"), 0u);

    // Saved before Reset because numbering continues across levels: an old identifier does not
    // come to mean a new ball.
    const int nextIdentifier = spawner->lastAssignedBallIdentifier;
    spawner->Reset();
    for (const char* pool : {"Ball_S", "Ball_M", "Ball_L", "Ball_X", "Ball_Shadow"})
        EXPECT_EQ(InUse(pool), 0u) << pool;
    EXPECT_TRUE(spawner->_ballList.empty());
    EXPECT_TRUE(spawner->_activeBalls.empty());
    EXPECT_TRUE(spawner->_ballStack.empty());
    EXPECT_EQ(spawner->ballSpawnData, nullptr);
    // Back at the starting value, so the next level draws at 4 and 7 again instead of continuing
    // above the last one.
    EXPECT_EQ(spawner->_addOrderLayer, 1);
    EXPECT_FALSE(spawner->isBallCreateCondition);
    EXPECT_EQ(spawner->ObserverCount(), 1u);
    // Asking for the points is allowed without a schedule and gives 0.
    EXPECT_EQ(spawner->GetCurrentPoint(), 0);

    // The next level starts afresh; identifiers go on.
    Level(1);
    spawner->Initialize();
    // Level 1 has one scheduled ball plus the first ball. The first ball is made second, hence
    // sorting order 7 below.
    EXPECT_EQ(spawner->_ballList.size(), 2u);
    EXPECT_EQ(spawner->_activeBalls[0]->identifier, nextIdentifier);
    EXPECT_FALSE(spawner->_ballList[0]->isFirstBall);
    EXPECT_EQ(spawner->_activeBalls[0]->_ballFront->sortingOrder, 7);
    flow->gameObject()->SetActive(false);
}

TEST_F(BallSpawnTest, LeavingForTheLobbyFromThePauseScreenReturnsEveryBall) {
    Level(50);
    spawner->Initialize();
    BattleInfo::Current().GamePlaying = true;
    Frames(40);
    // Summed over all sizes, because which of them are in play depends on the shuffle.
    ASSERT_GT(InUse("Ball_S") + InUse("Ball_M") + InUse("Ball_L") + InUse("Ball_X"), 0u);
    ResetBattleSpawners();
    for (const char* pool : {"Ball_S", "Ball_M", "Ball_L", "Ball_X", "Ball_Shadow"})
        EXPECT_EQ(InUse(pool), 0u) << pool;
    EXPECT_TRUE(spawner->_activeBalls.empty());
}

// The first argument is the background being left and the second the one to load. The new
// background's effect pools are there at the end and those of the old one are gone.
TEST_F(BallSpawnTest, SwitchingBackgroundsLoadsItsBallArtSoundsAndEffects) {
    int completed = 0;
    spawner->ChangeToBallResources(1, 2, [&] { ++completed; });
    for (int i = 0; i < 30 && completed == 0; ++i) Settle();
    EXPECT_EQ(completed, 1);
    // The number of finished loads for one switch. It is 14 again after the later switch, so the
    // count starts over each time instead of adding up.
    EXPECT_EQ(spawner->isLoadCompletedCount, 14);
    const TblBackGround& two = *TableManager::GetTblBackGround(2);
    const std::string front[] = {two.ballImage_s, two.ballImage_m, two.ballImage_l,
                                 two.ballImage_x};
    const std::string back[] = {two.faceImage_s, two.faceImage_m, two.faceImage_l, two.faceImage_x};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(spawner->ballResourcesData.GetFrontSprite(i)->name, front[i]);
        EXPECT_EQ(spawner->ballResourcesData.GetBackSprite(i)->name, back[i]);
    }
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    EXPECT_TRUE(pools->CanPoolLoad("FX_Burst_2"));
    EXPECT_TRUE(pools->CanPoolLoad("FX_Hit_2"));
    EXPECT_FALSE(pools->CanPoolLoad("FX_Burst_1"));
    EXPECT_FALSE(pools->CanPoolLoad("FX_Hit_1"));
    EXPECT_EQ(log.Count("[BallSpawnManager] Skin Changed Completed!!"), 1);

    // Background 3 shares its images with 1 but not with 2; a switch begun and replaced at
    // once counts nothing for the one that replaced it.
    int dropped = 0;
    spawner->ChangeToBallResources(2, 1, [&] { ++dropped; });
    spawner->ChangeToBallResources(2, 3, [&] { ++completed; });
    for (int i = 0; i < 30 && completed == 1; ++i) Settle();
    // Gives late answers to the replaced request time to arrive, so that a wrongly counted one
    // would show in the checks below.
    Settle();
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(spawner->isLoadCompletedCount, 14);
    const TblBackGround& three = *TableManager::GetTblBackGround(3);
    EXPECT_EQ(spawner->ballResourcesData.GetFrontSprite(0)->name, three.ballImage_s);
    EXPECT_EQ(spawner->ballResourcesData.GetBackSprite(3)->name, three.faceImage_x);

    // A background without a row never completes.
    spawner->ChangeToBallResources(3, 99, [&] { ++completed; });
    // The failed lookup is logged and the callback is not called, so a caller waiting for it would
    // wait forever.
    Settle();
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(log.Count("Can't find a tblBackGround. backgroundIndex : 99"), 1);
}

// SetUp has already registered the recorder, so this call is the duplicate: it is logged and the
// count stays at 1.
TEST_F(BallSpawnTest, ObserversAreKeptOnceAndUnknownRemovalsReported) {
    spawner->RegisterObserver(&observer);
    EXPECT_EQ(spawner->ObserverCount(), 1u);
    EXPECT_EQ(log.Count("[BallSpawnManager] Observer is already Registed. observer : "), 1);
    MessageRecorder stranger;
    spawner->RemoveObserver(&stranger);
    EXPECT_EQ(log.Count("[BallSpawnManager] Don't remove observer. Because observer is not "
                        "Found. observer : "),
              1);
    // The spawner does not pass received messages on to its observers, not even LevelClear, which
    // it sends itself when a level is finished.
    spawner->ReceviedMessage(Message::PlayerInvincibility, {});
    spawner->ReceviedMessage(Message::LevelClear, {});
    EXPECT_TRUE(observer.messages.empty());
}

}  // namespace
