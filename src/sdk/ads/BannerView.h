#pragma once
// A banner for one ad unit at a fixed size and screen position. A new view is visible; a load
// answers loaded or failed to load in a later frame; a loaded, visible banner draws as a small
// panel on its own canvas (just under the full-screen ads). Hide and Show only switch it.
#include <memory>
#include <string>

#include "engine/Object.h"
#include "sdk/ads/AdTypes.h"
#include "sdk/ads/Signal.h"

namespace engine {
class GameObject;
}

namespace sdk::ads {

class AdsCore;

class BannerView {
public:
    BannerView(std::shared_ptr<AdsCore> core, std::string adUnitId, AdSize size,
               AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    Signal<> OnAdLoaded;
    Signal<const AdError&> OnAdFailedToLoad;
    Signal<> OnAdOpening;
    Signal<> OnAdClosed;
    Signal<> OnAdLeavingApplication;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    // Takes it off the screen for good; later calls do nothing.
    void Destroy();

    bool IsLoaded() const { return m_loaded; }
    bool IsVisible() const { return m_visible; }
    // Drawn on screen now: loaded, visible and not destroyed.
    bool IsOnScreen() const;
    // The size on this screen, in pixels: density-independent pixels of a 360 dp wide phone.
    float GetHeightInPixels() const;
    float GetWidthInPixels() const;
    const std::string& AdUnitId() const { return m_adUnitId; }
    AdSize Size() const { return m_size; }
    AdPosition Position() const { return m_position; }

private:
    void Refresh();

    std::shared_ptr<AdsCore> m_core;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::string m_adUnitId;
    AdSize m_size;
    AdPosition m_position;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_visible = true;
    bool m_destroyed = false;
    engine::Ref<engine::GameObject> m_view;
};

}  // namespace sdk::ads
