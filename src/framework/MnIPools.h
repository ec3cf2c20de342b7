#pragma once
// The pooled-object side of ObjectPoolDataManager. A pooled class is a component that also
// derives from MnIPools:
//
//     class CoinText : public MnExtention, public MnIPools { ... };
//
// The pool finds this part with GetComponent<MnIPools>() on the root of each copy. Every
// operation has the usual behaviour here, so a class overrides only what it does differently
// (typically SetActive, to start an effect when switched on); an override of SetActive must
// still switch the object (call MnIPools::SetActive).
#include <memory>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "framework/IPools.h"
#include "framework/ObjectPoolDataManager.h"

class MnIPools : public IPools {
public:
    // The pool forgets an object that is destroyed, so its lists never hold a freed one.
    ~MnIPools() override {
        if (_objectPoolDataManager) _objectPoolDataManager->Forget(this);
    }

    void SetData(std::shared_ptr<const engine::ObjectTemplate> resourcesAsset,
                 std::shared_ptr<ObjectPoolDataManager> objectPoolDataManager) override {
        _resourcesAsset = std::move(resourcesAsset);
        _objectPoolDataManager = std::move(objectPoolDataManager);
    }
    void SetActive(bool active) override {
        if (engine::GameObject* object = PoolObject()) object->SetActive(active);
    }
    // Nothing happens for an object that belongs to no pool.
    void Push() override {
        if (_objectPoolDataManager) _objectPoolDataManager->Push(this);
    }
    MnIPools* Pop() override {
        return _objectPoolDataManager ? _objectPoolDataManager->Pop() : nullptr;
    }
    std::shared_ptr<const engine::ObjectTemplate> GetResourcesAsset() const override {
        return _resourcesAsset;
    }

    // The pool's folder object, under which the copies live.
    virtual void SetParent(engine::GameObject* parent) { _parent = parent; }
    virtual engine::GameObject* GetParent() const { return _parent.Get(); }

    // The scene object of the component that implements this interface.
    engine::GameObject* PoolObject() const {
        auto* component = dynamic_cast<const engine::Component*>(this);
        return component ? component->gameObject() : nullptr;
    }
    // The pool this object belongs to (kept alive by its objects after the manager forgets it).
    const std::shared_ptr<ObjectPoolDataManager>& GetObjectPoolDataManager() const {
        return _objectPoolDataManager;
    }

private:
    std::shared_ptr<const engine::ObjectTemplate> _resourcesAsset;
    std::shared_ptr<ObjectPoolDataManager> _objectPoolDataManager;
    engine::Ref<engine::GameObject> _parent;
};
