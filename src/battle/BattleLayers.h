#pragma once
// Object layers of the battle's templates, and which of them never touch each other.
namespace BattleLayers {
// The shop's preview camera shows this layer; bullets and missiles move to it while previewed.
inline constexpr int kPreview = 9;
inline constexpr int kBall = 10;
inline constexpr int kCoin = 11;
inline constexpr int kBullet = 13;
inline constexpr int kGuidedBullet = 14;
}  // namespace BattleLayers

// Balls pass through each other (pieces of a split start at the same point), shots only meet
// balls, and coins only meet the cannon. Applies to the running engine's physics world; call
// it once that world exists, before play.
void IgnoreBattleLayerCollisions();
