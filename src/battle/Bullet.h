#pragma once
// A cannon's bullet, from the pool "TankBullet". Its template carries the tag "Bullet", a
// trigger box, a body without gravity and two image children: 0 the body, 1 its band.
//
// A fired bullet goes from the muzzle to its point of the volley's narrow first row, jumps to
// its point of the wide final row, and flies straight up until it leaves the field or a ball
// spends it.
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

    // Readies a bullet for a new flight from startPos (where it is placed, at rest) through
    // startEndPos (first row) to endPos (final row), with the current cannon images, its body
    // and band colours, and an empty hit history. startSpeed: 1 ÷ seconds to the first row;
    // bulletSpeed: flight speed is bulletSpeed × 100 × the physics step, in units a second.
    void Set(engine::Vector3 startPos, engine::Vector3 endPos, engine::Vector3 startEndPos,
             bool marking, float startSpeed, float bulletSpeed, int power, bool isUIBullet,
             int cannonIndex);
    // One physics step: the removal test, then the way to the first row, the jump to the final
    // row and the launch. Slow bullets (launch speed under 0.8) are driven again every step.
    void Move(float fixedDeltaTime) override;
    // Puts the bullet back in its pool once it has left the field; true when it did.
    bool ConditionForPush();
    int GetPower() const { return _power; }

    // True when the current cannon's row keeps a hit history (bulletColision 1).
    bool NeedToCheckCollisionHistory() const;
    bool MarkedAsCollided(const Ball& ball) const;
    void CollisionOccurred(const Ball& ball);
    void ResetCollisionHistory() { collidedBallIdentifierList = {}; }
    void SetMarking(bool marking) { _marking = marking; }
    bool GetMarking() const { return _marking; }

    // The body colour of the bullet's cannon row: bullet_main_Color_true on a background whose
    // bulletBrightness is 2 (in play only), else bullet_main_Color_false; green without rows.
    engine::Color GetBulletColor() const;
    // The band colour cycles with the damage: power mod 3 picks bullet_Up_Color, _Color1 or
    // _Color2 of the bullet's cannon row; green for a negative power or without a row.
    engine::Color GetBanColor(int power) const;
    // Layer 13 in play, 9 while the shop previews it, for the bullet and its children. A
    // preview bullet is removed above uiBulletEndPos, the interface-space height of the shop's
    // bullet end marker, which the shop passes.
    void SetBulletAllLayerChange(bool isUIBullet, float uiBulletEndPos = 0.0f);
};
