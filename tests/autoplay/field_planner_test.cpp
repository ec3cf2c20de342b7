// Where the agent holds its finger: out of the way of a ball about to land on the cannon,
// under the ball it shoots, under a falling coin, and nowhere else when it stands still.
#include <gtest/gtest.h>

#include <cmath>

#include "autoplay/FieldPlanner.h"

namespace {

using autoplay::BallView;
using autoplay::CoinView;
using autoplay::FieldPlanner;
using autoplay::Observation;
using autoplay::PlayStyle;

// The field of the game's first background: floor at -4.4, walls at ±5, the cannon's body
// 1.7 × 0.95 on the floor.
Observation Field(float cannonX) {
    Observation o;
    o.hasCannon = true;
    o.cannon = {cannonX, -4.4f};
    o.cannonHalf = {0.85f, 0.475f};
    o.cannonBodyY = 0.5f;
    o.muzzleHeight = 1.4f;
    o.bulletSpeed = 25.0f;
    o.floorY = -4.4f;
    return o;
}

BallView Ball(int id, float x, float y, float vx, float vy, int number = 5) {
    BallView b;
    b.id = id;
    b.size = 1;
    b.number = number;
    b.position = {x, y};
    b.velocity = {vx, vy};
    b.radius = 0.48f;
    b.gravity = 7.8f;
    return b;
}

// Whether a ball on its way would touch a cannon standing at x during the next second.
bool Touches(const FieldPlanner& planner, const Observation& o, const BallView& b, float x) {
    for (int k = 0; k <= 60; ++k) {
        const auto p = planner.Predict(o, b, k / 60.0f);
        const float dx = std::max(0.0f, std::fabs(p.x - x) - o.cannonHalf.x);
        const float dy =
            std::max(0.0f, std::fabs(p.y - (o.cannon.y + o.cannonBodyY)) - o.cannonHalf.y);
        if (dx * dx + dy * dy < b.radius * b.radius) return true;
    }
    return false;
}

TEST(FieldPlanner, StepsOutFromUnderABallAboutToLand) {
    struct Case {
        const char* what;
        float cannonX;
        BallView ball;
    };
    const Case cases[] = {
        {"falling straight onto it", 0.0f, Ball(1, 0.0f, -1.5f, 0.0f, -9.0f)},
        {"coming in from the side", 1.0f, Ball(1, -0.5f, -2.0f, 1.6f, -8.0f)},
        {"bouncing off the wall onto it", 4.2f, Ball(1, 4.3f, -1.0f, 1.6f, -8.0f)},
        {"two at once, either side", 0.0f, Ball(1, -1.0f, -1.0f, 0.0f, -9.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Observation o = Field(c.cannonX);
        o.balls = {c.ball};
        if (c.ball.position.x == -1.0f) o.balls.push_back(Ball(2, 1.2f, 0.5f, 0.0f, -4.0f));
        FieldPlanner planner(PlayStyle{});
        ASSERT_TRUE(Touches(planner, o, c.ball, c.cannonX)) << "the case must be a threat";
        const float x = planner.Choose(o, c.cannonX, 0.0);
        for (const BallView& b : o.balls) EXPECT_FALSE(Touches(planner, o, b, x)) << "chose " << x;
        EXPECT_GE(x, o.wallLeft + 0.5f);
        EXPECT_LE(x, o.wallRight - 0.5f);
    }
}

TEST(FieldPlanner, AimsWhereTheBallWillBeAndFetchesFallingCoins) {
    // A ball high up drifting right: the cannon goes ahead of it, to where bullets meet it.
    Observation o = Field(-3.0f);
    o.balls = {Ball(1, 0.0f, 5.0f, 1.6f, 0.0f)};
    FieldPlanner planner(PlayStyle{});
    const float x = planner.Choose(o, -3.0f, 0.0);
    EXPECT_GT(x, 0.2f);
    EXPECT_LT(x, 1.5f);

    // A coin falling in the lower half is fetched first.
    CoinView coin;
    coin.position = {2.5f, -1.0f};
    coin.velocity = {0.0f, -1.0f};
    coin.gravity = 14.7f;
    coin.collectable = true;
    o.coins = {coin};
    EXPECT_NEAR(planner.Choose(o, -3.0f, 0.0), 2.5f, 0.2f);

    // A player who stands still stays where it is.
    PlayStyle still;
    still.standsStill = true;
    EXPECT_EQ(FieldPlanner(still).Choose(o, -3.0f, 0.0), -3.0f);
}

}  // namespace
