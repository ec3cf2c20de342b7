/*
 * Requests two images at once and ties them together with a shared Load record that counts
 * arrivals and owns the completion. Both callbacks carry their own record and _current names the
 * newest, so an older load can still finish without touching the published images. Until a new
 * image arrives, the previous one stays in use.
 */
#include "battle/BulletResourcesData.h"

#include <string>
#include <utility>

#include "data/TableManager.h"
#include "engine/assets/Sprite.h"
#include "framework/AssetOperation.h"
#include "framework/MnDebug.h"
#include "framework/ResourcesLoader.h"

namespace {

constexpr const char* kImageFolder = "Textures";
constexpr int kImagesPerLoad = 2;

}  // namespace

struct BulletResourcesData::Load {
    int arrived = 0;
    std::function<void()> completed;
};

void BulletResourcesData::LoadBulletResourcesAsync(int index, std::function<void()> completed) {
    // This public copy only mirrors the newest request; the completion that actually runs is the
    // one moved into the Load record.
    OnCompleted = completed;
    cannonIndex = index;
    loadBulletCount = 0;
    const TblCharacter* row = TableManager::GetTblCharacter(index);
    if (!row) {
        MnDebug::LogError("[BulletResourcesData] Can't find a character. characterIndex : " +
                          std::to_string(index));
        return;
    }
    auto load = std::make_shared<Load>();
    load->completed = std::move(completed);
    // Set before the requests go out, so an image that arrives immediately is already recognised
    // as belonging to the newest load.
    _current = load;
    std::weak_ptr<int> alive = _alive;
    ResourcesLoader* loader = ResourcesLoader::Instance();
    for (const bool isBand : {false, true}) {
        loader->LoadRscAsync(kImageFolder, isBand ? row->bandImage : row->bulletImage,
                             [this, alive, load, isBand](AssetOperation& operation) {
                                 if (alive.lock()) OnArrived(load, isBand, operation);
                             });
    }
}

void BulletResourcesData::OnArrived(const std::shared_ptr<Load>& load, bool isBand,
                                    AssetOperation& operation) {
    // Counts an arrival even when it brought no asset data, so a missing image does not hold back
    // the completion.
    ++load->arrived;
    if (load == _current) {
        loadBulletCount = load->arrived;
        std::shared_ptr<engine::Sprite> image = engine::Sprite::WholeTexture(
            operation.assetData ? operation.assetData->GetAsset<engine::Texture>() : nullptr,
            operation.rscName);
        (isBand ? bandImage : bulletImage) = std::move(image);
    }
    if (load->arrived != kImagesPerLoad) return;
    if (auto completed = std::exchange(load->completed, nullptr)) completed();
}
