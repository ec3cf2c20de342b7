/*
 * Moves one pool's copies between a stack of free objects and a list of those handed out, and
 * fills the stack from a loaded template. The load carries its record to the completion, which
 * makes copies through the same routine that growth uses later. Both lists hold plain pointers,
 * while each copy holds a shared reference to the pool, so the pool must itself be owned by a
 * shared_ptr.
 */
#include "framework/ObjectPoolDataManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/assets/ObjectTemplate.h"
#include "framework/AssetOperation.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/MnIPools.h"
#include "framework/ResourcesLoader.h"

MnIPools* ObjectPoolDataManager::Pop() {
    if (deactiveStack.empty()) {
        MnDebug::LogError("[ObjectPoolDataManager] No free object to pop. resourcesName : " +
                          _resourcesName);
        return nullptr;
    }
    MnIPools* taken = deactiveStack.back();
    deactiveStack.pop_back();
    // The object just taken supplies the template and folder for growth, so this works with the
    // stack already empty: with 1 free, the caller gets that one and 5 new ones remain.
    if (deactiveStack.empty()) CreatePrefabs(taken, kGrowth);
    // Listed before it is switched on, so a SetActive override that gives the object straight back
    // finds it in activeList.
    activeList.push_back(taken);
    taken->SetActive(true);
    return taken;
}

void ObjectPoolDataManager::Push(MnIPools* pools) {
    auto it = std::find(activeList.begin(), activeList.end(), pools);
    // An object that is already free, or that belongs to another pool, stops here; a repeated Push
    // therefore cannot stack it twice.
    if (it == activeList.end()) return;
    activeList.erase(it);
    deactiveStack.push_back(pools);
    pools->SetActive(false);
}

void ObjectPoolDataManager::activeObjectsReset() {
    // Push edits activeList, and an object's SetActive may push or pop others: walk a copy.
    const std::vector<MnIPools*> handedOut = activeList;
    for (MnIPools* pools : handedOut) Push(pools);
}

void ObjectPoolDataManager::CreatePrefabs(MnIPools* pools, int resourcesSize) {
    if (!pools) return;
    const auto resourcesAsset = pools->GetResourcesAsset();
    engine::GameObject* folder = pools->GetParent();
    for (int i = 0; i < resourcesSize; ++i)
        if (!MakeCopy(resourcesAsset, folder)) return;
}

MnIPools* ObjectPoolDataManager::MakeCopy(
    const std::shared_ptr<const engine::ObjectTemplate>& resourcesAsset,
    engine::GameObject* folder) {
    if (!resourcesAsset || !folder) {
        MnDebug::LogError("[ObjectPoolDataManager] Can't create a copy. resourcesName : " +
                          _resourcesName);
        return nullptr;
    }
    engine::GameObject* copy = resourcesAsset->Instantiate(engine::Engine::Current().GetScene());
    copy->SetActive(false);
    Kel_Utils::AttachTo(folder, copy);
    auto* pools = copy->GetComponent<MnIPools>();
    if (!pools) {
        MnDebug::LogError(
            "[ObjectPoolDataManager] Can't find a Component. [MnIPoos]. resourcesName : " +
            _resourcesName);
        return nullptr;
    }
    pools->SetParent(folder);
    // Must come before the copy is stacked: a later growth reads the template back from whichever
    // object was popped last.
    pools->SetData(resourcesAsset, shared_from_this());
    deactiveStack.push_back(pools);
    return pools;
}

void ObjectPoolDataManager::PrefabLoadAsync(const std::string& resourcesPath,
                                            const std::string& resourcesName, CustomClass record) {
    _resourcesName = resourcesName;
    _folder = record.parent;
    ResourcesLoader* loader = ResourcesLoader::Instance();
    loader->resourcesTotalCount += record.resourcesSize;
    // The pool stays alive through the load by the completion's hold on it.
    loader->LoadRscAsync(
        resourcesPath, resourcesName,
        [self = shared_from_this()](AssetOperation& operation) {
            self->OnResourcesLoadFinished(operation);
        },
        std::move(record));
}

void ObjectPoolDataManager::OnResourcesLoadFinished(AssetOperation& operation) {
    const auto* record = std::any_cast<CustomClass>(&operation.customData);
    if (!record) {
        MnDebug::LogError(
            "[ObjectPoolDataManager] The request has no pool record. resourcesName : " +
            operation.rscName);
        return;
    }
    _resourcesName = operation.rscName;
    _folder = record->parent;
    const auto resourcesAsset =
        operation.assetData ? operation.assetData->GetAsset<engine::ObjectTemplate>() : nullptr;
    engine::GameObject* folder = record->parent.Get();
    for (int i = 0; i < record->resourcesSize; ++i)
        if (!MakeCopy(resourcesAsset, folder)) return;

    // Counted before the completion runs, so a callback that reads the counters sees these copies
    // as finished. A size of 0 skips the loop, adds nothing and still completes.
    ResourcesLoader::Instance()->resourcesCreateFinishedCount += record->resourcesSize;
    if (record->fnCompleted) record->fnCompleted(_resourcesName, shared_from_this());
}

// Runs from the destructor of a pooled object, when its derived part is already gone, so the
// pointer is only compared and not used.
void ObjectPoolDataManager::Forget(const MnIPools* pools) {
    std::erase(activeList, pools);
    std::erase(deactiveStack, pools);
}
