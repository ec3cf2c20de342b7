/*
 * Switches off the layer pairs that must not touch; pairs not named here, such as shot and ball,
 * keep the physics world's own setting.
 */
#include "battle/BattleLayers.h"

#include "engine/Physics2D.h"

void IgnoreBattleLayerCollisions() {
    using engine::Physics2D;
    using namespace BattleLayers;
    Physics2D::IgnoreLayerCollision(kBall, kBall);
    for (int shot : {kBullet, kGuidedBullet})
        for (int other : {kBullet, kGuidedBullet, kCoin})
            Physics2D::IgnoreLayerCollision(shot, other);
    Physics2D::IgnoreLayerCollision(kCoin, kCoin);
    Physics2D::IgnoreLayerCollision(kCoin, kBall);
}
