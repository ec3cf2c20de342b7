#pragma once
// The network's one shared rewarded-video object (MobileAds::RewardBasedVideo). A load answers
// loaded or failed to load in a later frame; a loaded video, once shown, opens the full-screen
// ad screen (opening, then started), plays for AdsSettings::videoSeconds, and when watched to
// the end reports completed and rewarded; closing it, early or not, reports closed. A shown
// video is used up: the next one must be loaded.
#include <memory>
#include <string>

#include "sdk/ads/AdTypes.h"
#include "sdk/ads/Signal.h"

namespace sdk::ads {

class AdsCore;
class FullScreenAd;
class FullScreenAdScreen;

class RewardBasedVideoAd {
public:
    explicit RewardBasedVideoAd(std::shared_ptr<AdsCore> core);
    ~RewardBasedVideoAd();
    RewardBasedVideoAd(const RewardBasedVideoAd&) = delete;
    RewardBasedVideoAd& operator=(const RewardBasedVideoAd&) = delete;

    Signal<> OnAdLoaded;
    Signal<const AdError&> OnAdFailedToLoad;
    Signal<> OnAdOpening;
    Signal<> OnAdStarted;
    Signal<> OnAdClosed;
    Signal<const Reward&> OnAdRewarded;
    Signal<> OnAdLeavingApplication;
    Signal<> OnAdCompleted;

    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    bool IsLoaded() const;
    // Without a loaded video nothing shows and nothing is reported.
    void Show();
    bool IsShowing() const;
    // The screen while it is up (tests and tools tap its close button).
    FullScreenAdScreen* Screen() const;

private:
    std::shared_ptr<AdsCore> m_core;
    std::shared_ptr<FullScreenAd> m_ad;
};

}  // namespace sdk::ads
