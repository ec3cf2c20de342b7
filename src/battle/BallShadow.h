#pragma once
// A ball's shadow on the floor: pooled ("Ball_Shadow"), an image on its root that follows a
// ball while the ball is in play. Its size and the height above which it hides depend on the
// ball's size. Each frame it lies on the floor under its ball, growing as the ball comes down,
// and hides while the ball is high.
#include "engine/Object.h"
#include "framework/MnExtention.h"
#include "framework/MnIPools.h"

namespace engine {
class SpriteRenderer;
}
class Ball;
class BackGround;

class BallShadow : public MnExtention, public MnIPools {
public:
    engine::Ref<Ball> ball;
    // The background in play, whose floor the shadow lies on.
    engine::Ref<BackGround> background;
    // Scale at height 0; the shadow grows as the ball comes down.
    float scale = 0.05f;
    // World height at or above which the shadow hides.
    float conditionPosY = 0.0f;
    engine::SpriteRenderer* _spriteRenderer = nullptr;

    void Kel_OnAwake() override;
    // Follows `ball`, sized for its ball index (1 to 4); another index keeps the previous size.
    void SetBall(Ball* ball);
    void Kel_OnUpdate(float deltaTime) override;
    // Taken back by the pool: it follows nothing until it is given a ball again.
    void SetActive(bool active) override;
};
