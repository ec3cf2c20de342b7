// What the battle's pooled objects do for their pools and for whoever takes them out.
#include <gtest/gtest.h>

#include <string>

#include "BattleFixture.h"
#include "battle/Ball.h"
#include "battle/BallShadow.h"
#include "battle/Coin.h"
#include "battle/CoinText.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "framework/ResourcesLoader.h"

using namespace battle_test;

namespace {

// Sets up the pools and gives short ways to take objects out and to look at the free ones. A test
// calls MakePools first, then Pop or TakeBall, and hands objects back with their own Push.
class BattlePoolTest : public BattleTest {
protected:
    // The pools these tests take from, as the intro names them.
    void MakePools() {
        ObjectPoolManager& manager = *ObjectPoolManager::Instance();
        for (const char* ball : {"Ball_S", "Ball_M", "Ball_L", "Ball_X", "Ball_Shadow"})
            manager.CreatePrefabsLoadAsync("Prefabs/Ball", ball, 3);
        manager.CreatePrefabsLoadAsync("Prefabs/Coins", "Coin_3", 3);
        manager.CreatePrefabsLoadAsync("Prefabs/Coins", "coinText", 3);
        Settle();
        ASSERT_TRUE(ResourcesLoader::Instance()->isDone()) << log.Problems();
    }
    template <class T>
    T* Pop(const std::string& name) {
        return ObjectPoolManager::Instance()->Pop<T>(name);
    }
    // Objects waiting in the named pool. The one pushed last stands at the back, which the tests
    // use to see that an object really came home.
    const std::vector<MnIPools*>& Free(const std::string& name) {
        return ObjectPoolManager::Instance()->GetDeactiveObject(name);
    }
    // A middle ball as the spawner sets one up, entering at `spawn`.
    Ball* TakeBall(engine::Vector2 spawn = {}) {
        Ball* ball = Pop<Ball>("Ball_M");
        // Row 2 of the ball table goes with Ball_M. A null from Pop is passed on for the caller to
        // assert on.
        if (ball) ball->Initialize(BallData::Make(*TableManager::GetTblBall(2), spawn), nullptr);
        return ball;
    }
};

TEST_F(BattlePoolTest, BallNumberComesFromItsHealthInFullOnlyForTheFirstBall) {
    MakePools();
    struct Case {
        int health;
        bool isFirstBall;
        const char* shown;
    };
    // 1000 is still written in full, while 1500 becomes 1.5k. Digits are cut off, not rounded:
    // 1999 gives 1.9k, where rounding would give 2.0k.
    const Case cases[] = {{5, false, "5"},           {1000, false, "1000"},
                          {1500, false, "1.5k"},     {1500, true, "1500"},
                          {1999, false, "1.9k"},     {2550000, false, "2.5m"},
                          {2550000, true, "2550000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        Ball* ball = TakeBall();
        ASSERT_NE(ball, nullptr);
        // Set before SetHealth, which writes the text and so has to know already whether to
        // shorten it. A pooled ball keeps its old flag, so false is written as well as true.
        ball->isFirstBall = c.isFirstBall;
        ball->SetHealth(c.health);
        EXPECT_EQ(ball->textMesh->text, c.shown);
        EXPECT_EQ(ball->originalHp, c.health);
        EXPECT_EQ(ball->GetHealth(), c.health);

        // Colours by the remaining health: the face takes the row's front colour, the body the
        // one the background's colour type picks, and the data keeps the body colour.
        const TblBallColor* row = TableManager::GetTblBallColor(ball->_levelHealthHp, c.health);
        ASSERT_NE(row, nullptr);
        // The field names run crosswise to the colours: _ballBack shows the row's front colour,
        // _ballFront the body colour.
        EXPECT_EQ(ball->_ballBack->color, Kel_Utils::HexToRGBColor(row->colorFront));
        EXPECT_EQ(ball->_ballFront->color, ball->GetBallData()._currentColor);
        // Back into the pool after each case, so the seven cases need only one ball out at a time.
        ball->Push();
    }
    EXPECT_EQ(log.Problems(), "");
}

TEST_F(BattlePoolTest, ShadowTakesItsBallsPlaceAndSize) {
    MakePools();
    struct Case {
        const char* pool;
        int index;
        float scale;
        float conditionPosY;
    };
    // Scale and height condition grow by 0.05 and 0.5 with each index, starting from 0.05 and 0.
    // The checks compare the floats exactly.
    const Case cases[] = {{"Ball_S", 1, 0.05f, 0.0f},
                          {"Ball_M", 2, 0.1f, 0.5f},
                          {"Ball_L", 3, 0.15f, 1.0f},
                          {"Ball_X", 4, 0.2f, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        Ball* ball = Pop<Ball>(c.pool);
        ASSERT_NE(ball, nullptr);
        ball->Initialize(BallData::Make(*TableManager::GetTblBall(c.index), {}), nullptr);
        // Moved before the shadow is attached, since SetBallShadow is what brings the shadow to
        // the ball's place.
        ball->transform().SetPosition(engine::Vector3(1.5f, 2.0f, 0.0f));
        BallShadow* shadow = Pop<BallShadow>("Ball_Shadow");
        ASSERT_NE(shadow, nullptr);
        ball->SetBallShadow(shadow);
        EXPECT_EQ(ball->_ballShadow.Get(), shadow);
        EXPECT_EQ(shadow->ball.Get(), ball);
        EXPECT_EQ(shadow->scale, c.scale);
        EXPECT_EQ(shadow->conditionPosY, c.conditionPosY);
        EXPECT_EQ(shadow->transform().position(), engine::Vector3(1.5f, 2.0f, 0.0f));

        // A ball of no known size leaves the shadow as it was.
        ball->ballData.ballIndex = 7;
        ball->SetBallShadow(shadow);
        EXPECT_EQ(shadow->scale, c.scale);
        // One shadow pool serves the four cases, so the shadow goes back before the next size
        // takes one.
        shadow->Push();
        ball->Push();
    }
}

TEST_F(BattlePoolTest, BallEntersStopsAndResumesAsItsHandlersSetItUp) {
    MakePools();
    const float moveSpeed = TableManager::GetTblBall(2)->moveSpeed;
    // Entering at x = 6, to the right of the middle, so the slide-in velocity has to be negative.
    Ball* ball = TakeBall({6.0f, 2.0f});
    ASSERT_NE(ball, nullptr);

    // A scheduled ball waits, inactive and a trigger, at its spawn point.
    ball->_circleCollider2D->SetIsTrigger(false);
    // The trigger flag was just cleared by hand, so finding it set below shows that entering this
    // state sets it.
    ball->SetState(BallState::BallStateCreate);
    EXPECT_FALSE(ball->gameObject()->activeSelf());
    EXPECT_EQ(ball->transform().position(), engine::Vector3(6.0f, 2.0f, 0.0f));
    EXPECT_TRUE(ball->_circleCollider2D->isTrigger());

    // Released, it slides in towards the middle without gravity.
    ball->SetState(BallState::BallStateReady);
    EXPECT_TRUE(ball->gameObject()->activeSelf());
    EXPECT_EQ(ball->GetVelocity(), engine::Vector2(-moveSpeed, 0.0f));
    // Thirty frames make half a second here, so the expected way is moveSpeed * 0.5.
    engine->RunFrames(30);
    const engine::Vector3 slid = ball->transform().position();
    EXPECT_NEAR(slid.x, 6.0f - moveSpeed * 0.5f, 0.1f);
    EXPECT_FLOAT_EQ(slid.y, 2.0f);

    // Stopped, it stays put; leaving the stop gives it its velocity back.
    ball->SetState(BallState::BallStateStop);
    // The stop keeps the x velocity with its sign, so the ball later resumes in the same
    // direction.
    EXPECT_EQ(ball->velocityXPos, -moveSpeed);
    engine->RunFrames(30);
    EXPECT_NEAR(ball->transform().position().x, slid.x, 1e-4f);
    ball->SetState(BallState::BallStateMove);
    EXPECT_EQ(ball->GetVelocity(), engine::Vector2(-moveSpeed, 0.0f));
    engine->RunFrames(30);
    // Half a second at full speed covers 0.5 * moveSpeed; asking for 0.4 leaves some slack.
    EXPECT_LT(ball->transform().position().x, slid.x - moveSpeed * 0.4f);
    EXPECT_EQ(log.Problems(), "");
}

TEST_F(BattlePoolTest, PooledObjectsKeepTheirLastStateWhileInThePool) {
    MakePools();
    Ball* ball = TakeBall({-6.0f, 1.0f});
    ASSERT_NE(ball, nullptr);
    ball->identifier = 41;
    ball->SetHealth(77);
    ball->SetState(BallState::BallStateReady);
    engine->RunFrames(2);
    ball->SetState(BallState::BallStateStop);
    // Written by hand, so that the zero found after Push can only come from a reset.
    ball->_accumulateTimeForReady = 0.5f;
    ball->Push();
    EXPECT_FALSE(ball->gameObject()->activeSelf());
    EXPECT_EQ(Free("Ball_M").back(), ball);
    engine->RunFrames(5);
    EXPECT_EQ(ball->GetCurrentState(), StateValue(BallState::BallStateStop));
    EXPECT_EQ(ball->_accumulateTimeForReady, 0.0f) << "the ready time restarts at the next use";

    // Taken out again it is the same ball, still stopped, with what it had.
    EXPECT_EQ(Pop<Ball>("Ball_M"), ball);
    EXPECT_EQ(ball->GetCurrentState(), StateValue(BallState::BallStateStop));
    // Pop clears nothing: identifier, health and text are still those of the last use. Whoever
    // takes a ball out must initialise it for the next one.
    EXPECT_EQ(ball->identifier, 41);
    EXPECT_EQ(ball->GetHealth(), 77);
    EXPECT_EQ(ball->textMesh->text, "77");

    // A coin likewise; setting the state it already has changes nothing.
    Coin* coin = Pop<Coin>("Coin_3");
    ASSERT_NE(coin, nullptr);
    const TblCoin& row = *TableManager::GetTblCoin(3);
    coin->Initialize(row, {1.0f, 2.0f}, nullptr);
    EXPECT_EQ(coin->GetMyCoin(), row.coinAcquisition);
    EXPECT_EQ(coin->transform().position(), engine::Vector3(1.0f, 2.0f, 0.0f));
    // After Initialize the coin is placed but takes no part in physics yet, although its gravity
    // scale is already set.
    EXPECT_FALSE(coin->_rigidbody2D->simulated());
    EXPECT_FALSE(coin->_circleCollider2D->Enabled());
    EXPECT_EQ(coin->_rigidbody2D->gravityScale(), row.gravity);
    coin->SetState(CoinState::CoinMove);
    EXPECT_TRUE(coin->isColliderCheck);
    coin->SetState(CoinState::CoinStop);
    coin->Push();
    engine->RunFrames(5);
    EXPECT_EQ(coin->GetCurrentState(), StateValue(CoinState::CoinStop));
    coin->SetState(CoinState::CoinStop);
    // Only the repeated SetState is logged, and the message does not count as a problem, as the
    // empty Problems() below shows.
    EXPECT_EQ(log.Count("[BallBase] State Overlap State. NewState : CoinStop"), 1);
    EXPECT_EQ(Pop<Coin>("Coin_3"), coin);
    EXPECT_EQ(coin->GetCurrentState(), StateValue(CoinState::CoinStop));
    EXPECT_EQ(log.Problems(), "");
}

TEST_F(BattlePoolTest, CoinTextShowsItsAmountAndReturnsWhenItsAnimationEnds) {
    MakePools();
    CoinText* text = Pop<CoinText>("coinText");
    ASSERT_NE(text, nullptr);
    text->transform().SetPosition(engine::Vector3(0.5f, -1.0f, 0.0f));
    text->SetText(12);
    EXPECT_EQ(text->_txtCoinText->text, "$12");
    // The checks fall at frames 30 and 60, so the animation has to end between the two.
    engine->RunFrames(30);
    EXPECT_TRUE(text->gameObject()->activeSelf()) << "still rising";
    engine->RunFrames(30);
    EXPECT_FALSE(text->gameObject()->activeSelf());
    // Nothing here pushed it: the text went back by itself, so a pointer to it should not be
    // relied on after the animation.
    EXPECT_EQ(Free("coinText").back(), text);

    // Used again, it shows the new amount from the start of its animation.
    EXPECT_EQ(Pop<CoinText>("coinText"), text);
    text->SetText(500);
    EXPECT_EQ(text->_txtCoinText->text, "$500");
    // Sixty frames in one go cover the whole run again, so the reused text must return like a
    // fresh one.
    engine->RunFrames(60);
    EXPECT_FALSE(text->gameObject()->activeSelf());
    EXPECT_EQ(log.Problems(), "");
}

}  // namespace
