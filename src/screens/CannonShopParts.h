#pragma once
// What the cannon shop and its carousel share: the shot pools, the cash-cannon flag and small
// card helpers.
#include <algorithm>
#include <string>

#include "data/TableManager.h"
#include "engine/GameObject.h"

namespace cannon_shop {

inline constexpr const char* kBulletPool = "TankBullet";
inline constexpr const char* kMissilePool = "GuidedBullet";
inline constexpr int kCashFlag = 2;

inline float SmoothStep(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

inline engine::GameObject* Child(engine::GameObject* card, const std::string& path) {
    return card ? card->Find(path) : nullptr;
}

inline const TblCharacter* Row(int c) {
    return TableManager::GetTblCharacter(c);
}

}  // namespace cannon_shop
