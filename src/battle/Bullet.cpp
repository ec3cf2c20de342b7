#include "battle/Bullet.h"

#include <algorithm>

#include "battle/Ball.h"
#include "data/GameInfo.h"
#include "data/TableManager.h"

void Bullet::Kel_OnAwake() {
    BulletBase::Kel_OnAwake();
    _bulletSpriteRenderer = ChildRenderer(0);
    _bandSpriteRenderer = ChildRenderer(1);
}

void Bullet::Move(float /*fixedDeltaTime*/) {
    // The flight arrives with the battle's firing work.
}

bool Bullet::NeedToCheckCollisionHistory() const {
    const TblCharacter* row = TableManager::GetTblCharacter(GameInfo::GetCharacterIndex());
    return row && row->bulletColision == 1;
}

bool Bullet::MarkedAsCollided(const Ball& ball) const {
    return std::find(collidedBallIdentifierList.begin(), collidedBallIdentifierList.end(),
                     ball.identifier) != collidedBallIdentifierList.end();
}

void Bullet::CollisionOccurred(const Ball& ball) {
    collidedBallIdentifierList.push_back(ball.identifier);
}
