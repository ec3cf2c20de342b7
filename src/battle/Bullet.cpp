/*
 * Flies a pooled bullet and picks its colours. Set must run before each flight, because it clears
 * the progress and phase flags left by the previous one. Move then runs every physics step and
 * uses those flags to pass from the interpolated first leg to a single jump and a launch, after
 * which the physics body carries the bullet. The hit history is kept by ball identifier and
 * emptied by Set.
 */
#include "battle/Bullet.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "battle/Ball.h"
#include "battle/BattleLayers.h"
#include "battle/CharacterManager.h"
#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/Rigidbody2D.h"
#include "engine/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"

namespace {

constexpr engine::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
// A launch slower than this (units a second) is driven again every step.
constexpr float kRedriveBelowSpeed = 0.8f;
// The physics step × this × bulletSpeed is the flight speed.
constexpr float kSpeedPerStep = 100.0f;
// A background with this brightness makes bullets take their bright body colour.
constexpr int kBrightBackground = 2;

// Every shot takes its colours from the cannon's table texts; parsing them per bullet showed in
// the fixed step at high fire rates, and only a handful of texts ever recur.
engine::Color ColorOf(const std::string& hex) {
    // Past 64 texts nothing is evicted; further ones are parsed on every call. Each thread has its
    // own list, so no lock is needed.
    constexpr std::size_t kRemembered = 64;
    thread_local std::vector<std::pair<std::string, engine::Color>> known;
    for (const auto& [text, color] : known)
        if (text == hex) return color;
    const engine::Color color = Kel_Utils::HexToRGBColor(hex);
    if (known.size() < kRemembered) known.emplace_back(hex, color);
    return color;
}

}  // namespace

// The base runs first to find the collider and body. Either renderer may be null, which Set checks
// for.
void Bullet::Kel_OnAwake() {
    BulletBase::Kel_OnAwake();
    _bulletSpriteRenderer = ChildRenderer(0);
    _bandSpriteRenderer = ChildRenderer(1);
}

void Bullet::Set(engine::Vector3 startPos, engine::Vector3 endPos, engine::Vector3 startEndPos,
                 bool marking, float startSpeed_, float bulletSpeed_, int power, bool isUIBullet,
                 int cannonIndex_) {
    _accumulatedTime = 0.0f;
    _marking = false;
    isEndPosition = false;
    startMovePos = startPos;
    PlaceAtRest(startPos);
    startEndMovePos = startEndPos;
    endMovePos = endPos;
    startSpeed = startSpeed_;
    bulletSpeed = bulletSpeed_;
    _power = power;
    // The cannon index and the preview flag must be stored before the colours are chosen below,
    // since both colour getters read members.
    cannonIndex = cannonIndex_;
    _isUIBullet = isUIBullet;
    // Before the cannon's images have arrived the template's stay, so the bullet still shows.
    CharacterManager* characters = CharacterManager::Instance();
    if (_bulletSpriteRenderer) {
        if (const auto& image = characters->GetBulletImage()) _bulletSpriteRenderer->sprite = image;
        _bulletSpriteRenderer->SetColor(GetBulletColor());
    }
    if (_bandSpriteRenderer) {
        if (const auto& image = characters->GetBandImage()) _bandSpriteRenderer->sprite = image;
        _bandSpriteRenderer->SetColor(GetBanColor(power));
    }
    _marking = marking;
    _isShoot = false;
    ResetCollisionHistory();
}

void Bullet::Move(float fixedDeltaTime) {
    // A bullet just pushed back to its pool must not be moved or launched any more, so the step
    // ends here.
    if (ConditionForPush()) return;
    // With startSpeed 8 and a step of 0.02, progress grows by 0.16: six steps reach 0.96 on the
    // first leg, and the seventh, at 1.12, jumps and launches.
    _accumulatedTime += startSpeed * fixedDeltaTime;
    if (_accumulatedTime < 1.0f) {
        transform().SetPosition(startMovePos + (startEndMovePos - startMovePos) * _accumulatedTime);
        return;
    }
    // Done once per flight; repeating it would pin the bullet to the final row.
    if (!isEndPosition) {
        transform().SetPosition(endMovePos);
        isEndPosition = true;
    }
    // A step of 0.02 and bulletSpeed 5 give 0.02 × 100 × 5 = 10 units a second, so changing the
    // physics step changes the flight speed.
    const engine::Vector2 drive(0.0f, fixedDeltaTime * kSpeedPerStep * bulletSpeed);
    if (!_isShoot) {
        if (_rigidbody2D) _rigidbody2D->SetVelocity(drive);
        lastVelocity = engine::Vector3(drive);
        _isShoot = true;
    }
    // lastVelocity holds the launch velocity, not a measured one, so the outcome is fixed for the
    // flight: at 10 the body is left alone, at 0.6 its velocity is written again each step.
    if (lastVelocity.y < kRedriveBelowSpeed && _rigidbody2D) _rigidbody2D->SetVelocity(drive);
}

bool Bullet::ConditionForPush() {
    if (!IsOutOfField(_isUIBullet, _uiBulletEndPos)) return false;
    Push();
    return true;
}

// Reads the row of the cannon GameInfo names at this moment, not the bullet's own cannonIndex.
// Without a row no history is kept.
bool Bullet::NeedToCheckCollisionHistory() const {
    const TblCharacter* row = TableManager::GetTblCharacter(GameInfo::GetCharacterIndex());
    return row && row->bulletColision == 1;
}

bool Bullet::MarkedAsCollided(const Ball& ball) const {
    return std::find(collidedBallIdentifierList.begin(), collidedBallIdentifierList.end(),
                     ball.identifier) != collidedBallIdentifierList.end();
}

// Appends without looking for a duplicate; MarkedAsCollided gives the same answer either way.
void Bullet::CollisionOccurred(const Ball& ball) {
    collidedBallIdentifierList.push_back(ball.identifier);
}

// The background row is looked up first, so without it even a preview bullet turns green, although
// its colour ignores the brightness.
engine::Color Bullet::GetBulletColor() const {
    const int backgroundIndex = GameInfo::GetBackgroundIndex();
    const TblBackGround* background = TableManager::GetTblBackGround(backgroundIndex);
    if (!background) {
        MnDebug::LogError("[BulletData] Can't load tblBackground. backgroundIndex : " +
                          std::to_string(backgroundIndex));
        return kGreen;
    }
    const TblCharacter* cannon = TableManager::GetTblCharacter(cannonIndex);
    if (!cannon) return kGreen;
    const bool bright = !_isUIBullet && background->bulletBrightness == kBrightBackground;
    return ColorOf(bright ? cannon->bullet_main_Color_true : cannon->bullet_main_Color_false);
}

engine::Color Bullet::GetBanColor(int power) const {
    const TblCharacter* cannon = TableManager::GetTblCharacter(cannonIndex);
    if (!cannon) return kGreen;
    // Power 7 leaves 1 and takes bullet_Up_Color1. The remainder keeps the sign of power: -4
    // leaves -1 and falls to the default, while -3 leaves 0 and takes the first colour.
    switch (power % 3) {
        case 0:
            return ColorOf(cannon->bullet_Up_Color);
        case 1:
            return ColorOf(cannon->bullet_Up_Color1);
        case 2:
            return ColorOf(cannon->bullet_Up_Color2);
        default:
            return kGreen;
    }
}

// Does not touch _isUIBullet, which Set stores and the removal test reads, so both calls need the
// same flag. The end height is kept when switching to play.
void Bullet::SetBulletAllLayerChange(bool isUIBullet, float uiBulletEndPos) {
    SetLayerAll(isUIBullet ? BattleLayers::kPreview : BattleLayers::kBullet);
    if (isUIBullet) _uiBulletEndPos = uiBulletEndPos;
}
