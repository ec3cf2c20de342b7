#include "battle/Ball.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include "battle/BallShadow.h"
#include "battle/BattleScreenScale.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/Collider2D.h"
#include "engine/Collision2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/fx/Animation.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/MnTypeName.h"

namespace {

// The component T on the descendant at `path`; null, reported, when either is missing.
template <class T>
T* FindPart(engine::GameObject& root, const char* path) {
    engine::GameObject* part = root.Find(path);
    T* component = part ? part->GetComponent<T>() : nullptr;
    if (!component)
        MnDebug::LogError(std::string("[Ball] Can't find a part. path : ") + path +
                          ", name : " + root.name());
    return component;
}

std::string ObserverName(IObserver* observer) {
    return mn_detail::DemangledTypeName(typeid(*observer));
}

}  // namespace

void Ball::Kel_OnAwake() {
    BallBase::Kel_OnAwake();
    engine::GameObject& root = *gameObject();
    _rigidbody2D = root.GetComponent<engine::Rigidbody2D>();
    _circleCollider2D = root.GetComponent<engine::CircleCollider2D>();
    if (!_rigidbody2D || !_circleCollider2D)
        MnDebug::LogError("[Ball] Can't find a Rigidbody2D and a CircleCollider2D. name : " +
                          root.name());
    scaleAnimation = FindPart<engine::Animation>(root, "ball");
    _ballFront = FindPart<engine::SpriteRenderer>(root, "ball/Ball");
    _ballBack = FindPart<engine::SpriteRenderer>(root, "ball/Face");
    textMesh = FindPart<engine::TextMesh>(root, "ball/Number");
    // The observers (scene flow, cannon states, spawner, coins) register here once those
    // managers exist, with the battle work.
}

void Ball::Initialize(BallData data, std::function<void(Ball*)> onDestroyed) {
    if (_ballFront) _ballFront->sortingOrder = 0;
    if (_ballBack) _ballBack->sortingOrder = 1;
    if (textMesh) textMesh->sortingOrder = 2;
    ApplyScreenScale();
    Kel_Utils::ResetWithBody(_rigidbody2D);
    ballData = std::move(data);
    OnDestroyed = std::move(onDestroyed);
}

void Ball::SetSprite(std::shared_ptr<engine::Sprite> frontSprite,
                     std::shared_ptr<engine::Sprite> backSprite) {
    if (_ballFront) _ballFront->sprite = std::move(frontSprite);
    if (_ballBack) _ballBack->sprite = std::move(backSprite);
}

void Ball::SetHealth(int health) {
    originalHp = health;
    _currentHp = health;
    const Account& account = GameInfo::account;
    _levelHealthHp =
        static_cast<int>(Defines::GetBallHealth(account.level(), account.bps(), account.power()));
    RefreshNumber();
    SetBallColor();
}

void Ball::IncreaseOrderLayer(int add) {
    if (!_ballFront || !_ballBack || !textMesh) return;
    _ballFront->sortingOrder += add;
    _ballBack->sortingOrder = _ballFront->sortingOrder + 1;
    textMesh->sortingOrder = _ballBack->sortingOrder + 1;
}

void Ball::SetBallColor() {
    const TblBallColor* row = TableManager::GetTblBallColor(_levelHealthHp, _currentHp);
    if (!row) {
        MnDebug::LogError("[Ball] Can't find a tblBallColor. health : " +
                          std::to_string(_currentHp));
        return;
    }
    const TblBackGround* background =
        TableManager::GetTblBackGround(GameInfo::GetBackgroundIndex());
    engine::Color body = engine::Color::black();
    switch (background ? background->colorType : -1) {
        case 0:
            body = Kel_Utils::HexToRGBColor(row->colorFront);
            break;
        case 1:
            body = Kel_Utils::HexToRGBColor(row->colorBack1);
            break;
        case 2:
            body = Kel_Utils::HexToRGBColor(row->colorBack2);
            break;
        case 3:
            body = Kel_Utils::HexToRGBColor(row->colorBack3);
            break;
        default:
            break;
    }
    if (_ballFront) _ballFront->color = body;
    if (_ballBack) _ballBack->color = Kel_Utils::HexToRGBColor(row->colorFront);
    ballData._currentColor = body;
}

void Ball::SetBallShadow(BallShadow* ballShadow) {
    _ballShadow = ballShadow;
    if (!ballShadow) return;
    ballShadow->transform().SetPosition(transform().position());
    ballShadow->SetBall(this);
}

engine::Vector2 Ball::GetVelocity() const {
    return _rigidbody2D ? _rigidbody2D->velocity() : engine::Vector2();
}

void Ball::RegisterObserver(IObserver* observer) {
    if (!observer) return;
    if (IsObserverRegistered(observer)) {
        MnDebug::Log("[Player] Observer is already Registed. observer : " + ObserverName(observer));
        return;
    }
    ISubject::RegisterObserver(observer);
}

void Ball::RemoveObserver(IObserver* observer) {
    if (!observer) return;
    if (!IsObserverRegistered(observer)) {
        MnDebug::Log("[Player] Don't remove observer. Because observer is not Found. observer : " +
                     ObserverName(observer));
        return;
    }
    ISubject::RemoveObserver(observer);
}

bool Ball::IsObserverRegistered(const IObserver* observer) const {
    return std::any_of(_observers.begin(), _observers.end(),
                       [&](const Registration& r) { return r.observer == observer && r.Live(); });
}

void Ball::RefreshNumber() {
    if (!textMesh) return;
    textMesh->text = isFirstBall ? Kel_Utils::ExchangeNumberForFirstBall(_currentHp)
                                 : Kel_Utils::ExchangeNumberForBalls(_currentHp);
}

void Ball::ApplyScreenScale() {
    const float k = BattleScreenScale();
    transform().SetLocalScale(engine::Vector3(k, k, 1.0f));
}

// --- States ---

// A scheduled ball waits at its spawn point, inactive, until the spawner releases it.
engine::Routine Ball::BallStateCreate_EnterState() {
    transform().SetPosition(engine::Vector3(ballData.ballSpawnPosition));
    transform().SetRotation(0.0f);
    if (_circleCollider2D) _circleCollider2D->SetIsTrigger(true);
    ApplyScreenScale();
    gameObject()->SetActive(false);
    co_return;
}

// Slides in from its side, without gravity, through the wall.
engine::Routine Ball::BallStateReady_EnterState() {
    Kel_Utils::ResetWithBody(_rigidbody2D);
    gameObject()->SetActive(true);
    _direction = transform().position().x > 0.0f ? engine::Vector2(-1.0f, 0.0f)
                                                 : engine::Vector2(1.0f, 0.0f);
    if (_rigidbody2D) _rigidbody2D->SetVelocity(_direction * ballData.moveSpeed);
    co_return;
}

// The drop, the hits of the ready phase, the flight with its spin and bounces, the spreading
// of a piece and the burst: play behaviour of the battle work.
void Ball::BallStateReady_OnFixedUpdate(float /*fixedDeltaTime*/) {}
void Ball::BallStateReady_OnContactEnter(engine::Collider2D& /*other*/) {}
engine::Routine Ball::BallStateMove_EnterState() {
    co_return;
}
void Ball::BallStateMove_OnFixedUpdate(float /*fixedDeltaTime*/) {}
void Ball::BallStateMove_OnContactEnter(engine::Collider2D& /*other*/) {}
void Ball::BallStateMove_OnHitEnter(const engine::Collision2D& /*info*/) {}
engine::Routine Ball::BallStateSpread_EnterState() {
    co_return;
}
engine::Routine Ball::BallStateDestory_EnterState() {
    co_return;
}

// Halted where it is after the cannon died; the velocity is kept for the continue.
engine::Routine Ball::BallStateStop_EnterState() {
    if (_rigidbody2D) {
        const engine::Vector2 velocity = _rigidbody2D->velocity();
        velocityXPos = velocity.x;
        velocityYPos = velocity.y;
        _rigidbody2D->SetConstraints(_rigidbody2D->constraints() |
                                     engine::RigidbodyConstraints2D::FreezePosition);
    }
    co_return;
}

engine::Routine Ball::BallStateStop_ExitState() {
    if (_rigidbody2D) {
        const int freeze = static_cast<int>(engine::RigidbodyConstraints2D::FreezePosition);
        _rigidbody2D->SetConstraints(static_cast<engine::RigidbodyConstraints2D>(
            static_cast<int>(_rigidbody2D->constraints()) & ~freeze));
        _rigidbody2D->SetVelocity(engine::Vector2(velocityXPos, velocityYPos));
    }
    co_return;
}
