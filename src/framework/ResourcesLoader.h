#pragma once
// Loads every asset of the game by path and name from the engine's asset store, and counts
// the units requested and finished; the intro's loading bar and its test that everything has
// loaded are made of these two counters.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "framework/AssetOperation.h"
#include "framework/MnSingleton.h"

class ResourcesLoader : public MnSingleton<ResourcesLoader> {
public:
    // Units requested and finished for the whole run; nothing resets them. Pools add their
    // copies to both (ObjectPoolDataManager), so one unit is not always one asset.
    int resourcesTotalCount = 0;
    int resourcesCreateFinishedCount = 0;

    void Kel_OnAwake() override;

    // Starts loading rscPath/rscName and returns the request at once; fnCompleted is called
    // during a later frame with the loaded asset. An empty name is refused (null, nothing
    // counted). An asset the store cannot find is reported, never completed and never counted
    // as finished, so whoever waits for the counters to meet waits for ever.
    std::shared_ptr<AssetOperation> LoadRscAsync(
        const std::string& rscPath, const std::string& rscName,
        std::function<void(AssetOperation&)> fnCompleted = {}, std::any customData = {});

    // Every requested unit has finished.
    bool isDone() const { return resourcesTotalCount == resourcesCreateFinishedCount; }

    // "path/name".
    static std::string GetRscKey(const std::string& rscPath, const std::string& rscName);

private:
    engine::Routine LoadSequence(std::shared_ptr<AssetOperation> operation);
};
