#pragma once
// One interstitial ad for one ad unit: loaded once, shown once on the full-screen ad screen
// (opening when it is up, closed when it goes), then spent; load a new object for the next.
#include <memory>
#include <string>

#include "sdk/ads/AdTypes.h"
#include "sdk/ads/Signal.h"

namespace sdk::ads {

class AdsCore;
class FullScreenAd;
class FullScreenAdScreen;

class InterstitialAd {
public:
    InterstitialAd(std::shared_ptr<AdsCore> core, std::string adUnitId);
    // Destroying it takes its screen down without a close report.
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    Signal<> OnAdLoaded;
    Signal<const AdError&> OnAdFailedToLoad;
    Signal<> OnAdOpening;
    Signal<> OnAdClosed;
    Signal<> OnAdLeavingApplication;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
    bool IsShowing() const;
    FullScreenAdScreen* Screen() const;
    const std::string& AdUnitId() const { return m_adUnitId; }

private:
    std::shared_ptr<AdsCore> m_core;
    std::string m_adUnitId;
    std::shared_ptr<FullScreenAd> m_ad;
};

}  // namespace sdk::ads
