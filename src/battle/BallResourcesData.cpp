/*
 * Gathers one background's ball images and puts them into the front and back lists in a single
 * step. LoadSpritesAsync gives each name a slot, and both reused and freshly loaded images end in
 * Arrive, which fills the slot and counts down. Arrive accepts only the Load that _current points
 * to, so the lists stay untouched until its last slot is reported.
 */
#include "battle/BallResourcesData.h"

#include <algorithm>
#include <utility>

#include "engine/assets/Sprite.h"
#include "framework/AssetOperation.h"
#include "framework/ResourcesLoader.h"

namespace {

constexpr const char* kImageFolder = "Textures";

}  // namespace

struct BallResourcesData::Load {
    std::vector<std::shared_ptr<engine::Sprite>> slots;
    std::size_t missing = 0;
};

void BallResourcesData::LoadSpritesAsync(std::vector<std::string> names,
                                         std::function<void()> onCompleted) {
    OnCompleted = std::move(onCompleted);
    loadCompletedCount = 0;
    auto load = std::make_shared<Load>();
    load->slots.resize(names.size());
    load->missing = names.size();
    _current = load;
    std::weak_ptr<int> alive = _alive;
    ResourcesLoader* loader = ResourcesLoader::Instance();
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
        // A held image arrives at once, so onCompleted can run before LoadSpritesAsync returns.
        if (std::shared_ptr<engine::Sprite> held = Held(names[slot])) {
            Arrive(load, slot, std::move(held));
            continue;
        }
        loader->LoadRscAsync(
            kImageFolder, names[slot], [this, alive, load, slot](AssetOperation& operation) {
                if (!alive.lock()) return;
                // A load that brings no asset still arrives, so it counts like the others and does
                // not hold up the switch.
                Arrive(load, slot,
                       engine::Sprite::WholeTexture(
                           operation.assetData ? operation.assetData->GetAsset<engine::Texture>()
                                               : nullptr,
                           operation.rscName));
            });
    }
}

void BallResourcesData::Arrive(const std::shared_ptr<Load>& load, std::size_t slot,
                               std::shared_ptr<engine::Sprite> sprite) {
    if (load != _current) return;
    load->slots[slot] = std::move(sprite);
    --load->missing;
    ++loadCompletedCount;
    if (load->missing == 0) {
        // With eight names, slots 0 to 3 go to frontList and 4 to 7 to backLists; the min keeps
        // the split inside the vector when fewer than four names were given.
        const auto middle = load->slots.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                      kSizes, load->slots.size()));
        frontList.assign(load->slots.begin(), middle);
        backLists.assign(middle, load->slots.end());
        _current.reset();
    }
    // The caller may start another switch from here.
    if (OnCompleted) {
        // The call goes through a copy, because a switch started inside it assigns OnCompleted and
        // would otherwise replace the function while it runs.
        const std::function<void()> completed = OnCompleted;
        completed();
    }
}

std::shared_ptr<engine::Sprite> BallResourcesData::Held(const std::string& name) const {
    for (const auto* list : {&frontList, &backLists})
        for (const auto& sprite : *list)
            if (sprite && sprite->name == name) return sprite;
    return nullptr;
}

std::shared_ptr<engine::Sprite> BallResourcesData::GetFrontSprite(int i) const {
    return i >= 0 && i < static_cast<int>(frontList.size()) ? frontList[i] : nullptr;
}

std::shared_ptr<engine::Sprite> BallResourcesData::GetBackSprite(int i) const {
    return i >= 0 && i < static_cast<int>(backLists.size()) ? backLists[i] : nullptr;
}
