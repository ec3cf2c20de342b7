#pragma once
// The thin wrapper around the ad network's SDK: it owns the banner views, the one
// interstitial and the shared rewarded-video object, builds the ad requests and turns the
// SDK's callbacks into its own events. It takes no decisions; the ad units do.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sdk/ads/MobileAds.h"
#include "sdk/ads/Signal.h"

namespace Platform {

struct AdMobArgs {
    std::string AdUnitId;
    std::string Message;  // the SDK's error text; failures only
};

class AdMob {
public:
    using Event = sdk::ads::Signal<const AdMobArgs&>;

    // The SDK settings of wrappers made from now on (tests, tools); none: the defaults with
    // the environment's ADS_FILL.
    static void SetSdkSettings(std::optional<sdk::ads::AdsSettings> settings);

    AdMob();
    ~AdMob();
    AdMob(const AdMob&) = delete;
    AdMob& operator=(const AdMob&) = delete;

    Event OnBannerLoaded, OnBannerFailedToLoad, OnBannerOpened, OnBannerClosed,
        OnBannerLeftApplication;
    Event OnInterstitialLoaded, OnInterstitialFailedToLoad, OnInterstitialOpened,
        OnInterstitialClosed, OnInterstitialLeftApplication;
    Event OnRewardVideoLoaded, OnRewardVideoFailedToLoad, OnRewardVideoOpened, OnRewardVideoStarted,
        OnRewardVideoClosed, OnRewardVideoRewarded, OnRewardVideoLeftApplication,
        OnRewardVideoCompleted;

    // Pauses the app under full-screen ads, starts the SDK, gives it the mute flag and the
    // stored volume, and listens to the shared rewarded video.
    void Initialize(const std::string& appId);
    // Kept, and given to the SDK once initialised.
    void SetAppVolume(float volume);

    // A new hidden, loading banner view (an older one for the same ad unit is destroyed);
    // the key it is kept under.
    std::string LoadBannerAd(const std::string& adUnitId, sdk::ads::AdSize size,
                             sdk::ads::AdPosition position);
    void ShowBannerAd(const std::string& id);
    void HideBannerAd(const std::string& id);
    // −1 before Initialize, 0 for a key it does not know.
    float GetBannerAdHeightInPixels(const std::string& id) const;

    void LoadInterstitial(const std::string& adUnitId);
    void ShowInterstitial();
    bool IsLoadedInterstitial() const;

    void LoadRewardedVideo(const std::string& adUnitId);
    void ShowRewardedVideo();
    bool IsLoadedRewardedVideo() const;

    // A plain request: no consent, country, personalisation or test flag, whatever the
    // player chose in the consent popup.
    sdk::ads::AdRequest createAdRequest() const;

    sdk::ads::MobileAds& Sdk() { return *mSdk; }

    std::map<std::string, std::unique_ptr<sdk::ads::BannerView>> mBannerViews;
    std::unique_ptr<sdk::ads::InterstitialAd> mInterstitial;
    sdk::ads::RewardBasedVideoAd* mRewardBasedVideo = nullptr;
    int mCount = 0;
    float mAppVolume = 1.0f;
    bool bmISAppMuted = false;
    bool bmIsInitialized = false;

private:
    std::unique_ptr<sdk::ads::MobileAds> mSdk;
    // The ad unit the shared rewarded video last loaded for (its events carry it).
    std::string mRewardedAdUnitId;
    std::unique_ptr<sdk::ads::InterstitialAd> mRetiredInterstitial;
};

}  // namespace Platform
