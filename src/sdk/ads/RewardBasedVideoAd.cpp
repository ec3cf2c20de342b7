/*
 * Maps the callbacks of one FullScreenAd, reused for every load, onto the rewarded video's
 * signals. Unlike an interstitial, the ad unit comes with each load, and playing to the end grants
 * a reward.
 */
#include "sdk/ads/RewardBasedVideoAd.h"

#include "sdk/ads/AdsCore.h"
#include "sdk/ads/FullScreenAd.h"

namespace sdk::ads {

RewardBasedVideoAd::RewardBasedVideoAd(std::shared_ptr<AdsCore> core) : m_core(std::move(core)) {
    FullScreenAd::Callbacks callbacks;
    callbacks.loaded = [this] { OnAdLoaded.Emit(); };
    callbacks.failed = [this](const AdError& error) { OnAdFailedToLoad.Emit(error); };
    callbacks.opened = [this] {
        OnAdOpening.Emit();
        OnAdStarted.Emit();
    };
    // Runs only when the play time is reached, so closing early gives no reward. Both signals go
    // out before OnAdClosed, since the screen reports its play-out before it closes by itself.
    callbacks.playedOut = [this] {
        OnAdCompleted.Emit();
        OnAdRewarded.Emit(Reward{});
    };
    callbacks.closed = [this] { OnAdClosed.Emit(); };
    m_ad = std::make_shared<FullScreenAd>(m_core, "rewarded video", std::move(callbacks));
}

RewardBasedVideoAd::~RewardBasedVideoAd() = default;

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& adUnitId) {
    m_ad->Load(adUnitId, request);
}

bool RewardBasedVideoAd::IsLoaded() const {
    return m_ad->IsLoaded();
}

void RewardBasedVideoAd::Show() {
    FullScreenAdScreen::Options options;
    options.name = "RewardedVideoAd";
    options.playSeconds = m_core->settings.videoSeconds;
    // Makes the count-down name the reward and keep a text after the end, where an interstitial's
    // goes blank.
    options.rewarded = true;
    options.closeAfterSeconds = m_core->settings.closeAfterSeconds;
    options.texts = m_core->settings.texts;
    m_ad->Show(std::move(options));
}

bool RewardBasedVideoAd::IsShowing() const {
    return m_ad->IsShowing();
}

FullScreenAdScreen* RewardBasedVideoAd::Screen() const {
    return m_ad->Screen();
}

}  // namespace sdk::ads
