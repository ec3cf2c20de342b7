// A ball on the play field: entering, dropping, spinning and bouncing, the hits of bullets and
// missiles, the cannon, leaving the field, the thrown pieces and the burst.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "BallFixture.h"
#include "battle/Bullet.h"
#include "battle/GuidedMissile.h"
#include "battle/Player.h"
#include "data/Defines.h"
#include "engine/Collider2D.h"
#include "engine/Collision2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "flow/presentation/Effect.h"
#include "framework/Kel_Utils.h"

using namespace battle_test;

namespace {

// Drives a single ball through its states and contacts and reads back velocity, health, score,
// sounds and pool counts. A test takes a ball from its pool, puts it in a state, and then either
// runs frames so that physics and the state advance, or calls a contact handler directly so that
// no time passes before the result is read. Level, cannon and score live in shared game data, so a
// case sets what it depends on before the ball meets anything. Balls that outlive a case go back
// to the pool by hand, while a burst returns its own. Frames and physics steps have one length, so
// a frame count converts directly to seconds.
constexpr float kStep = 1.0f / 60.0f;  // a frame and a physics step

class BallTest : public BallFieldTest {
protected:
    // The muzzle, first row and final row are the same point, so the bullet has no fan-out to fly.
    // The tests hand its collider straight to the ball, which makes the low speeds irrelevant.
    Bullet* FireBullet(engine::Vector3 at, int power, bool marked, int cannon) {
        Bullet* bullet = Pop<Bullet>("TankBullet");
        bullet->Set(at, at, at, marked, 1.0f, 1.0f, power, false, cannon);
        return bullet;
    }
    engine::Rigidbody2D& Body(Ball* ball) { return *ball->_rigidbody2D; }
    bool InState(Ball* ball, BallState state) {
        return ball->GetCurrentState() == StateValue(state);
    }
    // Runs frames until the ball is in `state`; the frames it took.
    int FramesUntil(Ball* ball, BallState state, int limit) {
        // A frame runs before the state is looked at, so the result is at least 1 even when the
        // ball is already there. Running out of frames gives -1, which callers can tell from any
        // real count.
        for (int frame = 1; frame <= limit; ++frame) {
            Frames(1);
            if (InState(ball, state)) return frame;
        }
        return -1;
    }
    // Degrees a after b, in 0..360.
    static float TurnedBy(float a, float b) { return std::fmod(a - b + 720.0f, 360.0f); }
    // The spin is drawn: it turns the images and the number, never the body.
    static float Spin(Ball* ball) { return ball->transform().Find("ball")->rotation(); }
};

TEST_F(BallTest, EntersThroughTheWallDropsAndBouncesBackToTheSameHeight) {
    const int gp = 80;  // the first level's bounce strength
    // The ball enters from the left, so its first velocity points right and has no vertical part
    // until the drop.
    Ball* ball = TakeBall(2, background->ballSpawnPosition[0], 10);
    ball->SetBallShadow(Pop<BallShadow>("Ball_Shadow"));
    ball->SetState(BallState::BallStateReady);
    EXPECT_EQ(Body(ball).velocity(), engine::Vector2(TableManager::GetTblBall(2)->moveSpeed, 0.0f));

    const int dropFrames = FramesUntil(ball, BallState::BallStateMove, 300);
    // The state can change only on a whole frame, so the measured time may miss the drop timer by
    // about a step.
    EXPECT_NEAR(dropFrames * kStep, Defines::GetDropTimer(2), kStep * 1.5);
    // While it is a trigger, a collider reports contacts without being stopped by them. It has to
    // be solid from here on for the floor and walls to hold the ball.
    EXPECT_FALSE(ball->_circleCollider2D->isTrigger());
    // The percent scales the base gravity: 80 gives 0.8 of it.
    EXPECT_FLOAT_EQ(Body(ball).gravityScale(), gp * 0.01f * Defines::GetGravity());
    EXPECT_GT(ball->transform().position().x, -ScreenRight()) << "inside the walls by now";

    // Spins at gp degrees a second.
    const float angle = Spin(ball);
    Frames(30);
    // 30 frames are half a second, so 80 degrees a second makes 40 degrees. TurnedBy adds two full
    // turns before the modulo, so the result stays positive when the angle wraps past 360.
    EXPECT_NEAR(TurnedBy(Spin(ball), angle), gp * 30 * kStep, 0.01f);
    EXPECT_EQ(ball->transform().rotation(), 0.0f);
    EXPECT_EQ(Body(ball).rotation(), 0.0f);

    // Every floor contact gives the same upward speed.
    std::vector<float> peaks;
    float peak = ball->transform().position().y;
    bool rising = false;
    // Stops at eight peaks, or after 3000 frames (50 seconds) so that a ball that stops bouncing
    // fails the count below instead of looping forever.
    for (int frame = 0; frame < 3000 && peaks.size() < 8; ++frame) {
        // Cleared before each frame, so a bounce sound found afterwards belongs to this frame and
        // marks the floor contact.
        sounds.clear();
        Frames(1);
        const float y = ball->transform().position().y;
        if (!sounds.empty() && sounds.front() == "ball_bounce") {
            EXPECT_FLOAT_EQ(Body(ball).velocity().y, Defines::GetBallHeightForce(2, gp));
            rising = true;
            // Restarts the search at the contact height. With the old peak kept, the next frame
            // would already be lower than it and be recorded as a new top.
            peak = y;
        } else if (rising && y < peak) {
            // The first frame below the highest point so far means the top has been passed.
            // Clearing the flag keeps the rest of the fall, and the first drop before any bounce,
            // from adding peaks.
            peaks.push_back(peak);
            rising = false;
        }
        peak = std::max(peak, y);
        // The shadow lies on the floor under the ball while the ball is low.
        BallShadow* shadow = ball->_ballShadow.Get();
        // The shadow must stay attached for the whole flight. The assertion also stops the test
        // before the pointer is used.
        ASSERT_NE(shadow, nullptr) << "frame " << frame << " at " << ball->transform().position().x
                                   << ", " << y << " in " << ball->GetCurrentState().Name();
        if (y < shadow->conditionPosY) {
            EXPECT_TRUE(shadow->_spriteRenderer->Enabled());
            EXPECT_FLOAT_EQ(shadow->transform().position().x, ball->transform().position().x);
            EXPECT_FLOAT_EQ(shadow->transform().position().y, background->GetFloorPosition().y);
            // The shadow shrinks as the ball rises: at height -3 the scale is 0.1 × 4 = 0.4, at -1
            // it is 0.2.
            EXPECT_FLOAT_EQ(shadow->transform().localScale().x, 0.1f * (1.0f - y));
        } else if (shadow->_spriteRenderer) {
            EXPECT_FALSE(shadow->_spriteRenderer->Enabled()) << "hidden while the ball is high";
        }
    }
    ASSERT_EQ(peaks.size(), 8u) << "bounced eight times";
    // Heights differ only by where in its last step the ball met the floor: no decay.
    const auto [low, high] = std::minmax_element(peaks.begin(), peaks.end());
    // In one step at launch speed the ball covers speed ÷ 60, so contacts at different points
    // within a step shift the peak by about that much. The tolerance is one and a half such steps.
    EXPECT_LE(*high - *low, Defines::GetBallHeightForce(2, gp) * kStep * 1.5f);
    // Compares with the second peak because the first bounce follows the drop and not another
    // bounce.
    EXPECT_NEAR(peaks.back(), peaks[1], 1e-4f) << "the bounce repeats";
    EXPECT_TRUE(InState(ball, BallState::BallStateMove));
}

TEST_F(BallTest, DropAndSpinFollowTheLevelsGravityPercent) {
    struct Case {
        int level;
        float gp;  // 100 without a design row
    };
    // The last designed level's bounce comes from its row, whatever the generator drew.
    const float last = static_cast<float>(TableManager::GetTblLevelDesign(300)->gravityPercent);
    for (const Case c : {Case{1, 80.0f}, Case{300, last}, Case{301, 100.0f}}) {
        // Set before the ball is taken, so this level's gravity percent holds from its first frame
        // to its last.
        GameInfo::account.playerInfo.level = c.level;
        Ball* ball = TakeBall(1, {4.0f, 2.0f}, 10);
        ball->SetState(BallState::BallStateReady);
        ASSERT_GT(FramesUntil(ball, BallState::BallStateMove, 300), 0);
        // The ball starts right of the middle, at x = 4, so its sideways speed must be negative.
        // Its size comes from the same percent as the gravity.
        EXPECT_FLOAT_EQ(Body(ball).velocity().x, -Defines::GetAngle(c.gp)) << "towards the middle";
        // A level without a design row uses the base gravity unscaled.
        const float scale = c.level == 301 ? 1.0f : c.gp * 0.01f;
        EXPECT_FLOAT_EQ(Body(ball).gravityScale(), scale * Defines::GetGravity()) << c.level;
        const float angle = Spin(ball);
        Frames(6);
        // Six frames are a tenth of a second, so level 1 turns by 80 × 0.1 = 8 degrees.
        EXPECT_NEAR(TurnedBy(Spin(ball), angle), c.gp * 6 * kStep, 0.01f);
        ball->Push();
    }
}

TEST_F(BallTest, FloorContactPlaysItsSoundShowsTheEffectAndSetsTheSizesBounce) {
    // The contacts are made by hand with only the object filled in, and no frame runs. The
    // velocity read afterwards is therefore exactly what the handler left.
    engine::Collision2D floor;
    floor.gameObject = background->GetFloor();
    engine::Collision2D wall;
    wall.gameObject = background->GetWallL();
    for (int index = 1; index <= 4; ++index) {
        Ball* ball = TakeBall(index, {1.0f, -2.0f}, 10);
        ball->SetState(BallState::BallStateMove);
        Body(ball).SetVelocity({1.5f, -3.0f});
        ball->OnCollisionEnter2D(wall);
        EXPECT_EQ(Body(ball).velocity(), engine::Vector2(1.5f, -3.0f)) << "walls are physics";

        sounds.clear();
        ball->OnCollisionEnter2D(floor);
        // The sideways speed is kept, while the upward speed is replaced by the size's fixed
        // bounce whatever the speed of the fall. That is why bounces do not decay.
        EXPECT_EQ(Body(ball).velocity(),
                  engine::Vector2(1.5f, Defines::GetBallHeightForce(index, 80.0f)));
        EXPECT_EQ(sounds, std::vector<std::string>{"ball_bounce"}) << index;
        ball->Push();
    }
    EXPECT_NEAR(Defines::GetBallHeightForce(1, 80.0f) / Defines::GetBallHeightForce(4, 80.0f),
                0.76f, 1e-5f);
    // One effect for each of the four floor contacts and none for the walls. No frames have run,
    // so all four are still out.
    ASSERT_EQ(InUse("FX_FloorHit"), 4u);
    const auto& effect = ObjectPoolManager::Instance()->objectPoolsDictionary.at("FX_FloorHit");
    const engine::Vector3 at = effect->activeList.back()->PoolObject()->transform().position();
    // The effect takes its x from the ball but its height from the floor, so the ball's own height
    // of -2 does not matter.
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.y, background->GetFloorPosition().y + 0.15f);
}

TEST_F(BallTest, BulletDamageDependsOnHistoryMarkingAndTheReadyPhase) {
    const float shield = Defines::GetInvincibilityTimer();
    struct Case {
        const char* what;
        int cannon;  // 1 keeps no hit history, 3 does
        BallState state;
        float readyTime;
        int power;
        bool marked;
        int damage;
        bool spent;  // back in its pool
        bool markedAfter;
    };
    // An unmarked bullet takes its full power. Marked by an earlier hit, one of cannon 1 does
    // nothing, and one of cannon 3 does 40 ÷ 20 + 1 = 3. That reduction holds only in the moving
    // state: past the shield time, an entering ball takes the full 40 even from a marked bullet. A
    // shielded ball takes no damage, yet the bullet of cannon 1 is still spent on it, without
    // being marked.
    const Case cases[] = {
        {"first hit", 1, BallState::BallStateMove, 0, 8, false, 8, true, true},
        {"spent bullet", 1, BallState::BallStateMove, 0, 8, true, 0, true, true},
        {"entering, shielded", 1, BallState::BallStateReady, 0.1f, 8, false, 0, true, false},
        {"entering, marked", 1, BallState::BallStateReady, shield + 0.1f, 8, true, 0, true, true},
        {"entering, open", 1, BallState::BallStateReady, shield + 0.1f, 8, false, 8, true, true},
        {"piercing, first", 3, BallState::BallStateMove, 0, 40, false, 40, false, true},
        {"piercing, later", 3, BallState::BallStateMove, 0, 40, true, 3, false, true},
        {"piercing, shielded", 3, BallState::BallStateReady, 0.1f, 40, true, 0, false, true},
        {"piercing, entering", 3, BallState::BallStateReady, shield + 0.1f, 40, true, 40, false,
         true},
    };
    int identifier = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameInfo::SetCharacterIndex(c.cannon);
        // Starts each case from zero, so the score afterwards equals the damage of this case
        // alone.
        BattleInfo::Current().SetCurrentLevelScore(0);
        Ball* ball = TakeBall(2, {0.0f, 2.0f}, 100);
        ball->identifier = ++identifier;
        ball->SetState(c.state);
        // Written after SetState, so nothing the state does on entry can replace the chosen time.
        ball->_accumulateTimeForReady = c.readyTime;
        Bullet* bullet = FireBullet({0.2f, 2.0f, 0.0f}, c.power, c.marked, c.cannon);
        // Counted with the bullet already out, so a spent bullet shows as exactly one fewer.
        const std::size_t bulletsOut = InUse("TankBullet");

        ball->OnTriggerEnter2D(*bullet->boxCollider);
        EXPECT_EQ(ball->GetHealth(), 100 - c.damage);
        EXPECT_EQ(ball->textMesh->text, Kel_Utils::ExchangeNumberForBalls(100 - c.damage));
        EXPECT_EQ(BattleInfo::Current().GetCurrentLevelScore(), c.damage);
        EXPECT_EQ(InUse("TankBullet"), c.spent ? bulletsOut - 1 : bulletsOut);
        EXPECT_EQ(bullet->GetMarking(), c.markedAfter);
        if (c.cannon == 3) {
            EXPECT_TRUE(bullet->MarkedAsCollided(*ball));
            ball->OnTriggerEnter2D(*bullet->boxCollider);
            EXPECT_EQ(ball->GetHealth(), 100 - c.damage) << "a ball is hit once per bullet";
        }
        // The colour follows the remaining health.
        const TblBallColor* band =
            TableManager::GetTblBallColor(ball->_levelHealthHp, 100 - c.damage);
        EXPECT_EQ(ball->_ballBack->color, Kel_Utils::HexToRGBColor(band->colorFront));
        EXPECT_EQ(ball->_ballFront->color, ball->GetBallData()._currentColor);
        // A spent bullet is already back in its pool and must not be returned a second time.
        if (!c.spent) bullet->Push();
        ball->Push();
    }
    // The nine cases make 13 contacts, because the four piercing ones touch their ball twice. The
    // repeats add no effect, while shielded first contacts do.
    EXPECT_EQ(InUse("FX_Hit_1"), 9u) << "a hit effect for every first contact";
}

TEST_F(BallTest, AKillingHitScoresOnlyTheHealthLeftAndBurstsTheBall) {
    Ball* ball = TakeBall(2, {0.0f, 2.0f}, 5);
    ball->SetState(BallState::BallStateMove);
    ball->OnTriggerEnter2D(*FireBullet({0.0f, 2.0f, 0.0f}, 8, false, 1)->boxCollider);
    // Power 8 against 5 health scores 5, so overkill earns nothing.
    EXPECT_EQ(BattleInfo::Current().GetCurrentLevelScore(), 5);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0], ball);
    EXPECT_EQ(InUse("Ball_M"), 0u);
}

TEST_F(BallTest, MissilesAreSpentOnContactAndWaitOutTheEntry) {
    struct Case {
        int cannon;
        int bps;
        int power;
        int damage;  // truncate((power × 10 + 90) % × bps ÷ guidedDamage) + 1
    };
    // Power 1 means (10 + 90) % = 100 % and power 11 means 200 %, so the third case divides 20
    // instead of 10. In the first case the quotient truncates to 0 and the added 1 is all the
    // damage.
    const Case cases[] = {{4, 1, 1, 1}, {4, 8, 1, 3}, {4, 10, 11, 6}, {10, 9, 1, 4}};
    for (const Case& c : cases) {
        GameInfo::SetCharacterIndex(c.cannon);
        GameInfo::account.playerInfo.upgradeInfo = UpgradeInfo(c.bps, c.power, 1, 1);
        EXPECT_EQ(Ball::GuidedMissileDamage(), c.damage) << c.cannon << " " << c.bps;
    }
    // The loop leaves cannon 10 with rate 9 and power 1 in force, so the damage here is 4 and a
    // ball that is hurt drops from 50 to 46.
    const int damage = Ball::GuidedMissileDamage();
    struct Entry {
        BallState state;
        float readyTime;
        bool hurts;
    };
    // The first two entries sit on either side of the moment when an entering ball becomes open to
    // missiles, between 0.9 and 0.95 seconds. A moving ball is open whatever its timer says.
    for (const Entry e : {Entry{BallState::BallStateReady, 0.9f, false},
                          Entry{BallState::BallStateReady, 0.95f, true},
                          Entry{BallState::BallStateMove, 0.0f, true}}) {
        Ball* ball = TakeBall(3, {0.0f, 2.0f}, 50);
        ball->SetState(e.state);
        ball->_accumulateTimeForReady = e.readyTime;
        GuidedMissile* missile = Pop<GuidedMissile>("GuidedBullet");
        missile->transform().SetPosition({0.0f, 2.0f, 0.0f});
        ball->OnTriggerEnter2D(*missile->boxCollider);
        EXPECT_EQ(ball->GetHealth(), e.hurts ? 50 - damage : 50) << e.readyTime;
        // The missile is gone even when the ball was still protected and lost no health.
        EXPECT_EQ(InUse("GuidedBullet"), 0u);
        ball->Push();
    }
}

// A missile still flying when the cannon changes to one without missiles (guidedDamage 0) hits
// with the damage of the cannon that launched it; with no usable row either it does 1.
TEST_F(BallTest, MissileAfterASwitchToACannonWithoutMissilesHitsWithItsLaunchersDamage) {
    GameInfo::account.playerInfo.upgradeInfo = UpgradeInfo(8, 1, 1, 1);
    GameInfo::SetCharacterIndex(4);
    const int launchers = Ball::GuidedMissileDamage();
    ASSERT_EQ(launchers, 3);
    struct Case {
        int launcher;
        int damage;
    };
    for (const Case c : {Case{4, launchers}, Case{1, 1}, Case{99, 1}}) {
        SCOPED_TRACE(c.launcher);
        // The previous pass ended on cannon 1, so the missile cannon is put back before the next
        // missile is taken.
        GameInfo::SetCharacterIndex(4);
        GuidedMissile* missile = Pop<GuidedMissile>("GuidedBullet");
        missile->Set(c.launcher, false);
        missile->transform().SetPosition({0.0f, 2.0f, 0.0f});
        // The switch comes after the missile is set up and before the contact, so only the
        // launcher stored in the missile can lead to the missile cannon's damage.
        GameInfo::SetCharacterIndex(1);
        Ball* ball = TakeBall(3, {0.0f, 2.0f}, 50);
        ball->SetState(BallState::BallStateMove);
        ball->OnTriggerEnter2D(*missile->boxCollider);
        EXPECT_EQ(ball->GetHealth(), 50 - c.damage);
        ball->Push();
    }
}

TEST_F(BallTest, TouchingTheCannonEndsThePlayUnlessItIsInvincible) {
    engine::GameObject* object = engine->GetScene().CreateGameObject("Cannon");
    object->SetTag("Player");
    auto* collider = object->AddComponent<engine::BoxCollider2D>();
    Player* cannon = object->AddComponent<Player>();
    BattleInfo::Current().SetPlayer(cannon);
    struct Case {
        BallState state;
        bool invincible;
        int dies;
    };
    for (const Case c :
         {Case{BallState::BallStateMove, false, 1}, Case{BallState::BallStateMove, true, 0},
          Case{BallState::BallStateReady, false, 0}}) {
        MessageRecorder observer;
        Ball* ball = TakeBall(2, {0.0f, -2.0f}, 10);
        ball->RegisterObserver(&observer);
        ball->SetState(c.state);
        cannon->isPlayerRetry = c.invincible;
        ball->OnTriggerEnter2D(*collider);
        EXPECT_EQ(observer.Count(Message::PlayerDie), c.dies);
        // The message count must match too, so a touch that does not end the play sends nothing at
        // all.
        EXPECT_EQ(observer.messages.size(), static_cast<std::size_t>(c.dies));
        EXPECT_EQ(MainCamera::Get()->IsShaking(), c.dies == 1);
        // The recorder lives for one pass only. It has to be removed before it is destroyed, or
        // the pooled ball would keep a pointer to a dead object.
        ball->RemoveObserver(&observer);
        ball->Push();
        // The next cases expect a still camera, so a shake left over from this one would fail
        // them.
        Frames(60);  // the shake ends
    }
}

TEST_F(BallTest, LeavingTheFieldBurstsTheBallExceptHighOnTheRight) {
    const float w = ScreenRight();
    struct Case {
        engine::Vector2 at;
        bool removed;
    };
    // The limit lies between 2.8 and 3.2 units past the screen edge. On the right it counts only
    // for a ball that starts at height 0 or lower: at height 1 the ball stays. On the left a ball
    // at height 4 is still removed.
    const Case cases[] = {
        {{w + 3.2f, -1.0f}, true},  {{w + 3.2f, 0.0f}, true},  {{w + 3.2f, 1.0f}, false},
        {{w + 2.8f, -1.0f}, false}, {{-w - 3.2f, 4.0f}, true}, {{-w - 2.8f, -1.0f}, false},
    };
    for (const Case& c : cases) {
        bursts.clear();
        Ball* ball = TakeBall(2, c.at, 10);
        ball->SetState(BallState::BallStateMove);
        Frames(1);
        EXPECT_EQ(bursts.size(), c.removed ? 1u : 0u) << c.at.x << ", " << c.at.y;
        // A burst ball has already returned itself, so only a surviving one is pushed.
        if (!c.removed) ball->Push();
    }
}

TEST_F(BallTest, PiecesAreThrownToTheirSideAndTheLeftOneTakesTheEntryBonus) {
    Ball* left = TakeBall(2, {-2.0f, 2.0f}, 10, BallSpreadDirection::LEFT);
    Ball* right = TakeBall(2, {2.0f, 2.0f}, 10, BallSpreadDirection::RIGHT);
    for (Ball* piece : {left, right}) {
        // Both pieces carry the same bonus, so a difference in their upward speed can come only
        // from the side they are thrown to.
        piece->_spreadVariable = 1.0f;
        piece->SetState(BallState::BallStateSpread);
        // The spread state hands over to the moving state within the same call, using up the
        // bonus, making the collider solid and fetching a shadow on the way.
        EXPECT_TRUE(InState(piece, BallState::BallStateMove));
        EXPECT_EQ(piece->_spreadVariable, 0.0f);
        EXPECT_FALSE(piece->_circleCollider2D->isTrigger());
        EXPECT_NE(piece->_ballShadow.Get(), nullptr);
    }
    Frames(1);
    const engine::Vector2 l = Body(left).velocity();
    const engine::Vector2 r = Body(right).velocity();
    EXPECT_LT(l.x, 0.0f);
    // The sideways throws mirror each other exactly, which leaves the bonus as the only difference
    // between the two pieces.
    EXPECT_FLOAT_EQ(r.x, -l.x);
    EXPECT_GT(r.y, 0.0f);
    // The bonus of 1 is pushed for one step like the rest of the throw: × 100 ÷ mass × step.
    EXPECT_NEAR(l.y - r.y, 100.0f / Body(left).mass() * kStep, 1e-3f);
    EXPECT_EQ(InUse("Ball_Shadow"), 2u);
}

TEST_F(BallTest, AStalledBallIsThrownAgainAndKeepsItsShadow) {
    Ball* ball = TakeBall(2, {3.0f, -1.0f}, 10);
    ball->SetBallShadow(Pop<BallShadow>("Ball_Shadow"));
    ball->SetState(BallState::BallStateMove);
    // Almost at rest, with no vertical speed, which is what counts as stalled. The ball is right
    // of the middle, so the new throw must go left.
    Body(ball).SetVelocity({0.01f, 0.0f});
    Frames(2);
    EXPECT_TRUE(InState(ball, BallState::BallStateMove));
    EXPECT_GT(Body(ball).velocity().y, 0.0f) << "thrown up";
    EXPECT_LT(Body(ball).velocity().x, 0.0f) << "towards the middle";
    // Throwing the ball again must reuse the shadow it has. Taking another would leave two in use.
    EXPECT_EQ(InUse("Ball_Shadow"), 1u);
}

TEST_F(BallTest, BurstingShakesSoundsShowsTheBurstAndReturnsBallAndShadow) {
    // The destroy count belongs to the account and is not assumed to start at zero, so the test
    // compares against its value beforehand.
    const int before = GameInfo::account.playerInfo.gamePlayInfo.ballDestroyCount;
    struct Case {
        BallState state;
        float spread;
    };
    for (const Case c :
         {Case{BallState::BallStateMove, 0.0f}, Case{BallState::BallStateReady, 1.0f}}) {
        Ball* ball = TakeBall(3, {1.0f, 1.0f}, 30);
        ball->isFirstBall = true;
        ball->SetBallShadow(Pop<BallShadow>("Ball_Shadow"));
        ball->SetState(c.state);
        sounds.clear();
        ball->OnDamage(45);
        // A ball that bursts while still entering keeps a bonus of 1 for its pieces, and a moving
        // one leaves 0. The ball is back in its pool by now, but pooled objects stay alive and can
        // still be read.
        EXPECT_EQ(ball->_spreadVariable, c.spread);
        EXPECT_FALSE(ball->isFirstBall);
        EXPECT_EQ(sounds, std::vector<std::string>{"ball_pop"});
        EXPECT_TRUE(MainCamera::Get()->IsShaking());
    }
    EXPECT_EQ(bursts.size(), 2u);
    EXPECT_EQ(InUse("Ball_L"), 0u);
    EXPECT_EQ(InUse("Ball_Shadow"), 0u);
    EXPECT_EQ(GameInfo::account.playerInfo.gamePlayInfo.ballDestroyCount, before + 2);
    // Each ball had 30 health and took 45 damage, so the score is 30 + 30 and not 90.
    EXPECT_EQ(BattleInfo::Current().GetCurrentLevelScore(), 60);

    ASSERT_EQ(InUse("FX_Burst_1"), 2u);
    const auto& pool = ObjectPoolManager::Instance()->objectPoolsDictionary.at("FX_Burst_1");
    engine::GameObject* effect = pool->activeList.back()->PoolObject();
    EXPECT_EQ(effect->transform().position(), engine::Vector3(1.0f, 1.0f, 0.0f));
    const TblBall& size = *TableManager::GetTblBall(3);
    const auto* ring = effect->Find("Ring01")->GetComponent<engine::ParticleSystem>();
    // Equal bounds give the ring one fixed size, which must lie within the range of the ball's
    // size row.
    EXPECT_EQ(ring->startSize.min, ring->startSize.max);
    EXPECT_GE(ring->startSize.min, size.particleCircleMinSize);
    EXPECT_LE(ring->startSize.min, size.particleCircleMaxSize);
    const auto* dust = effect->Find("Particle_Circle/Dust")->GetComponent<engine::ParticleSystem>();
    EXPECT_GE(dust->startSize.min, size.particleDustMinSize);
    EXPECT_LE(dust->startSize.min, size.particleDustMaxSize);
}

TEST_F(BallTest, RegistersTheManagersThatExistOnce) {
    Ball* ball = TakeBall(2, {}, 10);
    EXPECT_EQ(ball->ObserverCount(), 1u) << "the spawner; no other manager exists here";
    // The spawner is already registered, so a second attempt leaves the list unchanged and only
    // logs a message.
    ball->RegisterObserver(spawner);
    EXPECT_EQ(ball->ObserverCount(), 1u);
    EXPECT_EQ(log.Count("[Player] Observer is already Registed. observer : BallSpawnManager"), 1);
}

}  // namespace
