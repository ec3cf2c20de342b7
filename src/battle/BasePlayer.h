#pragma once
// The cannon component: finds its parts when the cannon is first switched on, steers the
// cannon sideways along the floor towards a point, drives its animation controller and its
// shield, fires volleys of bullets from the "TankBullet" pool with the values of its table row,
// and launches guided missiles from the "GuidedBullet" pool when its row is guided.
//
// Its template carries the tag "Player", a box collider (made a trigger), a sound source and
// the children "Tank" (with the animation controller, parameters "Shoot", "Death" and
// "ExtraLife", and the parts "Wheel/Wheel_L|C|R" and "Shield" with the clip "Tank_Shield"),
// "bulletSpawnPosition" (the muzzle), "guideMissile1" and "guideMissile2".
#include <memory>
#include <string>

#include "battle/PlayerData.h"
#include "engine/Math.h"
#include "framework/MnExtention.h"

namespace engine {
class Animation;
class Animator;
class AudioClip;
class AudioSource;
class BoxCollider2D;
class SpriteRenderer;
class Transform;
}  // namespace engine

class BasePlayer : public MnExtention {
public:
    // Degrees a wheel turns per unit of (distance to the target × gain × step).
    static constexpr float wheelSpeedFactor = 100.0f;
    // The most fire-timer time one physics step may add (seconds).
    static constexpr float _maxIntervalFrametime = 0.02f;
    // The cannon keeps this far inside the screen's side edges (world units).
    static constexpr float kEdgeMargin = 0.5f;

    // --- Parts, found at creation ---
    engine::AudioSource* _audioSource = nullptr;
    engine::BoxCollider2D* boxCollider = nullptr;
    engine::Animator* animator = nullptr;  // on "Tank"
    engine::Transform* wheel_L = nullptr;
    engine::Transform* wheel_C = nullptr;
    engine::Transform* wheel_R = nullptr;
    engine::Transform* bulletSpawnPosition = nullptr;
    engine::Transform* guidedMissile1 = nullptr;
    engine::Transform* guidedMissile2 = nullptr;
    engine::GameObject* shield = nullptr;
    engine::Animation* shieldAnimation = nullptr;

    PlayerData playerData;
    // Invincible after a continue: a ball touching the cannon does no harm.
    bool isPlayerRetry = false;

    // --- Firing, from the cannon's row (BasePlayer::Set) ---
    float _bulletPadding = 0.0f;       // sideways spacing of a volley's final row
    float _startbulletPadding = 1.0f;  // divisor of that spacing for the first, narrow row
    float _fireCooltimeSeconds = 0.0f;
    float _startHeightInterval = 0.0f;  // height of both rows above the muzzle
    float _bulletStartSpeed = 0.0f;     // 1 ÷ seconds from the muzzle to the first row
    float _bulletSpeed = 0.0f;
    float _bulletSpawnYPos = 0.0f;  // muzzle height above the cannon's origin
    int _bulletPower = 0;           // not used
    // Fractional damage carried from bullet to bullet and volley to volley.
    float _accumulateDamageRemainder = 0.0f;
    // Physics-clock time of the last fire check; double, because a float clock loses the
    // step's length after a few hours of play.
    double _currentTime = 0.0;
    // Fire time gathered since the last volley (seconds), and what was left over after it.
    float _accumulatedTime = 0.0f;
    float _accumulatedLerp = 0.0f;
    // Volley counters; restart at every level.
    double _progressionVariable = 1.0;
    double _previousProgressionVariable = 0.0;
    // Missile launching: finger-down seconds toward the next launch, and the launcher of the
    // next single missile ("guideMissile1" when true).
    float _accumulatedGuidedTime = 0.0f;
    bool _isGuidedLeft = false;

    // Finds the parts, starts the timers, drops the shield and takes the screen scale. Runs
    // when the cannon is first switched on; the cannon is made switched off.
    void Kel_OnAwake() override;

    // One physics step with the finger down: fire, steer towards movePosition, launch missiles.
    virtual void MoveAction(engine::Vector2 movePosition, float fixedDeltaTime);
    // "ExtraLife" off, "Death" on.
    virtual void Die();
    // Every animation parameter off.
    virtual void Idle();
    // Idle, then a steer towards movePosition with that (small) step.
    virtual void LobbyIdle(engine::Vector2 movePosition, float deltaTime);

    // Sets one boolean of the animation controller (animationSpeed is not used).
    void PlayToCannonAnimation(const std::string& animationName, bool value,
                               float animationSpeed = 1.0f);
    // Blends x towards movePosition.x by moveSpeed × deltaTime (at most all the way), keeps
    // kEdgeMargin inside the screen's sides and the current height, and rolls the wheels.
    void Move(engine::Vector2 movePosition, float deltaTime);
    void SetPlayerPosition(engine::Vector3 position);
    // Invincible or not; the shield shows, in plain white, only while invincible.
    void SetInvincibility(bool active);
    // The shield's blink, played as invincibility runs out.
    void PlayToShield();
    void SetPlayerData(const PlayerData& data) { playerData = data; }
    // Stores the row's firing values and puts the muzzle bulletSpawnYPos above the world
    // origin; called while the cannon sits at the origin, so that is its height above the
    // cannon. Works before creation (the cannon is still switched off).
    void Set(float bulletPadding, float startBulletPadding, float fireCooltime,
             float startHeightInterval, float bulletStartSpeed, float bulletSpeed,
             float bulletSpawnYPos);
    // Unless sound is off: the clip once on the cannon's own source at volume 0.3.
    void SoundPlayOneShot(std::shared_ptr<engine::AudioClip> clip);
    // The volley counters back to their start.
    void Reset();

    // The fire timer, every physics step with the finger down: a step adds at most
    // _maxIntervalFrametime, so time with the finger up never releases stored volleys; a volley
    // leaves each time the gathered time reaches _fireCooltimeSeconds, and what is past it
    // counts toward the next one, so volleys average exactly one per _fireCooltimeSeconds.
    void Fire(float fixedDeltaTime);
    // One volley: the fire rate spread over the volleys (after k volleys of a level, the
    // nearest whole number to k × bps × cooltime have left), fanned out sideways around the
    // muzzle into a row centred on it.
    void FireTypeA();
    // The account's fire-rate level plus the current cannon's bonus.
    int GetBulletBps() const;
    // The missile timer, every physics step with the finger down, for cannons whose row has
    // isGuided 1: a launch every guidedCooltime of finger-down time, at most one a step; the
    // leftover stays between touches.
    void GuidedMissileFire(float fixedDeltaTime);
    // One launch by the row's guidedType: 1 a pair from both launchers, 0 one missile from
    // alternate launchers ("guideMissile2" first), anything else nothing.
    void FireGuidedMissile();

protected:
    // Finds the parts Set and SetInvincibility need, also before creation has run.
    void FindParts();

private:
    bool _partsFound = false;
};
