#pragma once
// The bullet and band images of the current cannon, loaded from "Textures" by the names in
// the cannon's row. Bullets take them when they are set, so bullets in flight keep theirs.
//
// Every load completes on its own two images: a load asked while another is still on its
// way runs its own completion once, and images of an older load that arrive late never
// replace those of the newest.
#include <functional>
#include <memory>

namespace engine {
struct Sprite;
}
class AssetOperation;

class BulletResourcesData {
public:
    std::shared_ptr<engine::Sprite> bulletImage;
    std::shared_ptr<engine::Sprite> bandImage;
    // The newest load's completion, cannon and arrivals so far.
    std::function<void()> OnCompleted;
    int cannonIndex = 0;
    int loadBulletCount = 0;

    // Loads both images of cannon `cannonIndex`; OnCompleted runs once both have arrived. A
    // cannon without a row loads nothing and never calls back.
    void LoadBulletResourcesAsync(int cannonIndex, std::function<void()> OnCompleted);
    const std::shared_ptr<engine::Sprite>& GetBulletImage() const { return bulletImage; }
    const std::shared_ptr<engine::Sprite>& GetBandImage() const { return bandImage; }

private:
    struct Load;
    void OnArrived(const std::shared_ptr<Load>& load, bool isBand, AssetOperation& operation);

    std::shared_ptr<Load> _current;
    // Expires with this object, so a late arrival after it is gone does nothing.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};
