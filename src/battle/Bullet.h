#pragma once
// A cannon's bullet, from the pool "TankBullet". Its template carries the tag "Bullet", a
// trigger box, a body without gravity and two image children: 0 the body, 1 its band.
//
// The flight (Set, Move), the colours and the removal test arrive with the battle's firing
// work; Move does nothing until then, so a handed-out bullet stays where it was put.
#include <memory>
#include <vector>

#include "battle/BulletBase.h"
#include "engine/Math.h"

namespace engine {
class SpriteRenderer;
struct Sprite;
}  // namespace engine
class Ball;

class Bullet : public BulletBase {
public:
    // Identifiers of the balls hit, kept only when the cannon keeps a hit history.
    std::vector<int> collidedBallIdentifierList;
    // Muzzle, point of the first (narrow) row, point of the final row.
    engine::Vector3 startMovePos;
    engine::Vector3 startEndMovePos;
    engine::Vector3 endMovePos;
    // Progress from the muzzle to the first row, 0..1.
    float _accumulatedTime = 0.0f;
    float startSpeed = 0.0f;
    float bulletSpeed = 0.0f;
    bool isEndPosition = false;
    int _power = 0;
    // Has already damaged a ball.
    bool _marking = false;
    // A preview bullet of the cannon shop.
    bool _isUIBullet = false;
    float _limitY = 0.0f;  // not used
    engine::SpriteRenderer* _bulletSpriteRenderer = nullptr;
    engine::SpriteRenderer* _bandSpriteRenderer = nullptr;
    engine::Vector3 lastVelocity;
    bool _isShoot = false;
    // Removal height of a preview bullet.
    float _uiBulletEndPos = 0.0f;
    // Not used: the renderers are set directly.
    engine::Color bulletColor;
    engine::Color bandColor;
    std::shared_ptr<engine::Sprite> bulletImage;
    std::shared_ptr<engine::Sprite> bandImage;
    // The cannon whose row colours the bullet.
    int cannonIndex = 0;

    // The shot's parts, then the renderers of children 0 and 1.
    void Kel_OnAwake() override;
    void Move(float fixedDeltaTime) override;

    // True when the current cannon's row keeps a hit history (bulletColision 1).
    bool NeedToCheckCollisionHistory() const;
    bool MarkedAsCollided(const Ball& ball) const;
    void CollisionOccurred(const Ball& ball);
    void ResetCollisionHistory() { collidedBallIdentifierList = {}; }
    void SetMarking(bool marking) { _marking = marking; }
    bool GetMarking() const { return _marking; }
};
