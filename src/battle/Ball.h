#pragma once
// A numbered ball: pooled, its own state machine over BallState, and the subject that tells
// the flow, the cannon, the spawner and the coins when it touches the cannon.
//
// Its template (one per size, "Ball_S" .. "Ball_X") carries the tag "Ball", a body and a
// circle collider on the root, and the child "ball" (with the scale animation) holding
// "Ball" (body image), "Face" (face image) and "Number" (the remaining health).
//
// The handlers below are bound by name: a scheduled ball waits (Create), slides in through the
// wall without gravity (Ready), drops and flies under the level's gravity, spinning and
// bouncing off the floor at a fixed height (Move); a split piece is thrown to its side first
// (Spread). Bullets and missiles damage it; at 0 it bursts (Destory) and goes back to its pool
// after the spawner's bookkeeping. Stop freezes it for a continue.
#include <functional>
#include <memory>

#include "battle/BallBase.h"
#include "battle/BallData.h"
#include "data/BallState.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/ISubject.h"

namespace engine {
class Animation;
class CircleCollider2D;
class Collider2D;
class Rigidbody2D;
class SpriteRenderer;
class TextMesh;
struct Collision2D;
struct Sprite;
}  // namespace engine
class BallShadow;
class Bullet;
class GuidedMissile;

class Ball : public BallBase, public ISubject {
    MN_FSM_HANDLERS(Ball, BallBase, MN_HANDLER(BallStateCreate_EnterState),
                    MN_HANDLER(BallStateReady_EnterState), MN_HANDLER(BallStateReady_OnFixedUpdate),
                    MN_HANDLER(BallStateReady_OnContactEnter), MN_HANDLER(BallStateMove_EnterState),
                    MN_HANDLER(BallStateMove_OnFixedUpdate),
                    MN_HANDLER(BallStateMove_OnContactEnter), MN_HANDLER(BallStateMove_OnHitEnter),
                    MN_HANDLER(BallStateSpread_EnterState), MN_HANDLER(BallStateDestory_EnterState),
                    MN_HANDLER(BallStateStop_EnterState), MN_HANDLER(BallStateStop_ExitState))

public:
    using MnFSMBase::Initialize;

    BallData ballData;
    // Parts found at creation.
    engine::Rigidbody2D* _rigidbody2D = nullptr;
    engine::CircleCollider2D* _circleCollider2D = nullptr;
    engine::Animation* scaleAnimation = nullptr;
    engine::SpriteRenderer* _ballFront = nullptr;
    engine::SpriteRenderer* _ballBack = nullptr;
    engine::TextMesh* textMesh = nullptr;
    // The floor shadow following this ball while it is in play.
    engine::Ref<BallShadow> _ballShadow;

    // The spawner's bookkeeping when the ball bursts.
    std::function<void(Ball*)> OnDestroyed;

    int originalHp = 0;
    int _currentHp = 0;
    // The level's base ball health; the colour is chosen against it.
    int _levelHealthHp = 0;
    int _currentDamage = 0;  // not used
    // The first ball of a level shows its number unabbreviated.
    bool isFirstBall = false;
    // 1 when the ball burst while still in its ready phase; handed to its pieces.
    float _spreadVariable = 0.0f;
    // Where a stopped ball goes back to.
    BallState lastState = BallState::BallStateMove;
    // Unique per ball put into play; missiles aim by it.
    int identifier = 0;
    float _rotationZ = 0.0f;  // degrees
    // The spin turns the child "ball" (the images and the number), not the body: it is only
    // seen, and a turned body would be teleported in the physics world every step.
    engine::GameObject* _spinPart = nullptr;
    engine::Vector2 _direction;
    float velocityXPos = 0.0f;
    float velocityYPos = 0.0f;

    // Finds the parts; a missing part is reported.
    void Kel_OnAwake() override;

    // Draw order back to body 0, face 1, number 2; the screen scale; no velocity, no gravity;
    // keeps the data and the callback.
    void Initialize(BallData data, std::function<void(Ball*)> onDestroyed);
    void SetSprite(std::shared_ptr<engine::Sprite> frontSprite,
                   std::shared_ptr<engine::Sprite> backSprite);
    // Starting and remaining health, the level's base health for the colour, the number shown
    // and the colour.
    void SetHealth(int health);
    int GetHealth() const { return _currentHp; }
    // Raises the body's draw order; face and number stay just above it.
    void IncreaseOrderLayer(int add);
    // Body and face colours from the ball-colour row for the health; the body colour is kept in
    // ballData._currentColor.
    void SetBallColor();
    // Takes the damage off the remaining health and shows it; the score grows by the damage,
    // but by no more than the health that was left. At 0 or below the ball bursts.
    void OnDamage(int damage) override;
    // Adds to the level's score and refreshes the top bar's score.
    void RefreshScore(int score);
    // Keeps the shadow, places it at the ball and gives it this ball.
    void SetBallShadow(BallShadow* ballShadow);
    engine::Vector2 GetVelocity() const;
    const BallData& GetBallData() const { return ballData; }
    BallData& GetBallData() { return ballData; }

    // Observers are kept once each; a repeat or an unknown removal is logged.
    void RegisterObserver(IObserver* observer) override;
    void RemoveObserver(IObserver* observer) override;

    // Camera shake when a ball reaches the cannon.
    static constexpr float kPlayerDieShakeAmount = 10.0f;
    static constexpr float kPlayerDieShakeDuration = 0.7f;
    // Seconds a ball must have been entering before a missile damages it.
    static constexpr float kMissileReadyDelay = 0.9f;

    // Damage of one missile for the account's power and fire rate and the cannon's row. A
    // cannon without missiles has no divisor (guidedDamage 0): a missile still flying after a
    // switch to one takes the row of the cannon that launched it (launcherIndex), and with no
    // usable row either it does the formula's least, 1.
    static int GuidedMissileDamage(int launcherIndex = 0);

private:
    void OnBulletContact(Bullet& bullet, bool isReady);
    void OnMissileContact(GuidedMissile& missile, bool isReady);
    // Notifies PlayerDie unless the cannon is invincible.
    void OnPlayerContact();
    void PlayScaleAnimation();
    static void ShakeCamera(float amount, float duration);
    // Effects of the account's background, from their pools; skipped, logged, without its row.
    void ShowHitEffect(engine::Vector3 at, engine::Color color);
    void ShowFloorEffect(float floorY);
    void ShowDestroyEffect();
    bool IsObserverRegistered(const IObserver* observer) const;
    // The remaining health as text: in full for the first ball, abbreviated for the others.
    void RefreshNumber();
    // Local scale (k, k, 1) with the screen scale k.
    void ApplyScreenScale();

    engine::Routine BallStateCreate_EnterState();
    engine::Routine BallStateReady_EnterState();
    void BallStateReady_OnFixedUpdate(float fixedDeltaTime);
    void BallStateReady_OnContactEnter(engine::Collider2D& other);
    engine::Routine BallStateMove_EnterState();
    void BallStateMove_OnFixedUpdate(float fixedDeltaTime);
    void BallStateMove_OnContactEnter(engine::Collider2D& other);
    void BallStateMove_OnHitEnter(const engine::Collision2D& info);
    engine::Routine BallStateSpread_EnterState();
    engine::Routine BallStateDestory_EnterState();
    engine::Routine BallStateStop_EnterState();
    engine::Routine BallStateStop_ExitState();
};
