#pragma once
// What every pooled object offers its pool.
#include <memory>

namespace engine {
struct ObjectTemplate;
}
class MnIPools;
class ObjectPoolDataManager;

class IPools {
public:
    virtual ~IPools() = default;

    // Remembers the template the object was copied from and the pool it belongs to.
    virtual void SetData(std::shared_ptr<const engine::ObjectTemplate> resourcesAsset,
                         std::shared_ptr<ObjectPoolDataManager> objectPoolDataManager) = 0;
    // Switches the object on or off; some objects also start their effect when switched on.
    // Called by the pool when it hands the object out and takes it back.
    virtual void SetActive(bool active) = 0;
    // Gives the object back to its pool.
    virtual void Push() = 0;
    // Takes another object from the same pool, switched on.
    virtual MnIPools* Pop() = 0;
    // The template remembered by SetData.
    virtual std::shared_ptr<const engine::ObjectTemplate> GetResourcesAsset() const = 0;
};
