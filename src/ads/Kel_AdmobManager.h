#pragma once
// The game's face to the ads: it creates the four placements once (the intro asks) and offers
// what screens and scene states call. Only the rewarded video ever reaches the screen; the
// banner and interstitial placements are kept loaded, but their show operations do nothing.
//
// Rewarded-video contract: a screen asks IsLoadedRewardedVideo when it opens and offers its
// video only on true; its button calls ShowRewadedVideo with itself as the one listener; it
// keeps a "rewarded" flag that OnAdmobUnitRewarded sets and grants the reward on the close that
// follows, never on the reward itself and never without it.
#include <functional>
#include <memory>
#include <string>

#include "ads/AdmobAdUnit.h"
#include "data/ConfigInfo.h"
#include "framework/MnSingleton.h"

class Kel_AdmobManager : public MnSingleton<Kel_AdmobManager> {
public:
    static constexpr const char* kBannerBottom = "bannerBottom";
    static constexpr const char* kBannerMiddle = "bannerMiddle";
    static constexpr const char* kInterstitial = "interstitial";
    static constexpr const char* kRewardedVideo = "rewardedVideo";
    // Banners always wait this long after a failed load, whatever the configuration says.
    static constexpr float kBannerRetrySeconds = 60;

    void Kel_OnAwake() override { DontDestroyOnLoad(); }
    // Advances the units by the scaled frame time: cool times and retries stand still while
    // the game's time scale is 0.
    void Kel_OnUpdate(float deltaTime) override;

    // Makes the wrapper and the four placements, all without a listener, and starts their
    // loads. Once; later calls are ignored.
    void Initialize();
    bool IsInitialized() const { return mIsInitialized; }

    // The rewarded unit's cool time is exactly 0 and a video is loaded. Every true answer
    // counts as an impression for attribution.
    bool IsLoadedRewardedVideo();
    // Makes `listener` the rewarded unit's only listener and shows it; `logEvent`, if any,
    // sends its analytics just before the video; isIgnore skips the cool-time check.
    void ShowRewadedVideo(XLib::IAdmobAdUnit* listener, XLib::ISendLogEvent* logEvent,
                          bool isIgnore);
    // For screens that only want the outcome: shows the rewarded video skipping the cool time;
    // onClosed(rewarded) runs once, on the video's close, or in a later frame with false when
    // nothing could be shown (no video loaded), so a screen never waits for a video that
    // will not come.
    void ShowRewardedVideo(std::function<void(bool rewarded)> onClosed);

    // Put nothing on screen.
    void ShowBanner() {}
    void ShowMiddleBanner() {}
    void ShowInterstitial(bool /*isIgnore*/) {}
    bool CanShowInterstitial() const { return false; }
    void HideBanner();
    void HideMiddleBanner();
    // −1 before Initialize; 0 for an unknown key.
    float GetBannerAdHeightInPixels(const std::string& id) const;

    // group1 when the account's level is above group0.maxLevel, else group0.
    static const ConfigInfo::Group& CoolTimeGroup();

private:
    class ScreenListener;

    void Hide(const char* unitName);

    bool mIsInitialized = false;
    // The listener of the last ShowRewardedVideo(onClosed).
    std::shared_ptr<ScreenListener> mScreenListener;
};
