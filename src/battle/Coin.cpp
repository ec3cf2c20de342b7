#include "battle/Coin.h"

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"

void Coin::Kel_OnAwake() {
    engine::GameObject& root = *gameObject();
    _rigidbody2D = root.GetComponent<engine::Rigidbody2D>();
    _circleCollider2D = root.GetComponent<engine::CircleCollider2D>();
    if (!_rigidbody2D || !_circleCollider2D)
        MnDebug::LogError("[Coin] Can't find a Rigidbody2D and a CircleCollider2D. name : " +
                          root.name());
    engine::GameObject* image = root.Find("coin");
    _spriteRenderer = image ? image->GetComponent<engine::SpriteRenderer>() : nullptr;
    if (!_spriteRenderer)
        MnDebug::LogError("[Coin] Can't find a part. path : coin, name : " + root.name());
    _animCoin = root.AddComponent<AnimationCustom>();
}

void Coin::Initialize(const TblCoin& tblCoin, engine::Vector2 position,
                      std::function<void(Coin*, engine::Vector3)> afterPlayerAteCoin) {
    if (_spriteRenderer) _spriteRenderer->color = engine::Color::white();
    if (_rigidbody2D) _rigidbody2D->SetSimulated(false);
    if (_circleCollider2D) _circleCollider2D->SetEnabled(false);
    _index = tblCoin.index;
    _gravity = tblCoin.gravity;
    _spreadWidthForce = tblCoin.spreadWidthForce;
    _spreadHeightForce = tblCoin.spreadHeightForce;
    if (_rigidbody2D) _rigidbody2D->SetGravityScale(_gravity);
    transform().SetLocalScale(engine::Vector3(1.0f, 1.0f, 1.0f));
    transform().SetPosition(engine::Vector3(position));
    _afterPlayerAteCoin = std::move(afterPlayerAteCoin);
    _myCoin = tblCoin.coinAcquisition;
    ApplyScreenScale();
}

// --- States ---

// The throw, the pick-up and its flight to the counter, and the fall checks: play behaviour
// of the battle work.
engine::Routine Coin::CoinShoot_EnterState() {
    co_return;
}
void Coin::CoinShoot_OnContactEnter(engine::Collider2D& /*other*/) {}
void Coin::CoinMove_OnUpdate(float /*deltaTime*/) {}
void Coin::CoinMove_OnContactEnter(engine::Collider2D& /*other*/) {}
engine::Routine Coin::CoinAfterPlayerAte_EnterState() {
    co_return;
}

// Falls freely from where it is; the collider waits for the lower half of the screen.
engine::Routine Coin::CoinMove_EnterState() {
    if (_rigidbody2D) {
        const int position = static_cast<int>(engine::RigidbodyConstraints2D::FreezePosition);
        _rigidbody2D->SetConstraints(static_cast<engine::RigidbodyConstraints2D>(
            static_cast<int>(_rigidbody2D->constraints()) & ~position));
    }
    isColliderCheck = true;
    co_return;
}

engine::Routine Coin::CoinMove_ExitState() {
    MnDebug::Log("[Coin] CoinMove_ExitState");
    co_return;
}

// Halted where it is after the cannon died; the velocity is kept for the continue.
engine::Routine Coin::CoinStop_EnterState() {
    if (_rigidbody2D) {
        const engine::Vector2 velocity = _rigidbody2D->velocity();
        velocityXPos = velocity.x;
        velocityYPos = velocity.y;
        _rigidbody2D->SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
    }
    co_return;
}

engine::Routine Coin::CoinStop_ExitState() {
    if (_rigidbody2D) {
        _rigidbody2D->SetConstraints(engine::RigidbodyConstraints2D::None);
        _rigidbody2D->SetVelocity(engine::Vector2(velocityXPos, velocityYPos));
    }
    co_return;
}
