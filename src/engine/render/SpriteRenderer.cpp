/*
 * Draws a sprite as one textured quad at its object's position, skipping it while the sprite or
 * its texture is missing.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/GameObject.h"
#include "engine/assets/Sprite.h"
#include "engine/render/RenderContext.h"

namespace engine {

Vector2 SpriteRenderer::WorldSize() const {
    if (!sprite) return {};
    const Vector2 units = sprite->SizeInUnits();
    const Vector3 scale = transform().lossyScale();
    // A flip negates the size: 2 units wide at scale 1.5 with flipX gives -3.
    return {units.x * scale.x * (flipX ? -1.0f : 1.0f), units.y * scale.y * (flipY ? -1.0f : 1.0f)};
}

void SpriteRenderer::Draw(RenderContext& context) {
    if (!sprite || !sprite->texture) return;
    const Transform& t = transform();
    context.DrawTexture(*sprite->texture, sprite->rect, t.position(), WorldSize(), sprite->pivot,
                        t.rotation(), color);
}

}  // namespace engine
