/*
 * Steers a homing missile one physics step at a time. Set loads the guidance from the cannon's row
 * and clears the last flight; Move then runs the removal test, the target choice and the motion,
 * in that order. Flight and image are steered apart: the target step writes
 * guidedMissileLastDirection, which the velocity step reads, while the angle step turns only the
 * image and counts the turns. Once that count reaches guidedRotationLimitCount, both kinds of
 * steering end.
 */
#include "battle/GuidedMissile.h"

#include <cmath>

#include "battle/Ball.h"
#include "battle/BallSpawnManager.h"
#include "battle/BattleLayers.h"
#include "battle/BattleScreenScale.h"
#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/Rigidbody2D.h"
#include "engine/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/Kel_Utils.h"

namespace {

// 180 / pi, to turn the radians of atan2 into degrees.
constexpr float kRadToDeg = 57.29578f;
// The physics step × this × bulletSpeed is the flight speed.
constexpr float kSpeedPerStep = 100.0f;

engine::Vector2 Flat(engine::Vector3 v) {
    return {v.x, v.y};
}

}  // namespace

void GuidedMissile::Kel_OnAwake() {
    BulletBase::Kel_OnAwake();
    _bulletSpriteRenderer = ChildRenderer(0);
    _bandSpriteRenderer = ChildRenderer(1);
}

void GuidedMissile::Set(int cannonIndex_, bool isUIBullet) {
    cannonIndex = cannonIndex_;
    _isUIBullet = isUIBullet;
    // Without a row the speed, guidance, scale and colours of the previous use stay; the flight
    // itself is still reset below.
    const TblCharacter* row = TableManager::GetTblCharacter(cannonIndex);
    if (row) {
        bulletSpeed = row->guidedSpeed;
        guidedRotationLimitCount = row->guidedRotationLimitCount;
        guidedTimeInterval = row->guidedTimeInterval;
        guidedStartTime = row->guidedStartTime;
        guidedYpos = row->guidedYpos;
        _guidedScale = row->guidedScale;
    }
    ResetGuidedMissileInfo();
    // A pooled missile keeps the velocity and heading of its last flight.
    PlaceAtRest(transform().position());
    transform().SetRotation(0.0f);
    if (row) {
        bulletColor = Kel_Utils::HexToRGBColor(row->guidedFrontColor);
        if (_bulletSpriteRenderer) _bulletSpriteRenderer->SetColor(bulletColor);
        if (_bandSpriteRenderer)
            _bandSpriteRenderer->SetColor(Kel_Utils::HexToRGBColor(row->guidedBackColor));
    }
    SetGuidedMissileScale();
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

void GuidedMissile::Move(float fixedDeltaTime) {
    // A pushed missile is back in its pool, so the rest of the step must not steer it.
    if (ConditionForPush()) return;
    UpdateGuidedMissileTarget(fixedDeltaTime);
    UpdateGuidedMissileOnStateMove(fixedDeltaTime);
}

bool GuidedMissile::ConditionForPush() {
    if (!IsOutOfField(_isUIBullet, _uiBulletEndPos)) return false;
    Push();
    return true;
}

Ball* GuidedMissile::GetNearestBall() const {
    Ball* nearest = nullptr;
    float best = 0.0f;
    for (Ball* ball : BallSpawnManager::Instance()->GetActiveBallList()) {
        if (!ball) continue;
        const float d = GetDistance(*ball);
        // Strictly nearer only: among equals the earlier in play stays.
        if (!nearest || d < best) {
            nearest = ball;
            best = d;
        }
    }
    return nearest;
}

float GuidedMissile::GetDistance(const Ball& ball) const {
    return engine::Vector2::Distance(Flat(transform().position()),
                                     Flat(ball.transform().position()));
}

float GuidedMissile::GetGuiededMissileValidDistance() const {
    // Sight belongs to the cannon in play at the time of the call, not to the cannonIndex given to
    // Set, so the two can come from different rows.
    const TblCharacter* row = TableManager::GetTblCharacter(GameInfo::GetCharacterIndex());
    return row ? row->guidedSight : 0.0f;
}

bool GuidedMissile::BallIdentifierIsValid(int identifier) const {
    return BallSpawnManager::Instance()->ActiveBallIsValid(identifier);
}

Ball* GuidedMissile::GetBallInstance(int identifier) const {
    return BallSpawnManager::Instance()->GetActiveBallWithIdentifier(identifier);
}

float GuidedMissile::AngleTo(engine::Vector2 from, engine::Vector2 to) {
    const engine::Vector2 d = to - from;
    return std::atan2(d.y, d.x) * kRadToDeg;
}

void GuidedMissile::SetAngleTo(const Ball& ball) {
    // atan2 measures from the x axis but the image points up at 0, hence the 90 taken off: a ball
    // straight above gives 90 - 90 = 0, one straight to the right 0 - 90 = -90.
    const float angle =
        AngleTo(Flat(transform().position()), Flat(ball.transform().position())) - 90.0f;
    transform().SetRotation(angle);
    guidedMissileLastAngle = angle;
    ++guidedMissileRotationCount;
}

void GuidedMissile::CalculateGuidedMissileVelocity(const Ball& ball) {
    guidedMissileLastDirection =
        (Flat(ball.transform().position()) - Flat(transform().position())).Normalized();
}

void GuidedMissile::UpdateGuidedMissileTarget(float fixedDeltaTime) {
    guidedMissileAccumulatedStartTime += fixedDeltaTime;
    // Until the start time is reached no target is chosen, so the missile keeps the upward
    // direction set by the reset.
    if (guidedMissileAccumulatedStartTime < guidedStartTime) return;

    const float sight = GetGuiededMissileValidDistance();
    if (targetBallIdentifierOfGuidedMissile != defaultTargetBallIdentifier) {
        Ball* target = BallIdentifierIsValid(targetBallIdentifierOfGuidedMissile)
                           ? GetBallInstance(targetBallIdentifierOfGuidedMissile)
                           : nullptr;
        // A target that is gone, or at or beyond the sight radius, is dropped and ends this step;
        // the search for a new one waits for the next step, and the flight direction stays as it
        // was.
        if (!target || GetDistance(*target) >= sight) {
            targetBallIdentifierOfGuidedMissile = defaultTargetBallIdentifier;
            return;
        }
    }
    // A held target still in sight has no priority: the nearest ball is picked afresh and may
    // replace it.
    Ball* nearest = GetNearestBall();
    if (!nearest || GetDistance(*nearest) >= sight) return;
    // Only the flight direction depends on these two limits. A ball below guidedYpos still becomes
    // the target, so the image may turn toward it while the flight goes straight on.
    if (static_cast<float>(guidedMissileRotationCount) < guidedRotationLimitCount &&
        nearest->transform().position().y >= guidedYpos)
        CalculateGuidedMissileVelocity(*nearest);
    targetBallIdentifierOfGuidedMissile = nearest->identifier;
}

// The early return also keeps a zero interval away from fmod, which would give NaN and leave the
// timer unusable.
void GuidedMissile::UpdateGuidedMissileOnStateMove(float fixedDeltaTime) {
    // Without an interval the missile is never driven: it keeps what velocity it has.
    if (guidedTimeInterval == 0.0f) return;
    guidedMissileAccumulatedUpdateTime += fixedDeltaTime;
    if (guidedMissileAccumulatedUpdateTime >= guidedTimeInterval) {
        // The remainder is kept so the pace does not drift. With an interval of 0.1 and 0.25
        // gathered, 0.05 stays and the image turns once, not twice.
        guidedMissileAccumulatedUpdateTime =
            std::fmod(guidedMissileAccumulatedUpdateTime, guidedTimeInterval);
        UpdateGuidedMissileAngle();
    }
    UpdateGuidedMissileVelocity(fixedDeltaTime);
}

void GuidedMissile::UpdateGuidedMissileAngle() {
    Ball* target = targetBallIdentifierOfGuidedMissile == defaultTargetBallIdentifier
                       ? nullptr
                       : GetBallInstance(targetBallIdentifierOfGuidedMissile);
    // The limit is a float compared with a count from 0: a limit of 3 allows turns at counts 0, 1
    // and 2. Setting the old angle again is not counted as a turn.
    if (!target || static_cast<float>(guidedMissileRotationCount) >= guidedRotationLimitCount) {
        transform().SetRotation(guidedMissileLastAngle);
        return;
    }
    SetAngleTo(*target);
}

void GuidedMissile::UpdateGuidedMissileVelocity(float fixedDeltaTime) {
    // The step length is a factor of the speed: a step of 0.02 and a bulletSpeed of 5 give 0.02 ×
    // 100 × 5 = 10.
    if (_rigidbody2D)
        _rigidbody2D->SetVelocity(guidedMissileLastDirection *
                                  (fixedDeltaTime * kSpeedPerStep * bulletSpeed));
}

void GuidedMissile::SetBulletAllLayerChange(bool isUIBullet, float uiBulletEndPos) {
    SetLayerAll(isUIBullet ? BattleLayers::kPreview : BattleLayers::kGuidedBullet);
    // Only the height is stored here. The flag passed to the removal test, _isUIBullet, comes from
    // Set, so both calls need the same choice.
    if (isUIBullet) _uiBulletEndPos = uiBulletEndPos;
}

void GuidedMissile::SetGuidedMissileScale() {
    const float s = _guidedScale * BattleScreenScale();
    transform().SetLocalScale(engine::Vector3(s, s, s));
}
