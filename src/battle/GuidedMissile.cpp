#include "battle/GuidedMissile.h"

void GuidedMissile::Kel_OnAwake() {
    BulletBase::Kel_OnAwake();
    _bulletSpriteRenderer = ChildRenderer(0);
    _bandSpriteRenderer = ChildRenderer(1);
}

void GuidedMissile::Move(float /*fixedDeltaTime*/) {
    // Guidance arrives with the battle's missile work.
}

void GuidedMissile::ResetGuidedMissileInfo() {
    targetBallIdentifierOfGuidedMissile = defaultTargetBallIdentifier;
    guidedMissileLastAngle = 0.0f;
    guidedMissileLastDirection = engine::Vector2(0.0f, 1.0f);
    guidedMissileAccumulatedUpdateTime = 0.0f;
    guidedMissileRotationCount = 0;
    guidedMissileAccumulatedStartTime = 0.0f;
    isShoot = false;
}
