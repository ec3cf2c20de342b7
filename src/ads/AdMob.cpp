/*
 * Runs banners, interstitials and the rewarded video on one SDK instance. A banner or interstitial
 * load makes a new SDK object, connects its signals to lambdas that re-emit them as AdMobArgs,
 * then starts the request. The rewarded video is one SDK object whose signals are connected in
 * Initialize, so a rewarded load before that call reports nothing until they are connected.
 */
#include "ads/AdMob.h"

#include <utility>

#include "framework/MnDebug.h"

namespace Platform {

namespace {

// Shared by all wrappers but read only in the constructor, so a change leaves existing wrappers as
// they are.
std::optional<sdk::ads::AdsSettings>& SettingsOverride() {
    static std::optional<sdk::ads::AdsSettings> settings;
    return settings;
}

}  // namespace

void AdMob::SetSdkSettings(std::optional<sdk::ads::AdsSettings> settings) {
    SettingsOverride() = std::move(settings);
}

AdMob::AdMob()
    : mSdk(std::make_unique<sdk::ads::MobileAds>(
          SettingsOverride() ? *SettingsOverride() : sdk::ads::AdsSettings::FromEnvironment())) {
    mRewardBasedVideo = &mSdk->RewardBasedVideo();
}

// Members are destroyed in reverse order of declaration, and mSdk is declared after mBannerViews
// and mInterstitial. Without these explicit releases the SDK would go before them.
AdMob::~AdMob() {
    // Views before the SDK they belong to.
    mBannerViews.clear();
    mInterstitial.reset();
    mRetiredInterstitial.reset();
}

void AdMob::Initialize(const std::string& appId) {
    // A second pass would connect the rewarded handlers again and emit each of those events twice.
    if (bmIsInitialized) {
        MnDebug::LogWarning("[AdMob] Initialize called again; ignored.");
        return;
    }
    mSdk->SetiOSAppPauseOnBackground(true);
    mSdk->Initialize(appId);
    mSdk->SetApplicationMuted(bmISAppMuted);
    mSdk->SetApplicationVolume(mAppVolume);

    // The wrapper owns the SDK and with it the shared video, so these never outlive it.
    sdk::ads::RewardBasedVideoAd& video = *mRewardBasedVideo;
    // The ad unit id is read when the event fires, not when it is connected, so events name the
    // unit of the latest LoadRewardedVideo.
    auto plain = [this](Event& event) {
        return [this, &event] { event.Emit(AdMobArgs{mRewardedAdUnitId, {}}); };
    };
    video.OnAdLoaded.Connect(plain(OnRewardVideoLoaded));
    video.OnAdFailedToLoad.Connect([this](const sdk::ads::AdError& error) {
        OnRewardVideoFailedToLoad.Emit(AdMobArgs{mRewardedAdUnitId, error.message});
    });
    video.OnAdOpening.Connect(plain(OnRewardVideoOpened));
    video.OnAdStarted.Connect(plain(OnRewardVideoStarted));
    video.OnAdClosed.Connect(plain(OnRewardVideoClosed));
    video.OnAdRewarded.Connect([this](const sdk::ads::Reward&) {
        OnRewardVideoRewarded.Emit(AdMobArgs{mRewardedAdUnitId, {}});
    });
    video.OnAdLeavingApplication.Connect(plain(OnRewardVideoLeftApplication));
    video.OnAdCompleted.Connect(plain(OnRewardVideoCompleted));
    bmIsInitialized = true;
}

void AdMob::SetAppVolume(float volume) {
    mAppVolume = volume;
    if (bmIsInitialized) mSdk->SetApplicationVolume(volume);
}

// --- Banners ---

std::string AdMob::LoadBannerAd(const std::string& adUnitId, sdk::ads::AdSize size,
                                sdk::ads::AdPosition position) {
    // Keys end in a counter, so an older view of this unit is found by its ad unit id instead. Its
    // key goes stale: showing or hiding it does nothing and its height reads 0.
    for (auto it = mBannerViews.begin(); it != mBannerViews.end();) {
        if (it->second->AdUnitId() == adUnitId)
            it = mBannerViews.erase(it);  // destroys the view
        else
            ++it;
    }
    auto view = mSdk->CreateBannerView(adUnitId, size, position);
    view->Hide();
    // The view is owned here, so its events never outlive the wrapper.
    view->OnAdLoaded.Connect([this, adUnitId] { OnBannerLoaded.Emit(AdMobArgs{adUnitId, {}}); });
    view->OnAdFailedToLoad.Connect([this, adUnitId](const sdk::ads::AdError& error) {
        OnBannerFailedToLoad.Emit(AdMobArgs{adUnitId, error.message});
    });
    view->OnAdOpening.Connect([this, adUnitId] { OnBannerOpened.Emit(AdMobArgs{adUnitId, {}}); });
    view->OnAdClosed.Connect([this, adUnitId] { OnBannerClosed.Emit(AdMobArgs{adUnitId, {}}); });
    view->OnAdLeavingApplication.Connect([this, adUnitId] {
        OnBannerLeftApplication.Emit(AdMobArgs{adUnitId, {}});
    });
    view->LoadAd(createAdRequest());
    // The counter gives a reloaded unit a new key: unit "top" with mCount 3 is kept as "top3".
    // Events carry the plain ad unit id, not this key.
    std::string id = adUnitId + std::to_string(mCount);
    mBannerViews[id] = std::move(view);
    ++mCount;
    return id;
}

void AdMob::ShowBannerAd(const std::string& id) {
    if (!bmIsInitialized) return;
    if (auto it = mBannerViews.find(id); it != mBannerViews.end()) it->second->Show();
}

void AdMob::HideBannerAd(const std::string& id) {
    if (!bmIsInitialized) return;
    if (auto it = mBannerViews.find(id); it != mBannerViews.end()) it->second->Hide();
}

float AdMob::GetBannerAdHeightInPixels(const std::string& id) const {
    if (!bmIsInitialized) return -1;
    auto it = mBannerViews.find(id);
    return it == mBannerViews.end() ? 0 : it->second->GetHeightInPixels();
}

// --- Interstitial ---

void AdMob::LoadInterstitial(const std::string& adUnitId) {
    // Before Initialize the request is dropped without a failure event.
    if (!bmIsInitialized) return;
    // The previous one is usually replaced from inside its own close report: it is kept until
    // the next replacement instead of being destroyed under its caller.
    mRetiredInterstitial = std::move(mInterstitial);
    // At most two interstitials exist at once: after loads A and B, loading C destroys A and
    // retires B.
    mInterstitial = mSdk->CreateInterstitialAd(adUnitId);
    sdk::ads::InterstitialAd& ad = *mInterstitial;
    // Only the current interstitial speaks for the wrapper.
    auto relay = [this, adUnitId, current = &ad](Event& event) {
        // The pointer is only compared, never dereferenced, so a late event of a replaced ad is
        // dropped without touching that ad.
        return [this, adUnitId, current, &event] {
            if (mInterstitial.get() == current) event.Emit(AdMobArgs{adUnitId, {}});
        };
    };
    ad.OnAdLoaded.Connect(relay(OnInterstitialLoaded));
    ad.OnAdFailedToLoad.Connect([this, adUnitId, current = &ad](const sdk::ads::AdError& error) {
        if (mInterstitial.get() == current)
            OnInterstitialFailedToLoad.Emit(AdMobArgs{adUnitId, error.message});
    });
    ad.OnAdOpening.Connect(relay(OnInterstitialOpened));
    ad.OnAdClosed.Connect(relay(OnInterstitialClosed));
    ad.OnAdLeavingApplication.Connect(relay(OnInterstitialLeftApplication));
    ad.LoadAd(createAdRequest());
}

void AdMob::ShowInterstitial() {
    if (mInterstitial && mInterstitial->IsLoaded()) mInterstitial->Show();
}

bool AdMob::IsLoadedInterstitial() const {
    return mInterstitial && mInterstitial->IsLoaded();
}

// --- Rewarded video ---

void AdMob::LoadRewardedVideo(const std::string& adUnitId) {
    // Stored before the request starts, so an event raised during LoadAd already carries the new
    // id.
    mRewardedAdUnitId = adUnitId;
    mRewardBasedVideo->LoadAd(createAdRequest(), adUnitId);
}

void AdMob::ShowRewardedVideo() {
    mRewardBasedVideo->Show();
}

bool AdMob::IsLoadedRewardedVideo() const {
    return mRewardBasedVideo->IsLoaded();
}

// Banner, interstitial and rewarded loads all take their request from here, so a flag set here
// reaches all three.
sdk::ads::AdRequest AdMob::createAdRequest() const {
    return {};
}

}  // namespace Platform
