#pragma once
// A homing missile, from the pool "GuidedBullet". Its template carries the tag "GuidedBullet",
// a trigger box, a body without gravity and two image children: 0 the body, 1 its band.
//
// Guidance (Set, Move and the targeting steps) arrives with the battle's missile work; Move
// does nothing until then.
#include "battle/BulletBase.h"
#include "engine/Math.h"

namespace engine {
class SpriteRenderer;
}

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
    void Move(float fixedDeltaTime) override;

    // No target, heading 0, flying up, every timer and count at 0.
    void ResetGuidedMissileInfo();
};
