#include "battle/Ball.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <string>
#include <typeinfo>

#include "battle/BallShadow.h"
#include "battle/BallSpawnManager.h"
#include "battle/BattleInfo.h"
#include "battle/BattleScreenScale.h"
#include "battle/Bullet.h"
#include "battle/CoinSpawnManager.h"
#include "battle/GuidedMissile.h"
#include "battle/Player.h"
#include "battle/PlayerStateManager.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/Rounding.h"
#include "data/TableManager.h"
#include "engine/Collider2D.h"
#include "engine/Collision2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/Trace.h"
#include "engine/fx/Animation.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/Effect.h"
#include "flow/presentation/MainCamera.h"
#include "flow/presentation/SoundManager.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/MnTypeName.h"
#include "framework/ObjectPoolManager.h"
#include "screens/UIManager.h"
#include "screens/UITop.h"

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

constexpr const char* kTagBullet = "Bullet";
constexpr const char* kTagGuidedBullet = "GuidedBullet";
constexpr const char* kTagPlayer = "Player";
constexpr const char* kTagFloor = "Floor";
constexpr const char* kShadowPool = "Ball_Shadow";

// The level's bounce strength: gravityPercent of its design row, and the gravity factor it
// gives (both 100 % without a row).
struct LevelGravity {
    float percent;
    float scale;
};
LevelGravity CurrentLevelGravity() {
    const TblLevelDesign* row = TableManager::GetTblLevelDesign(GameInfo::account.level());
    if (!row) return {100.0f, 1.0f};
    const float percent = static_cast<float>(row->gravityPercent);
    return {percent, percent * 0.01f};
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
    _spinPart = root.Find("ball");
    _ballFront = FindPart<engine::SpriteRenderer>(root, "ball/Ball");
    _ballBack = FindPart<engine::SpriteRenderer>(root, "ball/Face");
    textMesh = FindPart<engine::TextMesh>(root, "ball/Number");
    // The managers are made before the pools at start-up; one that is missing (a test without
    // it) is simply not told.
    RegisterObserver(ScenePlayStateManager::ExistingInstance());
    RegisterObserver(PlayerStateManager::ExistingInstance());
    RegisterObserver(BallSpawnManager::ExistingInstance());
    RegisterObserver(CoinSpawnManager::ExistingInstance());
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
    // Without the balance table the formula gives not-a-number; the colour then falls back.
    _levelHealthHp = Rounding::ToIntClamped(
        Defines::GetBallHealth(account.level(), account.bps(), account.power()));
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

void Ball::OnDamage(int damage) {
    const int before = _currentHp;
    _currentHp -= damage;
    RefreshNumber();
    if (_currentHp >= 1) {
        RefreshScore(damage);
        SetBallColor();
        return;
    }
    // A ball adds at most the health it had to the score.
    RefreshScore(before);
    _spreadVariable = GetCurrentState() == StateValue(BallState::BallStateReady) ? 1.0f : 0.0f;
    SetState(BallState::BallStateDestory);
}

void Ball::RefreshScore(int score) {
    BattleInfo::Current().IncreaseCurrentLevelScore(score);
    if (UIManager* ui = UIManager::ExistingInstance())
        if (UITop* top = ui->Top.GetComponent<UITop>()) top->RefreshForScore();
}

// A bullet without a hit history is spent on the first ball it meets, before its damage, so a
// second ball touched in the same step finds it marked. One with a history hits each ball once
// and does reduced damage after its first.
void Ball::OnBulletContact(Bullet& bullet, bool isReady) {
    const engine::Vector3 at = bullet.transform().position();
    const bool history = bullet.NeedToCheckCollisionHistory();
    if (history) {
        if (bullet.MarkedAsCollided(*this)) return;
        bullet.CollisionOccurred(*this);
    } else {
        bullet.Push();
    }
    PlayScaleAnimation();
    ShowHitEffect(at, ballData._currentColor);
    if (!history && bullet.GetMarking()) return;
    int damage = bullet.GetPower();
    if (isReady) {
        // Still entering: hits are taken but do nothing yet.
        if (_accumulateTimeForReady <= Defines::GetInvincibilityTimer()) return;
    } else if (bullet.GetMarking()) {
        damage = bullet.GetPower() / 20 + 1;
    }
    OnDamage(damage);
    bullet.SetMarking(true);
}

void Ball::OnMissileContact(GuidedMissile& missile, bool isReady) {
    const engine::Vector3 at = missile.transform().position();
    missile.Push();
    PlayScaleAnimation();
    ShowHitEffect(at, missile.bulletColor);
    if (isReady && _accumulateTimeForReady <= kMissileReadyDelay) return;
    OnDamage(GuidedMissileDamage(missile.cannonIndex));
}

int Ball::GuidedMissileDamage(int launcherIndex) {
    const Account& account = GameInfo::account;
    const TblCharacter* cannon = TableManager::GetTblCharacter(GameInfo::GetCharacterIndex());
    float guidedDamage = cannon ? cannon->guidedDamage : 1.0f;
    if (!(guidedDamage > 0.0f)) {
        const TblCharacter* launcher = TableManager::GetTblCharacter(launcherIndex);
        guidedDamage = launcher ? launcher->guidedDamage : 0.0f;
    }
    // Dividing by 0 would give a damage past any int, which wraps the ball's health around.
    if (!(guidedDamage > 0.0f)) return 1;
    const float x = (static_cast<float>(account.power()) * 10.0f + 90.0f) * 0.01f *
                    static_cast<float>(account.bps()) / guidedDamage;
    return static_cast<int>(x) + 1;
}

void Ball::OnPlayerContact() {
    Player* player = BattleInfo::Current().player.Get();
    if (player && player->isPlayerRetry) return;
    ShakeCamera(kPlayerDieShakeAmount, kPlayerDieShakeDuration);
    if (engine::Trace::Active())
        engine::Trace::Emit("message", {{"from", "Ball"}, {"message", "PlayerDie"}});
    NofityObserver(Message::PlayerDie);
}

void Ball::PlayScaleAnimation() {
    if (scaleAnimation) scaleAnimation->Play();
}

void Ball::ShakeCamera(float amount, float duration) {
    if (MainCamera* camera = MainCamera::Get()) camera->PlayCameraShake(amount, duration);
}

namespace {

// The effect row of the account's background; null, logged, when there is none.
const TblEffect* BackgroundEffects(const char* what) {
    const int index = GameInfo::GetBackgroundIndex();
    const TblEffect* row = TableManager::GetTblEffect(index);
    if (!row)
        MnDebug::LogError(std::string("[BallBase] Can't find a ") + what +
                          ". backgroundIndex : " + std::to_string(index));
    return row;
}

engine::ParticleSystem* ParticlesAt(Effect& effect, const char* path) {
    engine::GameObject* part = effect.gameObject()->Find(path);
    return part ? part->GetComponent<engine::ParticleSystem>() : nullptr;
}

}  // namespace

void Ball::ShowHitEffect(engine::Vector3 at, engine::Color color) {
    const TblEffect* row = BackgroundEffects("HitEffect");
    if (!row) return;
    Effect* effect = ObjectPoolManager::Instance()->Pop<Effect>(row->hitEffectRscName);
    if (!effect) return;
    if (engine::ParticleSystem* circle = ParticlesAt(*effect, "Circle")) circle->startColor = color;
    effect->transform().SetPosition(at);
}

void Ball::ShowFloorEffect(float floorY) {
    const TblEffect* row = BackgroundEffects("HitEffect");
    if (!row) return;
    Effect* effect = ObjectPoolManager::Instance()->Pop<Effect>(row->floorHitEffectRscName);
    if (!effect) return;
    effect->transform().SetPosition(
        engine::Vector3(transform().position().x, floorY + row->floorHitHeight, 0.0f));
}

void Ball::ShowDestroyEffect() {
    const TblEffect* row = BackgroundEffects("DestroyEffect");
    if (!row) return;
    Effect* effect = ObjectPoolManager::Instance()->Pop<Effect>(row->destroyEffectRscName);
    if (!effect) return;
    if (const TblBall* size = TableManager::GetTblBall(ballData.ballIndex)) {
        const float k = BattleScreenScale();
        if (engine::ParticleSystem* ring = ParticlesAt(*effect, "Ring01"))
            ring->startSize = Kel_Utils::RandomRange(size->particleCircleMinSize * k,
                                                     size->particleCircleMaxSize * k);
        if (engine::ParticleSystem* dust = ParticlesAt(*effect, "Particle_Circle/Dust"))
            dust->startSize = Kel_Utils::RandomRange(size->particleDustMinSize * k,
                                                     size->particleDustMaxSize * k);
    }
    effect->transform().SetPosition(transform().position());
}

// --- States ---

// A scheduled ball waits at its spawn point, inactive, until the spawner releases it.
engine::Routine Ball::BallStateCreate_EnterState() {
    transform().SetPosition(engine::Vector3(ballData.ballSpawnPosition));
    transform().SetRotation(0.0f);
    if (_spinPart) _spinPart->transform().SetLocalRotation(0.0f);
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

// The moment to drop into the field: solid from now on, with the level's horizontal speed
// and gravity.
void Ball::BallStateReady_OnFixedUpdate(float fixedDeltaTime) {
    _accumulateTimeForReady += fixedDeltaTime;
    if (Defines::GetDropTimer(ballData.ballIndex) > _accumulateTimeForReady) return;
    _accumulateTimeForReady = 0.0f;
    if (_circleCollider2D) _circleCollider2D->SetIsTrigger(false);
    const LevelGravity gravity = CurrentLevelGravity();
    if (_rigidbody2D) {
        _rigidbody2D->SetVelocity(_direction * Defines::GetAngle(gravity.percent));
        _rigidbody2D->SetGravityScale(gravity.scale * Defines::GetGravity());
    }
    SetState(BallState::BallStateMove);
}

// The cannon is not tested while the ball slides in: it is still outside the walls.
void Ball::BallStateReady_OnContactEnter(engine::Collider2D& other) {
    engine::GameObject* object = other.gameObject();
    if (object->CompareTag(kTagBullet)) {
        if (Bullet* bullet = object->GetComponent<Bullet>()) OnBulletContact(*bullet, true);
    } else if (object->CompareTag(kTagGuidedBullet)) {
        if (GuidedMissile* missile = object->GetComponent<GuidedMissile>())
            OnMissileContact(*missile, true);
    }
}

engine::Routine Ball::BallStateMove_EnterState() {
    _rotationZ = (_spinPart ? _spinPart->transform() : transform()).rotation();
    co_return;
}

void Ball::BallStateMove_OnFixedUpdate(float fixedDeltaTime) {
    // A ball stuck at this exact sideways speed would crawl along the floor; throw it again.
    const float vx = GetVelocity().x;
    if (vx == 0.01f || vx == -0.01f) {
        SetState(BallState::BallStateSpread);
        return;
    }
    // Out of the field. On the right only below y 0, so a ball bouncing high over the right
    // wall is not lost; on the left at any height.
    // Without the game camera there is no screen to leave.
    const engine::Vector3 position = transform().position();
    const float w = engine::Camera::main() ? Kel_Utils::GetScreenSize().x : 0.0f;
    if (engine::Camera::main() &&
        ((position.y <= 0.0f && position.x > w + 3.0f) || position.x < -3.0f - w)) {
        SetState(BallState::BallStateDestory);
        return;
    }
    // Every ball turns the same way, gravityPercent degrees a second.
    _rotationZ += CurrentLevelGravity().percent * fixedDeltaTime;
    if (_rotationZ >= 360.0f) _rotationZ = std::fmod(_rotationZ, 360.0f);
    (_spinPart ? _spinPart->transform() : transform()).SetRotation(_rotationZ);
}

void Ball::BallStateMove_OnContactEnter(engine::Collider2D& other) {
    engine::GameObject* object = other.gameObject();
    if (object->CompareTag(kTagBullet)) {
        if (Bullet* bullet = object->GetComponent<Bullet>()) OnBulletContact(*bullet, false);
    } else if (object->CompareTag(kTagGuidedBullet)) {
        if (GuidedMissile* missile = object->GetComponent<GuidedMissile>())
            OnMissileContact(*missile, false);
    } else if (object->CompareTag(kTagPlayer)) {
        OnPlayerContact();
    }
}

// Walls are left to the physics materials; the floor gives the same upward speed every time,
// so bounces never decay.
void Ball::BallStateMove_OnHitEnter(const engine::Collision2D& info) {
    if (!info.gameObject || !info.gameObject->CompareTag(kTagFloor)) return;
    const int index = ballData.ballIndex;
    if (index >= 1 && index <= 4)
        SoundManager::Instance()->PlayOneShot("ball_bound_" + std::to_string(index), 1.0f);
    ShowFloorEffect(info.gameObject->transform().position().y);
    ShakeCamera(ballData.cameraShakeAmount, ballData.cameraShakeDuration);
    if (_rigidbody2D)
        _rigidbody2D->SetVelocity(engine::Vector2(
            GetVelocity().x, Defines::GetBallHeightForce(index, CurrentLevelGravity().percent)));
}

// A split piece (or a ball whose sideways speed stalled) is thrown up and to its side.
engine::Routine Ball::BallStateSpread_EnterState() {
    // A ball that already has its shadow keeps it: a second one would follow it too and only
    // come back with the level's reset.
    BallShadow* shadow = _ballShadow.Get();
    if (!shadow || shadow->ball.Get() != this || !shadow->gameObject()->activeSelf())
        shadow = ObjectPoolManager::Instance()->Pop<BallShadow>(kShadowPool);
    SetBallShadow(shadow);

    const LevelGravity gravity = CurrentLevelGravity();
    if (_circleCollider2D) _circleCollider2D->SetIsTrigger(false);
    float height = Defines::GetSpreadHeightForce(gravity.percent);
    engine::Vector2 direction;
    if (const auto* side = std::any_cast<BallSpreadDirection>(&ballData.customData)) {
        if (*side == BallSpreadDirection::RIGHT) {
            direction = engine::Vector2(1.0f, 0.0f);
        } else {
            direction = engine::Vector2(-1.0f, 0.0f);
            height += _spreadVariable;
        }
    } else {
        // A scheduled ball has no side of its own: it is thrown back toward the middle.
        direction = transform().position().x > 0.0f ? engine::Vector2(-1.0f, 0.0f)
                                                    : engine::Vector2(1.0f, 0.0f);
    }
    if (_rigidbody2D) {
        _rigidbody2D->SetGravityScale(gravity.scale * Defines::GetGravity());
        _rigidbody2D->SetVelocity(engine::Vector2());
        // Acts for one physics step.
        _rigidbody2D->AddForce(
            direction * (Defines::GetSpreadWidthForce(gravity.percent) * 100.0f) +
                engine::Vector2(0.0f, 1.0f) * (height * 100.0f),
            engine::ForceMode2D::Force);
    }
    _spreadVariable = 0.0f;
    ApplyScreenScale();
    SetState(BallState::BallStateMove);
    co_return;
}

engine::Routine Ball::BallStateDestory_EnterState() {
    ShakeCamera(ballData.cameraShakeAmountForDestroyed, ballData.cameraShakeDuration);
    isFirstBall = false;
    SoundManager::Instance()->PlayBallOneShot(ballData.ballIndex);
    _accumulateTimeForReady = 0.0f;
    ShowDestroyEffect();
    if (OnDestroyed) OnDestroyed(this);
    if (BallShadow* shadow = _ballShadow.Get()) shadow->Push();
    _ballShadow.Reset();
    Push();
    GameInfo::account.IncreaseBallDestroyCount();
    // The spawner's bookkeeping has run: the points in play may now let the next ball in.
    if (BallSpawnManager* spawner = BallSpawnManager::ExistingInstance()) {
        if (spawner->ballSpawnData && spawner->ballSpawnData->ConditionForCreate()) {
            spawner->_accumulatedTime = 0.0f;
            spawner->isBallCreateCondition = true;
        }
    }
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
