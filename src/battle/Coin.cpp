/*
 * Runs one coin from the throw to its return to the pool. Initialize prepares a pooled piece with
 * physics off, CoinShoot throws it, and CoinMove lets it fall, switches its collider on and rests
 * it on the floor. Contact with the cannon leads to CoinAfterPlayerAte, which pays out at once and
 * then flies the piece to the counter, where Push hands it back. CoinStop freezes a piece and
 * gives its velocity back on exit. Initialize has to come before CoinShoot, whose force uses the
 * row's values.
 */
#include "battle/Coin.h"

#include <string>

#include "battle/BattleInfo.h"
#include "data/GameInfo.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Tween.h"
#include "flow/presentation/BackGround.h"
#include "flow/presentation/SoundManager.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "screens/UICoinLife.h"
#include "screens/UIManager.h"

namespace {

constexpr const char* kPlayerTag = "Player";
// The throw: one step of continuous force, scaled by the row's spread.
constexpr float kShootForce = 100.0f;
constexpr float kShootHeightMin = 1.1f;
constexpr float kShootHeightMax = 2.0f;
// The flight to the coin counter.
constexpr float kFlightScale = 0.6f;
// The shrinking ends 0.05 s before the move, and it is the end of the move that hands the piece
// back.
constexpr float kFlightScaleTime = 0.75f;
constexpr float kFlightMoveTime = 0.8f;

// The coin-and-life bar, when the screens exist (never created from here).
UICoinLife* CoinLife() {
    UIManager* ui = UIManager::ExistingInstance();
    return ui ? ui->CoinLife.GetComponent<UICoinLife>() : nullptr;
}

}  // namespace

// A missing part is only logged and its pointer stays null, which is why the later methods test
// each part before use.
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

// Undoes what an earlier use left on a pooled piece. The body stays out of the simulation until
// CoinShoot, and the collider stays off until the coin has fallen to the lower half. _marking is
// cleared by CoinShoot, not here.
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

std::optional<float> Coin::FloorRestHeight() const {
    const BattleInfo* battle = GameInfo::battleInfo.get();
    const BackGround* background = battle ? battle->background.Get() : nullptr;
    const engine::GameObject* floor = background ? background->GetFloor() : nullptr;
    if (!floor) return std::nullopt;
    const float radius = _circleCollider2D ? _circleCollider2D->radius() : 0.0f;
    // The radius is scaled to world size so that the coin's edge, not its centre, meets the
    // floor's position. With the floor at -4, a radius of 0.5 and a scale of 1.2, the coin rests
    // at -3.4.
    return floor->transform().position().y + radius * transform().lossyScale().y;
}

void Coin::RestOnFloor(float restHeight) {
    engine::Vector3 position = transform().position();
    // Only lifts: with a rest height of -3.4, a coin at -3.6 is moved up to -3.4, while one
    // already there keeps its position.
    if (position.y < restHeight) {
        position.y = restHeight;
        transform().SetPosition(position);
    }
    if (!_rigidbody2D) return;
    // Without this, gravity would pull the coin down again in the next physics step.
    _rigidbody2D->SetGravityScale(0.0f);
    // Writing the velocity also wakes the body: a sleeping body meets no trigger.
    _rigidbody2D->SetVelocity(engine::Vector2(0.0f, 0.0f));
}

void Coin::PickUpOnContact(engine::Collider2D& other) {
    // The mark keeps a further contact during the flight from paying the same coin twice.
    if (_marking || other.gameObject()->tag() != kPlayerTag) return;
    SetState(CoinState::CoinAfterPlayerAte);
}

// --- States ---

// Pops out of the burst to one side at random, then falls.
engine::Routine Coin::CoinShoot_EnterState() {
    _marking = false;
    if (_rigidbody2D) {
        _rigidbody2D->SetSimulated(true);
        // A piece back from the pool may still carry the velocity it was halted with.
        _rigidbody2D->SetVelocity(engine::Vector2(0.0f, 0.0f));
        _rigidbody2D->SetAngularVelocity(0.0f);
        const float side = Kel_Utils::RandomRange(0, 2) == 1 ? 1.0f : -1.0f;
        const float r = Kel_Utils::RandomRange(kShootHeightMin, kShootHeightMax);
        // The width force scales both axes, because it multiplies the whole direction. With a
        // height force of 3, r at 1.5 and a width force of 2, the direction is (1, 4.5) and the
        // force (200, 900), or (-200, 900) to the left.
        const engine::Vector2 direction(side, _spreadHeightForce * r);
        _rigidbody2D->AddForce(direction * (kShootForce * _spreadWidthForce),
                               engine::ForceMode2D::Force);
    }
    SetState(CoinState::CoinMove);
    co_return;
}

void Coin::CoinShoot_OnContactEnter(engine::Collider2D& other) {
    PickUpOnContact(other);
}

// Falls freely from where it is; the collider waits for the lower half of the screen.
engine::Routine Coin::CoinMove_EnterState() {
    if (_rigidbody2D) {
        const int position = static_cast<int>(engine::RigidbodyConstraints2D::FreezePosition);
        // Clears only the position bits, so a rotation freeze that is set at this point stays.
        _rigidbody2D->SetConstraints(static_cast<engine::RigidbodyConstraints2D>(
            static_cast<int>(_rigidbody2D->constraints()) & ~position));
    }
    isColliderCheck = true;
    co_return;
}

void Coin::CoinMove_OnUpdate(float /*deltaTime*/) {
    const float y = transform().position().y;
    // World y 0 divides the halves: at 0.1 the collider is still off, at 0 it goes on. The flag
    // makes this happen once per entry into the state.
    if (isColliderCheck && y <= 0.0f) {
        if (_circleCollider2D) _circleCollider2D->SetEnabled(true);
        isColliderCheck = false;
    }
    const std::optional<float> rest = FloorRestHeight();
    // The velocity test lets a coin that is still rising pass, so one thrown from below the rest
    // height is not caught on its way up.
    if (rest && y <= *rest && (!_rigidbody2D || _rigidbody2D->velocity().y <= 0.0f))
        RestOnFloor(*rest);
    // Reads the position again, as the landing may just have raised it. A coin that finds no floor
    // to rest on ends here and goes back to the pool.
    if (transform().position().y <= -Kel_Utils::GetScreenSize().y) Push();
}

void Coin::CoinMove_OnContactEnter(engine::Collider2D& other) {
    PickUpOnContact(other);
}

engine::Routine Coin::CoinMove_ExitState() {
    MnDebug::Log("[Coin] CoinMove_ExitState");
    co_return;
}

// The pick-up: the bar comes in, the payout, then the flight to the coin counter.
engine::Routine Coin::CoinAfterPlayerAte_EnterState() {
    UICoinLife* coinLife = CoinLife();
    if (coinLife) coinLife->RefreshCoinObject(true);
    SoundManager::Instance()->PlayOneShot("Coin" + std::to_string(_index), 1.0f);
    Account& account = GameInfo::account;
    // Counts pieces picked up, not their worth: a piece worth 10 adds 1.
    account.set_dropCoinAccumulated(account.dropCoinAccumulated() + 1);
    // The payout comes before the flight, so the gold does not depend on the animation reaching
    // its end.
    if (_afterPlayerAteCoin) _afterPlayerAteCoin(this, transform().position());
    _marking = true;
    startPos = transform().position();
    if (_animCoin) _animCoin->Play("Coin", {});
    if (_rigidbody2D) {
        // Gravity and speed are taken away so that the body does not pull against the tween that
        // moves it.
        _rigidbody2D->SetGravityScale(0.0f);
        _rigidbody2D->SetVelocity(engine::Vector2(0.0f, 0.0f));
    }
    if (coinLife) coinLife->RefreshForCoin();

    // The counter's icon, seen from the game's camera. Without the bar the coin goes up off the
    // top of the screen.
    engine::Vector3 target(startPos.x, Kel_Utils::GetScreenSize().y * 2.0f, 0.0f);
    if (coinLife && coinLife->_coinIcon) {
        const engine::Vector3 icon = coinLife->_coinIcon->transform().position();
        target = Kel_Utils::GetUIPosition(engine::Vector3(icon.x, icon.y, 0.0f));
    }
    // If this flight is number 3 and the piece is picked up again later, the serial becomes 4, and
    // an end still holding 3 returns without pushing the piece.
    const int flight = ++_flightSerial;
    engine::GameObject* object = gameObject();
    engine::Tween::Scale(object, engine::Vector3(kFlightScale, kFlightScale, 1.0f),
                         kFlightScaleTime);
    engine::Tween::Move(object, target, kFlightMoveTime, [this, flight] {
        if (flight != _flightSerial) return;
        // The bar is looked up again because it may have gone away since the pick-up.
        if (UICoinLife* bar = CoinLife()) bar->PlayCoinAnimation();
        transform().SetLocalScale(engine::Vector3::one());
        Push();
    });
    co_return;
}

// Halted where it is after the cannon died; the velocity is kept for the continue.
engine::Routine Coin::CoinStop_EnterState() {
    if (_rigidbody2D) {
        // Read before the freeze, while the body still has its speed.
        const engine::Vector2 velocity = _rigidbody2D->velocity();
        velocityXPos = velocity.x;
        velocityYPos = velocity.y;
        _rigidbody2D->SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
    }
    co_return;
}

engine::Routine Coin::CoinStop_ExitState() {
    if (_rigidbody2D) {
        // The freeze is lifted before the velocity is written, so that the body can move with it.
        // Gravity was not touched by the stop: a falling coin falls on, and a resting one keeps
        // zero gravity and zero speed.
        _rigidbody2D->SetConstraints(engine::RigidbodyConstraints2D::None);
        _rigidbody2D->SetVelocity(engine::Vector2(velocityXPos, velocityYPos));
    }
    co_return;
}
