#pragma once
// One pool: inactive copies of one template, made in advance under the pool's folder object,
// handed out and taken back. Taking the last free copy makes 5 more at once, so a pool
// created with at least one copy never runs dry. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {
class GameObject;
struct ObjectTemplate;
}  // namespace engine
class AssetOperation;
class MnIPools;

class ObjectPoolDataManager : public std::enable_shared_from_this<ObjectPoolDataManager> {
public:
    // The request record carried through the load as the operation's customData.
    struct CustomClass {
        engine::Ref<engine::GameObject> parent;  // the pool's folder
        int resourcesSize = 0;                   // copies to make
        std::function<void(const std::string&, const std::shared_ptr<ObjectPoolDataManager>&)>
            fnCompleted;
    };

    // Copies made by one growth.
    static constexpr int kGrowth = 5;

    // Free objects; the top of the stack (the most recently returned) is back().
    std::vector<MnIPools*> deactiveStack;
    // Objects handed out, oldest first.
    std::vector<MnIPools*> activeList;

    // Takes the top free object, switched on; grows the pool when that was the last one.
    // Null (with a diagnostic) only when the pool has no free object at all, which happens to
    // a pool made with no copies.
    MnIPools* Pop();
    // Takes a handed-out object back, switched off; anything else is ignored.
    void Push(MnIPools* pools);
    const std::vector<MnIPools*>& GetDeactiveObject() const { return deactiveStack; }
    // Takes back every handed-out object, oldest first.
    void activeObjectsReset();
    // Makes resourcesSize more free copies of pools' template under its folder; stops at the
    // first copy that cannot be made. Not counted by the loader.
    void CreatePrefabs(MnIPools* pools, int resourcesSize);

    // Counts the copies as requested units and loads the template through the loader (one
    // unit more); OnResourcesLoadFinished fills the pool.
    void PrefabLoadAsync(const std::string& resourcesPath, const std::string& resourcesName,
                         CustomClass record);
    // Makes the copies; when every one was made, counts them as finished and hands the pool
    // to the record's completion. A copy that cannot be made, or that has no MnIPools on its
    // root, stops the filling: the pool is never completed and its copies never count.
    void OnResourcesLoadFinished(AssetOperation& operation);

    const std::string& resourcesName() const { return _resourcesName; }
    engine::GameObject* GetFolder() const { return _folder.Get(); }

    // Drops an object from both lists; pooled objects call it when they are destroyed.
    void Forget(const MnIPools* pools);

private:
    // One copy, switched off, under the folder, pushed on the free stack; null on failure.
    MnIPools* MakeCopy(const std::shared_ptr<const engine::ObjectTemplate>& resourcesAsset,
                       engine::GameObject* folder);

    std::string _resourcesName;
    engine::Ref<engine::GameObject> _folder;
};
