#include "battle/BallShadow.h"

#include "battle/Ball.h"
#include "engine/GameObject.h"
#include "engine/render/SpriteRenderer.h"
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
    ball = followed;
    if (!followed) return;
    const int index = followed->GetBallData().ballIndex;
    if (index < 1 || index > 4) return;
    scale = kShadowSizes[index - 1].scale;
    conditionPosY = kShadowSizes[index - 1].conditionPosY;
}
