// Guided missiles: the launch timer and launchers, and the guidance toward the nearest ball in
// play. Guidance steps are called directly, so missiles and balls stay where they are put.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ShotFixture.h"
#include "battle/Ball.h"
#include "battle/BallSpawnManager.h"
#include "engine/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"

using namespace battle_test;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class MissileTest : public ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        if (HasFatalFailure()) return;
        LoadCannon(4);  // guided: one missile at a time, sight 9, start time 0.2 s
        spawner = BallSpawnManager::Instance();
    }
    void TearDown() override {
        if (spawner) spawner->_activeBalls.clear();
        ShotTest::TearDown();
    }

    // A missile of cannon 4 at `at`, as a launch leaves it.
    GuidedMissile* Missile(engine::Vector2 at) {
        auto* missile = ObjectPoolManager::Instance()->Pop<GuidedMissile>(kMissilePool);
        if (!missile) return nullptr;
        missile->Set(4, false);
        missile->transform().SetPosition(at);
        return missile;
    }
    // A ball in play (no body: nothing touches it), entering play after those made before.
    Ball* BallAt(engine::Vector2 at, int identifier) {
        engine::GameObject* object = scene().CreateGameObject("Ball" + std::to_string(identifier));
        object->transform().SetPosition(at);
        Ball* ball = object->AddComponent<Ball>();
        ball->identifier = identifier;
        spawner->_activeBalls.push_back(ball);
        return ball;
    }
    // Guidance steps, the way the missile's physics step calls them.
    static void Fly(GuidedMissile& missile, int steps) {
        for (int i = 0; i < steps; ++i) missile.Move(kStep);
    }
    static engine::Vector2 Velocity(const GuidedMissile& missile) {
        return missile.GetComponent<engine::Rigidbody2D>()->velocity();
    }
    // Degrees the image turns to face from the missile toward `to` (0 points up).
    static float HeadingTo(const GuidedMissile& missile, engine::Vector2 to) {
        const engine::Vector3 p = missile.transform().position();
        return std::atan2(to.y - p.y, to.x - p.x) * 57.29578f - 90.0f;
    }

    BallSpawnManager* spawner = nullptr;
};

// guidedSpeed 7: 7 × 100 × 1/60 units a second.
constexpr float kSpeed = 7.0f * 100.0f / 60.0f;

TEST_F(MissileTest, LaunchesFollowTheCooltimeWhileTheFingerIsDownFromAlternatingLaunchers) {
    struct Case {
        int cannon;
        int guidedType;
        float cooltime;
        std::vector<std::vector<float>> launches;  // x of each launch's missiles
    };
    // The cannon at x 0: "guideMissile1" at −0.78, "guideMissile2" at 0.78.
    const Case cases[] = {
        {4, 0, 0.6f, {{0.78f}, {-0.78f}, {0.78f}, {-0.78f}}},
        {6, 1, 1.2f, {{-0.78f, 0.78f}, {-0.78f, 0.78f}}},
        {1, 0, 0.0f, {}},  // not guided
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cannon);
        LoadCannon(c.cannon);
        const TblCharacter& row = *TableManager::GetTblCharacter(c.cannon);
        ASSERT_EQ(row.guidedType, c.guidedType);
        ASSERT_EQ(row.guidedCooltime, c.cooltime);
        trigger->holding = true;
        Steps(150);  // 2.5 s
        trigger->holding = false;
        ASSERT_EQ(trigger->launches.size(), c.launches.size());
        for (std::size_t k = 0; k < c.launches.size(); ++k) {
            const Trigger::Launch& launch = trigger->launches[k];
            // Launch k+1 with the step that completes (k+1) cooltimes of touching.
            EXPECT_NEAR(launch.step, (k + 1) * c.cooltime * 60.0f, 1.0f) << k;
            ASSERT_EQ(launch.x.size(), c.launches[k].size());
            for (std::size_t i = 0; i < launch.x.size(); ++i)
                EXPECT_NEAR(launch.x[i], c.launches[k][i], 1e-4f) << k;
        }
        for (MnIPools* p : std::vector<MnIPools*>(Handed(kMissilePool))) p->Push();
        for (MnIPools* p : std::vector<MnIPools*>(Handed(kBulletPool))) p->Push();
    }
}

TEST_F(MissileTest, TheLaunchTimerKeepsItsTimeBetweenTouches) {
    trigger->holding = true;
    Steps(30);  // 0.5 of the 0.6 s
    trigger->holding = false;
    Steps(60);
    EXPECT_TRUE(trigger->launches.empty());
    trigger->holding = true;
    Steps(7);
    ASSERT_EQ(trigger->launches.size(), 1u);
    EXPECT_NEAR(trigger->launches[0].step, 36, 1);
}

TEST_F(MissileTest, ASetMissileStartsAFreshFlightWithItsRowsLook) {
    GuidedMissile* missile = Missile({0.0f, 0.0f});
    ASSERT_NE(missile, nullptr);
    missile->targetBallIdentifierOfGuidedMissile = 3;
    missile->guidedMissileRotationCount = 4;
    missile->GetComponent<engine::Rigidbody2D>()->SetVelocity({2.0f, 2.0f});
    missile->transform().SetRotation(40.0f);
    missile->Set(9, false);
    const TblCharacter& row = *TableManager::GetTblCharacter(9);
    EXPECT_EQ(missile->targetBallIdentifierOfGuidedMissile,
              GuidedMissile::defaultTargetBallIdentifier);
    EXPECT_EQ(missile->guidedMissileRotationCount, 0);
    EXPECT_EQ(missile->guidedMissileLastDirection, engine::Vector2(0.0f, 1.0f));
    EXPECT_EQ(Velocity(*missile), engine::Vector2(0.0f, 0.0f));
    EXPECT_EQ(missile->transform().rotation(), 0.0f);
    EXPECT_EQ(missile->bulletSpeed, row.guidedSpeed);
    EXPECT_EQ(missile->bulletColor, Kel_Utils::HexToRGBColor(row.guidedFrontColor));
    EXPECT_EQ(missile->_bulletSpriteRenderer->color, missile->bulletColor);
    EXPECT_EQ(missile->_bandSpriteRenderer->color, Kel_Utils::HexToRGBColor(row.guidedBackColor));
    EXPECT_NEAR(missile->transform().localScale().x, row.guidedScale, 1e-6f);
}

TEST_F(MissileTest, BeforeItsStartTimeAMissileFliesStraightUpThenTurnsToTheNearestBall) {
    GuidedMissile* missile = Missile({0.0f, 0.0f});
    ASSERT_NE(missile, nullptr);
    BallAt({-3.0f, 3.0f}, 10);
    const engine::Vector2 near{2.0f, 1.0f};
    BallAt(near, 11);

    Fly(*missile, 11);  // 0.183 s of the 0.2 s
    EXPECT_EQ(missile->targetBallIdentifierOfGuidedMissile, -1);
    EXPECT_NEAR(Velocity(*missile).x, 0.0f, 1e-6f);
    EXPECT_NEAR(Velocity(*missile).y, kSpeed, 1e-4f);
    EXPECT_EQ(missile->transform().rotation(), 0.0f);

    Fly(*missile, 1);
    EXPECT_EQ(missile->targetBallIdentifierOfGuidedMissile, 11);
    const engine::Vector2 toward = near.Normalized();
    EXPECT_NEAR(Velocity(*missile).x, toward.x * kSpeed, 1e-4f);
    EXPECT_NEAR(Velocity(*missile).y, toward.y * kSpeed, 1e-4f);
    // The image turns with the heading updates, every 0.05 s (12 steps have passed).
    EXPECT_NEAR(missile->transform().rotation(), HeadingTo(*missile, near), 1e-3f);
    EXPECT_EQ(missile->guidedMissileRotationCount, 1);
    EXPECT_EQ(missile->guidedMissileLastAngle, missile->transform().rotation());
}

TEST_F(MissileTest, AmongBallsAtTheSameDistanceTheOneThatEnteredPlayFirstIsAimedAt) {
    for (bool leftFirst : {true, false}) {
        SCOPED_TRACE(leftFirst);
        spawner->_activeBalls.clear();
        BallAt({leftFirst ? -1.0f : 1.0f, 1.0f}, 20);
        BallAt({leftFirst ? 1.0f : -1.0f, 1.0f}, 21);
        GuidedMissile* missile = Missile({0.0f, 0.0f});
        ASSERT_NE(missile, nullptr);
        Fly(*missile, 12);
        EXPECT_EQ(missile->targetBallIdentifierOfGuidedMissile, 20);
        EXPECT_LT(missile->guidedMissileLastDirection.x * (leftFirst ? 1.0f : -1.0f), 0.0f);
        missile->Push();
    }
}

TEST_F(MissileTest, ABallBelowTheAimingHeightTurnsTheImageButNotTheFlight) {
    GuidedMissile* missile = Missile({0.0f, -2.0f});
    ASSERT_NE(missile, nullptr);
    ASSERT_EQ(missile->guidedYpos, -4.0f);
    const engine::Vector2 low{1.0f, -5.0f};
    BallAt(low, 30);
    Fly(*missile, 15);
    EXPECT_EQ(missile->targetBallIdentifierOfGuidedMissile, 30);
    EXPECT_NEAR(missile->transform().rotation(), HeadingTo(*missile, low), 1e-3f);
    EXPECT_EQ(missile->guidedMissileLastDirection, engine::Vector2(0.0f, 1.0f));
    EXPECT_NEAR(Velocity(*missile).y, kSpeed, 1e-4f);
}

TEST_F(MissileTest, AfterItsLastTurnAMissileKeepsItsDirectionAndHeading) {
    GuidedMissile* missile = Missile({0.0f, 0.0f});
    ASSERT_NE(missile, nullptr);
    missile->guidedRotationLimitCount = 2;
    Ball* ball = BallAt({2.0f, 2.0f}, 40);
    Fly(*missile, 20);  // turns at 0.2 s and 0.25 s
    ASSERT_EQ(missile->guidedMissileRotationCount, 2);
    const engine::Vector2 direction = missile->guidedMissileLastDirection;
    const float heading = missile->transform().rotation();
    ball->transform().SetPosition({-2.0f, 3.0f, 0.0f});
    Fly(*missile, 12);
    EXPECT_EQ(missile->guidedMissileRotationCount, 2);
    EXPECT_EQ(missile->guidedMissileLastDirection, direction);
    EXPECT_EQ(missile->transform().rotation(), heading);
    EXPECT_NEAR(Velocity(*missile).x, direction.x * kSpeed, 1e-4f);
    EXPECT_EQ(missile->targetBallIdentifierOfGuidedMissile, 40) << "still the nearest in sight";
}

TEST_F(MissileTest, WithoutSightOrUpdateIntervalTheMissileIsNotGuided) {
    struct Case {
        const char* name;
        int cannonInPlay;    // whose guidedSight counts
        float timeInterval;  // the missile's guidedTimeInterval
        engine::Vector2 velocity;
    };
    const Case cases[] = {
        {"sight 0", 1, 0.05f, {0.0f, kSpeed}},  // the cannon in play has no sight
        {"interval 0", 4, 0.0f, {0.0f, 0.0f}},  // never given a velocity of its own
    };
    BallAt({1.0f, 1.0f}, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameInfo::SetCharacterIndex(4);
        GuidedMissile* missile = Missile({0.0f, 0.0f});
        ASSERT_NE(missile, nullptr);
        missile->guidedTimeInterval = c.timeInterval;
        GameInfo::SetCharacterIndex(c.cannonInPlay);
        Fly(*missile, 30);
        EXPECT_EQ(missile->targetBallIdentifierOfGuidedMissile, c.cannonInPlay == 1 ? -1 : 50);
        EXPECT_NEAR(Velocity(*missile).x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(Velocity(*missile).y, c.velocity.y, 1e-4f);
        missile->Push();
    }
}

TEST_F(MissileTest, ALostTargetIsDroppedAndTheMissileFliesOnUntilItLeavesTheField) {
    GuidedMissile* missile = Missile({0.0f, 0.0f});
    ASSERT_NE(missile, nullptr);
    Ball* ball = BallAt({1.0f, 2.0f}, 60);
    Fly(*missile, 12);
    ASSERT_EQ(missile->targetBallIdentifierOfGuidedMissile, 60);
    const engine::Vector2 direction = missile->guidedMissileLastDirection;

    // Out of sight (9 units): dropped at the next step, the flight goes on as it was.
    ball->transform().SetPosition({1.0f, 9.5f, 0.0f});
    Fly(*missile, 1);
    EXPECT_EQ(missile->targetBallIdentifierOfGuidedMissile, -1);
    EXPECT_EQ(missile->guidedMissileLastDirection, direction);
    // Back in sight it is aimed at again; burst (out of play), dropped again.
    ball->transform().SetPosition({1.0f, 2.0f, 0.0f});
    Fly(*missile, 1);
    EXPECT_EQ(missile->targetBallIdentifierOfGuidedMissile, 60);
    spawner->_activeBalls.clear();
    Fly(*missile, 1);
    EXPECT_EQ(missile->targetBallIdentifierOfGuidedMissile, -1);

    // Flying on, it leaves the top of the screen and goes back to its pool.
    Steps(90);
    EXPECT_TRUE(IsFree(kMissilePool, missile));
}

}  // namespace
