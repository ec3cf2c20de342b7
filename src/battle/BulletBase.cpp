#include "battle/BulletBase.h"

#include <string>

#include "battle/BattleScreenScale.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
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
