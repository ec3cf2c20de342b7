#pragma once
// The game's pools by name. Objects used in numbers (bullets, balls, coins, effects) are
// copied in advance at the intro and only handed out and taken back during play.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/MnDebug.h"
#include "framework/MnIPools.h"
#include "framework/MnSingleton.h"
#include "framework/ObjectPoolDataManager.h"

class ObjectPoolManager : public MnSingleton<ObjectPoolManager> {
public:
    std::map<std::string, std::shared_ptr<ObjectPoolDataManager>> objectPoolsDictionary;
    // Called whenever a pool becomes ready, by every pool from the one that set it on: it is
    // never cleared, and a later completion replaces it.
    std::function<void()> OnCompleted;

    void Kel_OnAwake() override;

    // Creates the pool `resourceName` with resourcesSize copies of the template
    // resourcesPath/resourceName, loaded in the background. The pool counts resourcesSize + 1
    // units on the loader and is registered when all copies are made.
    void CreatePrefabsLoadAsync(const std::string& resourcesPath, const std::string& resourceName,
                                int resourcesSize);
    void CreatePrefabsLoadAsync(const std::string& resourcesPath, const std::string& resourceName,
                                int resourcesSize, std::function<void()> onCompleted);

    // An object of the named pool, switched on, as T (the pooled component class). Null with
    // a diagnostic for a name without a pool, and for an object that is not a T (it goes
    // back to its pool).
    template <class T>
    T* Pop(const std::string& resourceName) {
        ObjectPoolDataManager* pool = Find(resourceName, "Pop");
        if (!pool) return nullptr;
        MnIPools* pools = pool->Pop();
        if (!pools) return nullptr;
        T* typed = dynamic_cast<T*>(pools);
        if (!typed) {
            MnDebug::LogError(
                "[ObjectPoolManager] The pooled object has another type. resourcesName : " +
                resourceName);
            pool->Push(pools);
        }
        return typed;
    }
    // Gives an object back to the named pool (pooled objects usually call their own Push()).
    void Push(const std::string& resourcesName, MnIPools* pools);
    // The pool's free objects (top of the stack last); empty for a name without a pool.
    const std::vector<MnIPools*>& GetDeactiveObject(const std::string& resourcesName);
    // Takes every handed-out object of the pool back.
    void PoolReset(const std::string& resourcesName);
    // A pool of that name exists.
    bool CanPoolLoad(const std::string& resourcesName) const;
    // Destroys the pool's folder with every copy under it (at the end of the frame) and
    // forgets the pool.
    void PoolDestroy(const std::string& resourcesName);
    // Forgets every pool; their objects stay in the scene.
    void Reset();

    // Registers a pool that has been filled; a name already registered keeps its first pool
    // and the newcomer's folder and copies are destroyed.
    void OnReadyToUseResources(const std::string& resourcesName,
                               const std::shared_ptr<ObjectPoolDataManager>& pool);

private:
    // The named pool; null with a diagnostic naming the operation when there is none.
    ObjectPoolDataManager* Find(const std::string& resourcesName, const char* operation) const;
};
