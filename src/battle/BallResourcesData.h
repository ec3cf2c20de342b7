#pragma once
// The ball body and face images of the background in play, small to biggest, loaded from
// "Textures" by the names of the background's row. A ball of index n takes entry n - 1.
//
// A switch asks for the four body images, then the four face images. The lists take the new
// images together once all have arrived, in request order whatever order the loads complete
// in; until then they keep the previous background's. An image whose name either list already
// holds is reused instead of loaded again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
struct Sprite;
}
class AssetOperation;

class BallResourcesData {
public:
    static constexpr int kSizes = 4;

    std::vector<std::shared_ptr<engine::Sprite>> frontList;
    std::vector<std::shared_ptr<engine::Sprite>> backLists;
    // Images of the current switch in hand so far.
    int loadCompletedCount = 0;
    // Runs once for every image of the current switch, as it comes in.
    std::function<void()> OnCompleted;

    // Starts a switch to these images: kSizes body images, then kSizes face images. A switch
    // asked while another is on its way replaces it; the older one's arrivals are dropped.
    void LoadSpritesAsync(std::vector<std::string> names, std::function<void()> onCompleted);

    // Entry i (0-based); null when it is not there.
    std::shared_ptr<engine::Sprite> GetFrontSprite(int i) const;
    std::shared_ptr<engine::Sprite> GetBackSprite(int i) const;

private:
    struct Load;
    void Arrive(const std::shared_ptr<Load>& load, std::size_t slot,
                std::shared_ptr<engine::Sprite> sprite);
    std::shared_ptr<engine::Sprite> Held(const std::string& name) const;

    std::shared_ptr<Load> _current;
    // Expires with this object, so a late arrival after it is gone does nothing.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};
