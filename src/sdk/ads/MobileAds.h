#pragma once
// The ad network stand-in's entry point, one per app: a local network that serves banners,
// interstitials and rewarded videos of its own (AdsSettings decides fill and timing; offline
// runs never fill). Every answer arrives on the main thread in a later frame, never inside the
// call that asked. Ad unit and app ids are taken as they are: the local network knows them all.
//
// Full-screen ads cover the game with the stand-in's own screen (FullScreenAdScreen.h); with
// SetiOSAppPauseOnBackground(true) the app is paused (Engine::SetApplicationPaused) while one
// is up, as a phone's app is under the vendor's ad, and resumed right after the close report.
#include <functional>
#include <memory>
#include <string>

#include "sdk/ads/AdTypes.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/InterstitialAd.h"
#include "sdk/ads/RewardBasedVideoAd.h"

namespace sdk::ads {

class AdsCore;

class MobileAds {
public:
    // Needs a running engine, whose clock delivers the answers.
    explicit MobileAds(AdsSettings settings = AdsSettings::FromEnvironment());
    ~MobileAds();
    MobileAds(const MobileAds&) = delete;
    MobileAds& operator=(const MobileAds&) = delete;

    // `done` runs in a later frame. Loads work before it too.
    void Initialize(const std::string& appId, std::function<void()> done = {});
    bool IsInitialized() const;
    const std::string& AppId() const;

    void SetiOSAppPauseOnBackground(bool pause);
    bool PausesAppWhileFullScreen() const;
    void SetApplicationMuted(bool muted);
    bool ApplicationMuted() const;
    // The volume of the ads' own sound, 0 to 1 (clamped).
    void SetApplicationVolume(float volume);
    float ApplicationVolume() const;

    std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position);
    std::unique_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId);
    // The one rewarded-video object; it lives as long as this.
    RewardBasedVideoAd& RewardBasedVideo();

    // Changes take effect from the next answer on (tests turn fill on and off).
    AdsSettings& Settings();
    // Every load asked so far, and the last one's ad unit and request.
    int RequestCount() const;
    const std::string& LastAdUnitId() const;
    const AdRequest& LastRequest() const;

private:
    std::shared_ptr<AdsCore> m_core;
    std::unique_ptr<RewardBasedVideoAd> m_rewarded;
};

}  // namespace sdk::ads
