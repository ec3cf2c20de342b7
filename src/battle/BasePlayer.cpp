/*
 * Turns finger-down physics steps into movement and shots. MoveAction runs the fire timer, then
 * the steer, then the missile timer, so bullets leave from where the muzzle stood before the
 * step's move and missiles from where the launchers stand after it. Fire decides when a volley
 * leaves; FireTypeA works out its size from two counters and places the pooled bullets. FindParts
 * fills the part pointers the other methods use, and Set has to supply a cooldown above 0 before a
 * volley can leave.
 */
#include "battle/BasePlayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "battle/BattleScreenScale.h"
#include "battle/Bullet.h"
#include "battle/GuidedMissile.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/OptionInfo.h"
#include "data/TableManager.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/fx/Animation.h"
#include "engine/fx/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/presentation/SoundManager.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/ObjectPoolManager.h"

namespace {

constexpr float kSoundVolume = 0.3f;
constexpr const char* kShieldClip = "Tank_Shield";
constexpr const char* kBulletPool = "TankBullet";
constexpr const char* kMissilePool = "GuidedBullet";
// Up to this fire-rate level every bullet is heard; above it, one shot a volley.
constexpr int kSoundPerBulletMaxBps = 10;

// A missing child is logged and gives null, so users of these pointers have to test them first.
engine::Transform* FindChild(engine::GameObject& root, const char* path) {
    engine::GameObject* child = root.Find(path);
    if (!child)
        MnDebug::LogError(std::string("[BasePlayer] Can't find ") + path +
                          ". name : " + root.name());
    return child ? &child->transform() : nullptr;
}

void Roll(engine::Transform* wheel, float degrees) {
    if (wheel) wheel->SetLocalRotation(wheel->localRotation() + degrees);
}

}  // namespace

void BasePlayer::FindParts() {
    if (_partsFound) return;
    // Set before the search, so a missing part is logged once and not looked for again on later
    // calls.
    _partsFound = true;
    engine::GameObject& root = *gameObject();
    boxCollider = root.GetComponent<engine::BoxCollider2D>();
    if (boxCollider)
        boxCollider->SetIsTrigger(true);
    else
        MnDebug::LogError("[BasePlayer] Can't find a BoxCollider2D. name : " + root.name());
    _audioSource = root.GetComponent<engine::AudioSource>();
    if (!_audioSource)
        MnDebug::LogError("[BasePlayer] Can't find an AudioSource. name : " + root.name());
    wheel_L = FindChild(root, "Tank/Wheel/Wheel_L");
    wheel_C = FindChild(root, "Tank/Wheel/Wheel_C");
    wheel_R = FindChild(root, "Tank/Wheel/Wheel_R");
    if (engine::Transform* tank = FindChild(root, "Tank"))
        animator = tank->gameObject()->GetComponent<engine::Animator>();
    if (!animator)
        MnDebug::LogError("[BasePlayer] Can't find the Animator on Tank. name : " + root.name());
    bulletSpawnPosition = FindChild(root, "bulletSpawnPosition");
    guidedMissile1 = FindChild(root, "guideMissile1");
    guidedMissile2 = FindChild(root, "guideMissile2");
    if (engine::Transform* shieldTransform = FindChild(root, "Tank/Shield")) {
        shield = shieldTransform->gameObject();
        shieldAnimation = shield->GetComponent<engine::Animation>();
    }
}

void BasePlayer::Kel_OnAwake() {
    FindParts();
    // Fire measures its first interval from here; the clock may be far past 0 by now.
    _currentTime = engine::Time::fixedTime();
    _accumulatedTime = 0.0f;
    _accumulatedLerp = 0.0f;
    _accumulatedGuidedTime = 0.0f;
    _isGuidedLeft = false;
    Reset();
    SetInvincibility(false);
    const float k = BattleScreenScale();
    transform().SetLocalScale(engine::Vector3(k, k, 1.0f));
}

void BasePlayer::MoveAction(engine::Vector2 movePosition, float fixedDeltaTime) {
    Fire(fixedDeltaTime);
    Move(movePosition, fixedDeltaTime);
    GuidedMissileFire(fixedDeltaTime);
}

void BasePlayer::Die() {
    PlayToCannonAnimation("ExtraLife", false);
    PlayToCannonAnimation("Death", true);
}

void BasePlayer::Idle() {
    PlayToCannonAnimation("ExtraLife", false);
    PlayToCannonAnimation("Death", false);
    PlayToCannonAnimation("Shoot", false);
}

void BasePlayer::LobbyIdle(engine::Vector2 movePosition, float deltaTime) {
    Idle();
    Move(movePosition, deltaTime);
}

void BasePlayer::PlayToCannonAnimation(const std::string& animationName, bool value, float) {
    if (animator) animator->SetBool(animationName, value);
}

void BasePlayer::Move(engine::Vector2 movePosition, float deltaTime) {
    const engine::Vector3 position = transform().position();
    // Capped at 1, because a larger blend would carry the cannon past its target.
    const float blend = std::clamp(playerData.moveSpeed * deltaTime, 0.0f, 1.0f);
    float x = position.x + (movePosition.x - position.x) * blend;
    // Without a camera (tests of the cannon alone) there are no screen edges to keep to.
    if (engine::Camera::main()) {
        // Used as the distance from x = 0 to either side: with 3, x stays between -2.5 and 2.5.
        const float edge = Kel_Utils::GetScreenSize().x;
        x = std::max(x, kEdgeMargin - edge);
        x = std::min(x, edge - kEdgeMargin);
    }
    transform().SetPosition(engine::Vector3(x, position.y, 0.0f));
    // Uses the distance still left after the blend, so the wheels slow down near the target. From
    // x 0 towards 2 with moveSpeed 10 and a step of 0.02, the blend is 0.2, x becomes 0.4 and the
    // wheels turn (0.4 - 2) × 10 × 0.02 × 100 = -32 degrees.
    const float degrees =
        (x - movePosition.x) * playerData.moveSpeed * deltaTime * wheelSpeedFactor;
    Roll(wheel_L, degrees);
    Roll(wheel_C, degrees);
    Roll(wheel_R, degrees);
}

void BasePlayer::SetPlayerPosition(engine::Vector3 position) {
    transform().SetPosition(position);
}

void BasePlayer::SetInvincibility(bool active) {
    FindParts();
    // Set ahead of the shield test, so invincibility also works for a cannon without a shield.
    isPlayerRetry = active;
    if (!shield) return;
    // Clears whatever tint the sprite still has before the shield is shown again.
    if (active)
        if (auto* image = shield->GetComponent<engine::SpriteRenderer>())
            image->SetColor(Kel_Utils::HexToRGBColor("#FFFFFF"));
    shield->SetActive(active);
}

// Only plays the clip: invincibility and the visible shield last until SetInvincibility(false).
void BasePlayer::PlayToShield() {
    if (shieldAnimation)
        shieldAnimation->Play(kShieldClip);
    else
        MnDebug::LogError("[BasePlayer] Can't find the shield's Animation. name : " +
                          gameObject()->name());
}

void BasePlayer::Set(float bulletPadding, float startBulletPadding, float fireCooltime,
                     float startHeightInterval, float bulletStartSpeed, float bulletSpeed,
                     float bulletSpawnYPos) {
    FindParts();
    _bulletPadding = bulletPadding;
    _startbulletPadding = startBulletPadding;
    _fireCooltimeSeconds = fireCooltime;
    _startHeightInterval = startHeightInterval;
    _bulletStartSpeed = bulletStartSpeed;
    _bulletSpeed = bulletSpeed;
    _bulletSpawnYPos = bulletSpawnYPos;
    if (bulletSpawnPosition)
        bulletSpawnPosition->SetPosition(engine::Vector3(0.0f, bulletSpawnYPos, 0.0f));
}

void BasePlayer::SoundPlayOneShot(std::shared_ptr<engine::AudioClip> clip) {
    // A Sound value of 1 means muted. A null clip is accepted, so callers can pass on a lookup
    // result untested.
    if (OptionInfo::Sound == 1 || !_audioSource || !clip) return;
    _audioSource->SetVolume(kSoundVolume);
    _audioSource->PlayOneShot(std::move(clip));
}

// The counters have to stay exactly one apart, as FireTypeA takes a volley's size from their
// difference. Gathered fire time, the damage remainder and the missile timer are left alone.
void BasePlayer::Reset() {
    _progressionVariable = 1.0;
    _previousProgressionVariable = 0.0;
}

void BasePlayer::Fire(float) {
    const double now = engine::Time::fixedTime();
    _accumulatedTime +=
        static_cast<float>(std::min(now - _currentTime, double{_maxIntervalFrametime}));
    // Updated before the early return below; otherwise the next step would count this interval
    // again.
    _currentTime = now;
    // A row without a cooldown has no volleys (its rate would divide by zero).
    if (_fireCooltimeSeconds <= 0.0f || _accumulatedTime < _fireCooltimeSeconds) return;
    FireTypeA();
    // Subtracts instead of zeroing to keep the overshoot: with a cooldown of 0.05 and steps of
    // 0.02, a volley leaves at 0.06 and 0.01 remains.
    _accumulatedTime -= _fireCooltimeSeconds;
    _accumulatedLerp = _accumulatedTime;
}

int BasePlayer::GetBulletBps() const {
    const TblCharacter* row = TableManager::GetTblCharacter(GameInfo::GetCharacterIndex());
    return GameInfo::GetBallBps() + (row ? row->bps : 0);
}

void BasePlayer::FireTypeA() {
    const int bps = GetBulletBps();
    const float perSecond = 1.0f / _fireCooltimeSeconds;
    // Counter × bps ÷ volleys a second, in double; nearbyint rounds halves to even.
    const auto firedBy = [&](double counter) {
        return std::nearbyint(counter * bps / static_cast<double>(perSecond));
    };
    // Rounding the running totals, not each volley, keeps the error from adding up. With bps 20
    // and a cooldown of 0.125 the totals are 2.5, 5, 7.5 and 10, rounded to 2, 5, 8 and 10, so the
    // volleys hold 2, 3, 3 and 2 bullets.
    const int n =
        static_cast<int>(firedBy(_progressionVariable) - firedBy(_previousProgressionVariable));
    _progressionVariable += 1.0;
    _previousProgressionVariable += 1.0;

    const int characterIndex = GameInfo::GetCharacterIndex();
    // Tests the account's level alone, without the cannon's bonus that GetBulletBps adds.
    const bool soundPerBullet = GameInfo::GetBallBps() <= kSoundPerBulletMaxBps;
    std::shared_ptr<engine::AudioClip> shot = SoundManager::Instance()->GetAudioClip(
        std::string(Defines::LoadSoundForCanonName) + std::to_string(characterIndex));
    if (!soundPerBullet) SoundPlayOneShot(shot);

    // An even row has no bullet on the muzzle: shift it half a spacing to centre it.
    const float g = n % 2 == 0 ? _bulletPadding * 0.5f : 0.0f;
    const engine::Vector3 muzzle =
        bulletSpawnPosition ? bulletSpawnPosition->position() : transform().position();
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    // At bullet scale 1, n = 3 gives i = -1, 0, 1, and n = 4 gives -2 to 1, which the half-spacing
    // shift turns into -1.5, -0.5, 0.5 and 1.5 spacings. With n = 0 the loop does not run.
    for (int i = -(n / 2); i < static_cast<float>(n) / 2.0f; ++i) {
        if (soundPerBullet) SoundPlayOneShot(shot);
        Bullet* bullet = pools->Pop<Bullet>(kBulletPool);
        // Ends the volley early. The counters have already moved on, so the bullets left out are
        // not made up later.
        if (!bullet) return;
        bullet->transform().SetPosition(muzzle);
        bullet->transform().SetLocalScale(bullet->localScale);
        // Bigger bullets on wider screens keep their gaps.
        const float p = _bulletPadding + (bullet->localScale.x - 1.0f) / 5.0f;
        const float y = muzzle.y + _startHeightInterval;
        const float fi = static_cast<float>(i);
        const engine::Vector3 finalPoint(g + p * fi + muzzle.x, y, 0.0f);
        const engine::Vector3 firstPoint(g + p / _startbulletPadding * fi + muzzle.x, y, 0.0f);
        // Asked once per bullet, because the fraction left by one counts towards the next;
        // currentPower ends up as the last bullet's power.
        const int power = Defines::GetBulletPower(_accumulateDamageRemainder);
        playerData.currentPower = power;
        bullet->Set(muzzle, finalPoint, firstPoint, false, _bulletStartSpeed, _bulletSpeed, power,
                    false, characterIndex);
    }
}

void BasePlayer::GuidedMissileFire(float fixedDeltaTime) {
    const TblCharacter* row = TableManager::GetTblCharacter(GameInfo::GetCharacterIndex());
    if (!row || row->isGuided != 1) return;
    // Adds the step it is handed, not a clock difference, so finger-up time needs no cap here.
    _accumulatedGuidedTime += fixedDeltaTime;
    if (_accumulatedGuidedTime < row->guidedCooltime) return;
    FireGuidedMissile();
    _accumulatedGuidedTime -= row->guidedCooltime;
}

void BasePlayer::FireGuidedMissile() {
    const int characterIndex = GameInfo::GetCharacterIndex();
    const TblCharacter* row = TableManager::GetTblCharacter(characterIndex);
    if (!row) return;
    auto launch = [characterIndex](engine::Transform* launcher) {
        GuidedMissile* missile = ObjectPoolManager::Instance()->Pop<GuidedMissile>(kMissilePool);
        if (!missile) return;
        missile->Set(characterIndex, false);
        // Without a launcher the missile still flies, from wherever it stands after Set.
        if (launcher) missile->transform().SetPosition(launcher->position());
    };
    switch (row->guidedType) {
        case 1:
            launch(guidedMissile1);
            launch(guidedMissile2);
            break;
        case 0:
            launch(_isGuidedLeft ? guidedMissile1 : guidedMissile2);
            // The side changes even when the pool had no missile to give.
            _isGuidedLeft = !_isGuidedLeft;
            break;
        default:
            break;
    }
}
