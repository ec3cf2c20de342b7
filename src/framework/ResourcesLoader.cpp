/*
 * Turns a path and name into a store key, runs one routine per request until the store answers,
 * and hands the loaded asset to the request's callback. LoadRscAsync raises the requested count
 * and LoadSequence the finished one, so the gap between the two is what is still loading or has
 * failed.
 */
#include "framework/ResourcesLoader.h"

#include <optional>

#include "engine/assets/AssetStore.h"
#include "framework/MnDebug.h"

void ResourcesLoader::Kel_OnAwake() {
    DontDestroyOnLoad();
    resourcesTotalCount = 0;
    resourcesCreateFinishedCount = 0;
}

std::string ResourcesLoader::GetRscKey(const std::string& rscPath, const std::string& rscName) {
    return rscPath + "/" + rscName;
}

std::shared_ptr<AssetOperation> ResourcesLoader::LoadRscAsync(
    const std::string& rscPath, const std::string& rscName,
    std::function<void(AssetOperation&)> fnCompleted, std::any customData) {
    if (rscName.empty()) {
        MnDebug::LogError("[LoadRscAsync] Error!! RscName is Empty.");
        return nullptr;
    }
    // Counted before the routine starts, so even a very early answer can't push the finished count
    // past the requested one.
    ++resourcesTotalCount;
    auto operation = std::make_shared<AssetOperation>();
    operation->rscPath = rscPath;
    operation->rscName = rscName;
    operation->fnCompleted = std::move(fnCompleted);
    operation->customData = std::move(customData);
    StartRoutine(LoadSequence(operation).Named("LoadRscAsync"));
    return operation;
}

engine::Routine ResourcesLoader::LoadSequence(std::shared_ptr<AssetOperation> operation) {
    const std::string key = GetRscKey(operation->rscPath, operation->rscName);
    // Shared with the store's callback: the answer may come after this routine has ended
    // (its host destroyed), and must then land somewhere harmless.
    auto answer = std::make_shared<std::optional<engine::AssetResult>>();
    engine::AssetStore::Instance().Load(
        key, [answer](const engine::AssetResult& result) { *answer = result; });
    while (!answer->has_value()) co_await engine::NextFrame{};

    const engine::AssetResult& result = **answer;
    AssetData data = AssetData::FromResult(result);
    if (!result.ok || data.IsEmpty()) {
        MnDebug::LogError("[LoadRscAsync] Error!! RscKey is Null. rscKey : " + key);
        co_return;
    }
    // The count and the asset are both set before the callback, so a callback that tests isDone()
    // or reads assetData already sees this load included.
    ++resourcesCreateFinishedCount;
    operation->assetData = std::make_shared<AssetData>(std::move(data));
    if (operation->fnCompleted) operation->fnCompleted(*operation);
}
