/*
 * Maps names to pools and forwards each request to the pool it names. Creation makes a folder
 * object and an unregistered pool, then hands control to that pool's load; the pool calls back
 * once filled, and only then does its name enter the dictionary. Until that moment, lookups treat
 * the name as unknown.
 */
#include "framework/ObjectPoolManager.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "framework/ResourcesLoader.h"

void ObjectPoolManager::Kel_OnAwake() {
    DontDestroyOnLoad();
}

void ObjectPoolManager::CreatePrefabsLoadAsync(const std::string& resourcesPath,
                                               const std::string& resourceName, int resourcesSize,
                                               std::function<void()> onCompleted) {
    // Stored before the load starts, because the callback does not travel with the request:
    // OnReadyToUseResources reads this member when a pool completes.
    OnCompleted = std::move(onCompleted);
    CreatePrefabsLoadAsync(resourcesPath, resourceName, resourcesSize);
}

void ObjectPoolManager::CreatePrefabsLoadAsync(const std::string& resourcesPath,
                                               const std::string& resourceName, int resourcesSize) {
    // Refused before anything is counted: the copies of a load that is never made would keep
    // the counters apart for the rest of the run.
    if (resourceName.empty()) {
        MnDebug::LogError("[LoadRscAsync] Error!! RscName is Empty.");
        return;
    }
    auto pool = std::make_shared<ObjectPoolDataManager>();
    ObjectPoolDataManager::CustomClass record;
    record.parent = engine::Engine::Current().GetScene().CreateGameObject(resourceName);
    // A negative size would lower the loader's total, so -3 is taken as 0 and the pool is made
    // with no copies.
    record.resourcesSize = resourcesSize < 0 ? 0 : resourcesSize;
    // The load may outlast the manager, so the callback holds a Ref and does nothing once the
    // manager is destroyed.
    record.fnCompleted = [self = engine::Ref<ObjectPoolManager>(this)](
                             const std::string& name,
                             const std::shared_ptr<ObjectPoolDataManager>& ready) {
        if (ObjectPoolManager* manager = self.Get()) manager->OnReadyToUseResources(name, ready);
    };
    pool->PrefabLoadAsync(resourcesPath, resourceName, std::move(record));
}

void ObjectPoolManager::OnReadyToUseResources(const std::string& resourcesName,
                                              const std::shared_ptr<ObjectPoolDataManager>& pool) {
    // emplace leaves an existing entry alone. A name requested twice is loaded twice; the first
    // pool to finish stays, and the second returns below without calling OnCompleted. Registration
    // comes before that callback so it can already pop from the new pool.
    auto [it, added] = objectPoolsDictionary.emplace(resourcesName, pool);
    if (!added) {
        MnDebug::LogError("[ObjectPoolManager] A pool is already registered. resourcesName : " +
                          resourcesName);
        if (engine::GameObject* folder = pool->GetFolder())
            engine::Engine::Current().GetScene().Destroy(folder);
        return;
    }
    if (OnCompleted) OnCompleted();
}

ObjectPoolDataManager* ObjectPoolManager::Find(const std::string& resourcesName,
                                               const char* operation) const {
    auto it = objectPoolsDictionary.find(resourcesName);
    if (it == objectPoolsDictionary.end()) {
        MnDebug::LogError(std::string("[ObjectPoolManager] ") + operation +
                          ": Can't find a pool. resourcesName : " + resourcesName);
        return nullptr;
    }
    return it->second.get();
}

void ObjectPoolManager::Push(const std::string& resourcesName, MnIPools* pools) {
    if (ObjectPoolDataManager* pool = Find(resourcesName, "Push")) pool->Push(pools);
}

const std::vector<MnIPools*>& ObjectPoolManager::GetDeactiveObject(
    const std::string& resourcesName) {
    // Static because a reference is returned. For a real pool the result is its live stack, which
    // Pop and Push change, so don't iterate over it while calling them.
    static const std::vector<MnIPools*> kNone;
    ObjectPoolDataManager* pool = Find(resourcesName, "GetDeactiveObject");
    return pool ? pool->GetDeactiveObject() : kNone;
}

void ObjectPoolManager::PoolReset(const std::string& resourcesName) {
    if (ObjectPoolDataManager* pool = Find(resourcesName, "PoolReset")) pool->activeObjectsReset();
}

bool ObjectPoolManager::CanPoolLoad(const std::string& resourcesName) const {
    // Gives false without a diagnostic while the pool is still loading.
    return objectPoolsDictionary.count(resourcesName) != 0;
}

void ObjectPoolManager::PoolDestroy(const std::string& resourcesName) {
    auto it = objectPoolsDictionary.find(resourcesName);
    if (it == objectPoolsDictionary.end()) return;
    if (engine::GameObject* folder = it->second->GetFolder())
        engine::Engine::Current().GetScene().Destroy(folder);
    // Drops only the manager's hold. Copies awaiting destruction still hold the pool, so their
    // destructors can reach its lists.
    objectPoolsDictionary.erase(it);
}

void ObjectPoolManager::Reset() {
    // Surviving copies keep their pool alive and can still return to it through their own Push,
    // but calls by name no longer find it. The names become free for new pools.
    objectPoolsDictionary.clear();
}
