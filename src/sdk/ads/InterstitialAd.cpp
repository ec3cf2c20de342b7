/*
 * Turns the callbacks of a shared FullScreenAd into the interstitial's signals and passes loads
 * and shows on to it. The load state and the screen live in that inner object; this one adds the
 * ad unit and the timing.
 */
#include "sdk/ads/InterstitialAd.h"

#include "sdk/ads/AdsCore.h"
#include "sdk/ads/FullScreenAd.h"

namespace sdk::ads {

InterstitialAd::InterstitialAd(std::shared_ptr<AdsCore> core, std::string adUnitId)
    : m_core(std::move(core)), m_adUnitId(std::move(adUnitId)) {
    // playedOut stays empty, which FullScreenAd checks for before calling. The raw this is sound
    // because m_ad is the last member, so it is destroyed before the signals.
    FullScreenAd::Callbacks callbacks;
    callbacks.loaded = [this] { OnAdLoaded.Emit(); };
    callbacks.failed = [this](const AdError& error) { OnAdFailedToLoad.Emit(error); };
    callbacks.opened = [this] { OnAdOpening.Emit(); };
    callbacks.closed = [this] { OnAdClosed.Emit(); };
    m_ad = std::make_shared<FullScreenAd>(m_core, "interstitial", std::move(callbacks));
}

InterstitialAd::~InterstitialAd() = default;

void InterstitialAd::LoadAd(const AdRequest& request) {
    m_ad->Load(m_adUnitId, request);
}

bool InterstitialAd::IsLoaded() const {
    return m_ad->IsLoaded();
}

void InterstitialAd::Show() {
    FullScreenAdScreen::Options options;
    options.name = "InterstitialAd";
    options.playSeconds = m_core->settings.interstitialSeconds;
    options.closeAfterSeconds = m_core->settings.closeAfterSeconds;
    options.texts = m_core->settings.texts;
    // The result is dropped: a refused show leaves a log warning and no signal.
    m_ad->Show(std::move(options));
}

bool InterstitialAd::IsShowing() const {
    return m_ad->IsShowing();
}

FullScreenAdScreen* InterstitialAd::Screen() const {
    return m_ad->Screen();
}

}  // namespace sdk::ads
