#pragma once
// A homing missile, from the pool "GuidedBullet". Its template carries the tag "GuidedBullet",
// a trigger box, a body without gravity and two image children: 0 the body, 1 its band.
//
// A missile flies straight up for guidedStartTime, then re-aims every physics step at the
// nearest ball in play within its sight (guidedSight of the cannon in play): its flight
// direction follows balls at or above guidedYpos until its image has turned
// guidedRotationLimitCount times (at most once every guidedTimeInterval), then it flies on.
#include "battle/BulletBase.h"
#include "engine/Math.h"

namespace engine {
class SpriteRenderer;
}
class Ball;

class GuidedMissile : public BulletBase {
public:
    // No target.
    static constexpr int defaultTargetBallIdentifier = -1;

    int targetBallIdentifierOfGuidedMissile = defaultTargetBallIdentifier;
    // Degrees; the heading last given to the image (0 points up).
    float guidedMissileLastAngle = 0.0f;
    // Unit flight direction.
    engine::Vector2 guidedMissileLastDirection{0.0f, 1.0f};
    // Seconds toward the next heading update.
    float guidedMissileAccumulatedUpdateTime = 0.0f;
    int guidedMissileRotationCount = 0;
    // Seconds of flight so far.
    float guidedMissileAccumulatedStartTime = 0.0f;
    bool isShoot = false;
    // A preview missile of the cannon shop.
    bool _isUIBullet = false;
    int cannonIndex = 0;
    // From the cannon's row at launch.
    float bulletSpeed = 0.0f;
    float guidedRotationLimitCount = 0.0f;
    float guidedTimeInterval = 0.0f;
    float guidedStartTime = 0.0f;
    float guidedYpos = 0.0f;
    engine::SpriteRenderer* _bulletSpriteRenderer = nullptr;
    engine::SpriteRenderer* _bandSpriteRenderer = nullptr;
    // The body colour; a ball's hit effect takes it.
    engine::Color bulletColor;
    // Removal height of a preview missile.
    float _uiBulletEndPos = 0.0f;

    // The shot's parts, then the renderers of children 0 and 1.
    void Kel_OnAwake() override;

    // Readies a missile of cannon `cannonIndex` for a new flight: speed and guidance from its
    // row, a fresh flight standing still with its image upright, the row's colours and scale.
    void Set(int cannonIndex, bool isUIBullet);
    // No target, heading 0, flying up, every timer and count at 0.
    void ResetGuidedMissileInfo();
    // One physics step: the removal test, the target, the heading and the velocity.
    void Move(float fixedDeltaTime) override;
    // Puts the missile back in its pool once it has left the field; true when it did.
    bool ConditionForPush();

    // The ball in play nearest to the missile (the earlier in play among equals), or null.
    Ball* GetNearestBall() const;
    float GetDistance(const Ball& ball) const;
    // The sight radius of the cannon in play; 0 (nothing in sight) without a row.
    float GetGuiededMissileValidDistance() const;
    bool BallIdentifierIsValid(int identifier) const;
    Ball* GetBallInstance(int identifier) const;
    // Turns the image toward the ball (it points up at 0) and counts the turn.
    void SetAngleTo(const Ball& ball);
    // The flight direction: the unit vector toward the ball.
    void CalculateGuidedMissileVelocity(const Ball& ball);
    void UpdateGuidedMissileTarget(float fixedDeltaTime);
    void UpdateGuidedMissileOnStateMove(float fixedDeltaTime);
    // Every guidedTimeInterval: toward the target while turns are left, else the last heading.
    void UpdateGuidedMissileAngle();
    void UpdateGuidedMissileVelocity(float fixedDeltaTime);
    // Degrees of the direction from `from` to `to`, counter-clockwise from the x axis.
    static float AngleTo(engine::Vector2 from, engine::Vector2 to);

    // Layer 14 in play, 9 while the shop previews it, for the missile and its children; a
    // preview missile is removed above uiBulletEndPos (as for bullets).
    void SetBulletAllLayerChange(bool isUIBullet, float uiBulletEndPos = 0.0f);
    // Local scale guidedScale × the screen scale.
    void SetGuidedMissileScale();

private:
    float _guidedScale = 1.0f;
};
