#pragma once
// One asset request of the resource loader: what was asked, what came back, who to tell, and
// whatever the requester attached to it.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "framework/AssetData.h"

namespace engine {
class GameObject;
}

class AssetOperation {
public:
    std::string rscPath;
    std::string rscName;
    // Absent until the asset has loaded.
    std::shared_ptr<AssetData> assetData;
    // Called once, on the main thread, when the asset has loaded; never when it is not found.
    std::function<void(AssetOperation&)> fnCompleted;
    std::any customData;

    // A new active copy of the loaded template at the scene's root, placed as the template
    // says; null when nothing has loaded or the asset is not an object template.
    engine::GameObject* Create() const;
    // The same, placed at (x, y, 0) with that rotation in degrees.
    engine::GameObject* Create(engine::Vector2 position, float rotation) const;
};
