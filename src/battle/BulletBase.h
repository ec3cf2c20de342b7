#pragma once
// Base of the pooled shots: bullets and guided missiles. A shot is a trigger box on a body
// without gravity; each physics step it moves itself (Move).
//
// The pool's bookkeeping (template, pool, folder) is kept by MnIPools.
#include <cstddef>

#include "engine/Math.h"
#include "framework/MnExtention.h"
#include "framework/MnIPools.h"

namespace engine {
class BoxCollider2D;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

class BulletBase : public MnExtention, public MnIPools {
public:
    // Found at creation.
    engine::BoxCollider2D* boxCollider = nullptr;
    engine::Rigidbody2D* _rigidbody2D = nullptr;
    // The screen scale (k, k, 1) at creation; a shot is given it each time it is fired.
    engine::Vector3 localScale{1.0f, 1.0f, 1.0f};

    // Takes the collider (made a trigger: shots push nothing) and the body, and the scale.
    void Kel_OnAwake() override;
    void Kel_OnFixedUpdate(float fixedDeltaTime) override { Move(fixedDeltaTime); }

    // One physics step of flight, including the test for leaving the field.
    virtual void Move(float deltaTime) = 0;

protected:
    // Outside the field: a game shot more than 0.2 units beyond either side or 0.3 units beyond
    // the top or the bottom of the screen; a preview shot when its local height is above
    // uiBulletEndPos or below the screen's top − 12.
    bool IsOutOfField(bool isUIBullet, float uiBulletEndPos) const;
    // The shot and every object under it on `layer`.
    void SetLayerAll(int layer);
    // Placed at `position`, standing still: a pooled shot keeps the velocity it had when it
    // was put back.
    void PlaceAtRest(engine::Vector3 position);
    // The image renderer of child `index` (0 the body, 1 the band); null, reported, if absent.
    engine::SpriteRenderer* ChildRenderer(std::size_t index) const;
};
