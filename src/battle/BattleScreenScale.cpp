#include "battle/BattleScreenScale.h"

#include "engine/Math.h"
#include "engine/render/Camera.h"

float BattleScreenScale() {
    // Before the scene's camera exists (pools made early, tests) the art's own size is used.
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return 1.0f;
    const float left = camera->ViewportToWorldPoint(engine::Vector3(0.0f, 0.0f, 0.0f)).x;
    const float right = camera->ViewportToWorldPoint(engine::Vector3(1.0f, 0.0f, 0.0f)).x;
    const float k = (right - left) / 10.0f;
    return k <= 1.0f ? 1.0f : k;
}
