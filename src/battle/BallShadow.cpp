/*
 * Keeps a pooled shadow on the floor beneath its ball. SetBall picks the size row and the
 * background, Kel_OnUpdate reads both each frame to place, scale or hide the image, and
 * SetActive(false) drops the ball so that later updates do nothing.
 */
#include "battle/BallShadow.h"

#include "battle/Ball.h"
#include "battle/BattleInfo.h"
#include "engine/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/presentation/BackGround.h"
#include "framework/MnDebug.h"

namespace {

struct ShadowSize {
    float scale;
    float conditionPosY;
};
// By ball index 1 to 4.
constexpr ShadowSize kShadowSizes[] = {{0.05f, 0.0f}, {0.1f, 0.5f}, {0.15f, 1.0f}, {0.2f, 1.5f}};

}  // namespace

void BallShadow::Kel_OnAwake() {
    _spriteRenderer = gameObject()->GetComponent<engine::SpriteRenderer>();
    if (!_spriteRenderer)
        MnDebug::LogError("[BallShadow] Can't find a SpriteRenderer. name : " +
                          gameObject()->name());
}

void BallShadow::SetBall(Ball* followed) {
    // A null ball ends the following; the size values stay as they were.
    ball = followed;
    background = BattleInfo::Current().background.Get();
    if (!followed) return;
    const int index = followed->GetBallData().ballIndex;
    if (index < 1 || index > 4) return;
    scale = kShadowSizes[index - 1].scale;
    conditionPosY = kShadowSizes[index - 1].conditionPosY;
}

void BallShadow::Kel_OnUpdate(float /*deltaTime*/) {
    Ball* followed = ball.Get();
    if (!followed || !_spriteRenderer) return;
    const engine::Vector3 at = followed->transform().position();
    if (at.y >= conditionPosY) {
        _spriteRenderer->SetEnabled(false);
        return;
    }
    _spriteRenderer->SetEnabled(true);
    // For index 2 the scale is 0.1, so the size is 0.06 at height 0.4 and 0.3 at height -2.
    const float size = scale * (1.0f - at.y);
    transform().SetLocalScale(engine::Vector3(size, size, scale));
    // Without a background the floor height is taken as 0.
    const BackGround* floor = background.Get();
    transform().SetPosition(
        engine::Vector3(at.x, floor ? floor->GetFloorPosition().y : 0.0f, 0.0f));
}

void BallShadow::SetActive(bool active) {
    if (!active) ball.Reset();
    MnIPools::SetActive(active);
}
