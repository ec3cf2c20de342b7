/*
 * Hands one shared AdsCore to every ad object it makes and keeps the app-wide ad state there. The
 * setters only write to that core; the ad objects read it when they load or show.
 */
#include "sdk/ads/MobileAds.h"

#include <algorithm>
#include <utility>

#include "sdk/ads/AdsCore.h"

namespace sdk::ads {

// m_core is declared before m_rewarded, and must stay so, because the rewarded video is built from
// it.
MobileAds::MobileAds(AdsSettings settings)
    : m_core(AdsCore::Create(std::move(settings))),
      m_rewarded(std::make_unique<RewardBasedVideoAd>(m_core)) {}

MobileAds::~MobileAds() = default;

void MobileAds::Initialize(const std::string& appId, std::function<void()> done) {
    m_core->appId = appId;
    m_core->initialized = true;
    // The flag is already set here, so IsInitialized is true before done runs.
    if (done) m_core->After(0, std::move(done));
}

bool MobileAds::IsInitialized() const {
    return m_core->initialized;
}
const std::string& MobileAds::AppId() const {
    return m_core->appId;
}

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
    // Read when an ad's screen opens; a change while one is up does not alter whether that ad
    // resumes the app.
    m_core->pauseAppWhileFullScreen = pause;
}
bool MobileAds::PausesAppWhileFullScreen() const {
    return m_core->pauseAppWhileFullScreen;
}
void MobileAds::SetApplicationMuted(bool muted) {
    m_core->appMuted = muted;
}
bool MobileAds::ApplicationMuted() const {
    return m_core->appMuted;
}
void MobileAds::SetApplicationVolume(float volume) {
    // 1.4 is stored as 1 and -0.5 as 0.
    m_core->appVolume = std::clamp(volume, 0.0f, 1.0f);
}
float MobileAds::ApplicationVolume() const {
    return m_core->appVolume;
}

std::unique_ptr<BannerView> MobileAds::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                        AdPosition position) {
    return std::make_unique<BannerView>(m_core, adUnitId, size, position);
}

std::unique_ptr<InterstitialAd> MobileAds::CreateInterstitialAd(const std::string& adUnitId) {
    return std::make_unique<InterstitialAd>(m_core, adUnitId);
}

RewardBasedVideoAd& MobileAds::RewardBasedVideo() {
    return *m_rewarded;
}

AdsSettings& MobileAds::Settings() {
    // Show copies the play times and texts, so an ad already shown keeps the old ones.
    return m_core->settings;
}
int MobileAds::RequestCount() const {
    return m_core->requestCount;
}
const std::string& MobileAds::LastAdUnitId() const {
    return m_core->lastAdUnitId;
}
const AdRequest& MobileAds::LastRequest() const {
    return m_core->lastRequest;
}

}  // namespace sdk::ads
