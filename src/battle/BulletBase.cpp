/*
 * Finds a shot's parts once at creation and offers the steps that flights share: placing at rest,
 * testing the field, changing layers and finding child renderers. A missing part is logged and
 * left null, so creation goes on and later code has to test the pointer. IsOutOfField() only
 * answers; returning the shot to its pool is left to the caller.
 */
#include "battle/BulletBase.h"

#include <string>

#include "battle/BattleScreenScale.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"

void BulletBase::Kel_OnAwake() {
    boxCollider = gameObject()->GetComponent<engine::BoxCollider2D>();
    if (boxCollider) {
        boxCollider->SetIsTrigger(true);
    } else {
        MnDebug::LogError("[BulletBase] Can't find a BoxCollider2D. name : " +
                          gameObject()->name());
    }
    _rigidbody2D = gameObject()->GetComponent<engine::Rigidbody2D>();
    if (!_rigidbody2D)
        MnDebug::LogError("[BulletBase] Can't find a Rigidbody2D. name : " + gameObject()->name());
    // Read once per object: a shot made before the main camera exists gets a scale of 1, and a
    // later change of view does not alter the stored value.
    const float k = BattleScreenScale();
    localScale = engine::Vector3(k, k, 1.0f);
}

engine::SpriteRenderer* BulletBase::ChildRenderer(std::size_t index) const {
    const auto& children = gameObject()->children();
    auto* renderer =
        index < children.size() ? children[index]->GetComponent<engine::SpriteRenderer>() : nullptr;
    if (!renderer)
        MnDebug::LogError("[BulletBase] Can't find a SpriteRenderer. child : " +
                          std::to_string(index) + ", name : " + gameObject()->name());
    return renderer;
}

bool BulletBase::IsOutOfField(bool isUIBullet, float uiBulletEndPos) const {
    // Without a camera (a template or a shot looked at alone) there is no field to leave.
    if (!engine::Camera::main()) return false;
    // The corner serves as half the view on each axis, with the world origin at the centre. For a
    // corner of (5, 9), a game shot is out beyond x = ±5.2 or y = ±9.3, and a preview shot is out
    // below a local height of -3.
    const engine::Vector3 corner = Kel_Utils::GetScreenSize();
    if (isUIBullet) {
        const float y = transform().localPosition().y;
        return y > uiBulletEndPos || y < corner.y - 12.0f;
    }
    const engine::Vector3 p = transform().position();
    return p.x < -0.2f - corner.x || p.x > corner.x + 0.2f || p.y > corner.y + 0.3f ||
           p.y < -(corner.y + 0.3f);
}

namespace {
void SetLayerRecursively(engine::GameObject& object, int layer) {
    object.SetLayer(layer);
    for (engine::GameObject* child : object.children()) SetLayerRecursively(*child, layer);
}
}  // namespace

void BulletBase::SetLayerAll(int layer) {
    SetLayerRecursively(*gameObject(), layer);
}

void BulletBase::PlaceAtRest(engine::Vector3 position) {
    transform().SetPosition(position);
    if (_rigidbody2D) _rigidbody2D->SetVelocity(engine::Vector2(0.0f, 0.0f));
}
