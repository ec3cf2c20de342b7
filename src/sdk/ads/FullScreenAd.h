#pragma once
// The part the interstitial and the rewarded video share: one ad loaded at a time, then shown
// on the stand-in's full-screen ad screen, with the app paused meanwhile when the SDK was asked
// to. Internal to the stand-in.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "sdk/ads/AdTypes.h"
#include "sdk/ads/AdsCore.h"
#include "sdk/ads/FullScreenAdScreen.h"

namespace sdk::ads {

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    struct Callbacks {
        std::function<void()> loaded;
        std::function<void(const AdError&)> failed;
        std::function<void()> opened;  // the screen is up
        std::function<void()> playedOut;
        std::function<void()> closed;
    };

    FullScreenAd(std::shared_ptr<AdsCore> core, std::string kind, Callbacks callbacks);
    // Takes a screen still up off at once; its close is not reported.
    ~FullScreenAd();

    // A load while one is under way is ignored (that one answers); a load over a loaded ad
    // replaces it.
    void Load(const std::string& adUnitId, const AdRequest& request);
    bool IsLoaded() const { return m_loaded; }
    // Nothing without a loaded ad, or while another full-screen ad is up; else the loaded ad
    // is used up and its screen opens in a later frame.
    bool Show(FullScreenAdScreen::Options options);
    bool IsShowing() const { return m_showing; }
    FullScreenAdScreen* Screen() const { return m_screen.Get(); }
    const std::string& AdUnitId() const { return m_adUnitId; }

private:
    void Open(FullScreenAdScreen::Options options);
    void OnScreenClosed();

    std::shared_ptr<AdsCore> m_core;
    std::string m_kind;
    Callbacks m_callbacks;
    std::string m_adUnitId;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_showing = false;
    bool m_pausedApp = false;
    int m_generation = 0;
    std::uint64_t m_showRequest = 0;  // the network's number of the show under way
    engine::Ref<FullScreenAdScreen> m_screen;
};

}  // namespace sdk::ads
