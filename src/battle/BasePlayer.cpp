#include "battle/BasePlayer.h"

#include <algorithm>

#include "battle/BattleScreenScale.h"
#include "data/OptionInfo.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/fx/Animation.h"
#include "engine/fx/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"

namespace {

constexpr float kSoundVolume = 0.3f;
constexpr const char* kShieldClip = "Tank_Shield";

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
    _currentTime = static_cast<float>(engine::Time::fixedTime());
    _accumulatedTime = 0.0f;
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
    const float blend = std::clamp(playerData.moveSpeed * deltaTime, 0.0f, 1.0f);
    float x = position.x + (movePosition.x - position.x) * blend;
    // Without a camera (tests of the cannon alone) there are no screen edges to keep to.
    if (engine::Camera::main()) {
        const float edge = Kel_Utils::GetScreenSize().x;
        x = std::max(x, kEdgeMargin - edge);
        x = std::min(x, edge - kEdgeMargin);
    }
    transform().SetPosition(engine::Vector3(x, position.y, 0.0f));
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
    isPlayerRetry = active;
    if (!shield) return;
    if (active)
        if (auto* image = shield->GetComponent<engine::SpriteRenderer>())
            image->SetColor(Kel_Utils::HexToRGBColor("#FFFFFF"));
    shield->SetActive(active);
}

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
    if (OptionInfo::Sound == 1 || !_audioSource || !clip) return;
    _audioSource->SetVolume(kSoundVolume);
    _audioSource->PlayOneShot(std::move(clip));
}

void BasePlayer::Reset() {
    _progressionVariable = 1.0;
    _previousProgressionVariable = 0.0;
}

void BasePlayer::Fire(float) {
    // The fire timer and its volleys arrive with the bullets.
}

void BasePlayer::GuidedMissileFire(float) {
    // Missile launching arrives with the guided missiles.
}
