/*
 * Places a loaded object template in the current engine's scene; both overloads first rule out
 * data that has not arrived, then an asset of another kind, and differ only in whether the caller
 * chooses position and rotation.
 */
#include "framework/AssetOperation.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/assets/ObjectTemplate.h"

engine::GameObject* AssetOperation::Create() const {
    if (!assetData) return nullptr;
    auto tmpl = assetData->GetAsset<engine::ObjectTemplate>();
    if (!tmpl) return nullptr;
    return tmpl->Instantiate(engine::Engine::Current().GetScene());
}

engine::GameObject* AssetOperation::Create(engine::Vector2 position, float rotation) const {
    if (!assetData) return nullptr;
    auto tmpl = assetData->GetAsset<engine::ObjectTemplate>();
    if (!tmpl) return nullptr;
    return tmpl->Instantiate(engine::Engine::Current().GetScene(),
                             engine::Vector3(position.x, position.y, 0.0f), rotation);
}
