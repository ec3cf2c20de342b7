/*
 * Runs the life of one ad unit on top of the shared AdMob wrapper, as a small state machine driven
 * by the wrapper's events. A Prepare call starts a load; OnLoaded makes the unit ready, OnOpened
 * marks it as showing, and OnClosed loads the next interstitial or video. A failed load waits in
 * TryingToReload until Update has counted the retry interval down. Update must be given the
 * elapsed time regularly, since the cool time and the retries both run on it.
 */
#include "ads/AdmobAdUnit.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "ads/AdMob.h"
#include "ads/XAdmobManager.h"
#include "analytics/Kel_AppsFlyer.h"
#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "engine/Trace.h"
#include "framework/MnDebug.h"

namespace XLib {

// With no default case a compiler can warn when a new state is left out; the last return covers
// values outside the enumerators.
const char* ToString(AdmobAdUnit::State state) {
    switch (state) {
        case AdmobAdUnit::State::Idle:
            return "Idle";
        case AdmobAdUnit::State::LoadingAd:
            return "LoadingAd";
        case AdmobAdUnit::State::ReadyToShow:
            return "ReadyToShow";
        case AdmobAdUnit::State::Showtime:
            return "Showtime";
        case AdmobAdUnit::State::TryingToReload:
            return "TryingToReload";
        case AdmobAdUnit::State::Hidden:
            return "Hidden";
    }
    return "Idle";
}

// A new unit starts with its full cool time, so ShowAd refuses until Update has run it down,
// unless told to ignore it. admob must not be null, as Subscribe uses it at once.
AdmobAdUnit::AdmobAdUnit(Platform::AdMob* admob, std::string unitName, IAdmobAdUnit* listener,
                         Type unitType, std::string unitIdentifier, float coolTime)
    : admobInstance(admob),
      name(std::move(unitName)),
      type(unitType),
      identifier(std::move(unitIdentifier)),
      eventListener(listener),
      coolTimeOriginal(coolTime),
      coolTimeCurrent(coolTime) {
    Subscribe();
}

// The unit listens to the events of its own type. The handlers hold this, so the unit must stay at
// its address and the connections must not outlast it.
void AdmobAdUnit::Subscribe() {
    Platform::AdMob& ads = *admobInstance;
    auto on = [this](Platform::AdMob::Event& event,
                     void (AdmobAdUnit::*handler)(const Platform::AdMobArgs&)) {
        m_connections.emplace_back(event.Connect(
            [this, handler](const Platform::AdMobArgs& args) { (this->*handler)(args); }));
    };
    auto traceOnly = [this](Platform::AdMob::Event& event, const char* what) {
        m_connections.emplace_back(
            event.Connect([this, what](const Platform::AdMobArgs& args) { Trace(what, &args); }));
    };
    switch (type) {
        case Type::Banner:
            // Banner events do not tell their ad unit apart: every banner unit takes them all.
            on(ads.OnBannerLoaded, &AdmobAdUnit::OnLoaded);
            on(ads.OnBannerFailedToLoad, &AdmobAdUnit::OnFailed);
            on(ads.OnBannerOpened, &AdmobAdUnit::OnOpened);
            on(ads.OnBannerClosed, &AdmobAdUnit::OnClosed);
            traceOnly(ads.OnBannerLeftApplication, "left_application");
            break;
        case Type::Interstitial:
            on(ads.OnInterstitialLoaded, &AdmobAdUnit::OnLoaded);
            on(ads.OnInterstitialFailedToLoad, &AdmobAdUnit::OnFailed);
            on(ads.OnInterstitialOpened, &AdmobAdUnit::OnOpened);
            on(ads.OnInterstitialClosed, &AdmobAdUnit::OnClosed);
            traceOnly(ads.OnInterstitialLeftApplication, "left_application");
            break;
        case Type::RewardedVideo:
            on(ads.OnRewardVideoLoaded, &AdmobAdUnit::OnLoaded);
            on(ads.OnRewardVideoFailedToLoad, &AdmobAdUnit::OnFailed);
            on(ads.OnRewardVideoOpened, &AdmobAdUnit::OnOpened);
            on(ads.OnRewardVideoClosed, &AdmobAdUnit::OnClosed);
            on(ads.OnRewardVideoRewarded, &AdmobAdUnit::OnRewarded);
            traceOnly(ads.OnRewardVideoLeftApplication, "left_application");
            traceOnly(ads.OnRewardVideoStarted, "started");
            traceOnly(ads.OnRewardVideoCompleted, "completed");
            break;
    }
}

// args is given for wrapper events and left out for the unit's own steps such as retry or show.
// The check comes first so that no JSON is built when nothing is traced.
void AdmobAdUnit::Trace(const char* event, const Platform::AdMobArgs* args) const {
    if (!engine::Trace::Active()) return;
    nlohmann::ordered_json fields = {{"unit", name}, {"event", event}};
    if (args) {
        fields["id"] = args->AdUnitId;
        if (!args->Message.empty()) fields["message"] = args->Message;
    }
    engine::Trace::Emit("ad", fields);
}

// --- Loading ---

void AdmobAdUnit::PrepareAdBanner(sdk::ads::AdSize adSize, sdk::ads::AdPosition adPosition,
                                  float retryingTimeIntervalWhenFailed) {
    retryingTimeIntervalWhenFailedOriginal = retryingTimeIntervalWhenFailed;
    retryingTimeIntervalWhenFailedCurrent = retryingTimeIntervalWhenFailed;
    adSizeForAdBanner = adSize;
    adPositionForAdBanner = adPosition;
    // The wrapper gives a new key on each load and destroys the unit's older view, so the key has
    // to be replaced here for ShowAd and HideAd to find the banner.
    bannerIdentifier = admobInstance->LoadBannerAd(identifier, adSize, adPosition);
}

void AdmobAdUnit::PrepareAdInterstitial(float retryingTimeIntervalWhenFailed) {
    retryingTimeIntervalWhenFailedOriginal = retryingTimeIntervalWhenFailed;
    retryingTimeIntervalWhenFailedCurrent = retryingTimeIntervalWhenFailed;
    admobInstance->LoadInterstitial(identifier);
}

void AdmobAdUnit::PrepareAdRewardedVideo(float retryingTimeIntervalWhenFailed) {
    retryingTimeIntervalWhenFailedOriginal = retryingTimeIntervalWhenFailed;
    retryingTimeIntervalWhenFailedCurrent = retryingTimeIntervalWhenFailed;
    admobInstance->LoadRewardedVideo(identifier);
}

void AdmobAdUnit::ReloadAd() {
    // Set before the load starts, so that a result reported during the call is not overwritten by
    // LoadingAd.
    state = State::LoadingAd;
    switch (type) {
        case Type::Banner:
            PrepareAdBanner(adSizeForAdBanner, adPositionForAdBanner,
                            retryingTimeIntervalWhenFailedOriginal);
            break;
        case Type::Interstitial:
            PrepareAdInterstitial(retryingTimeIntervalWhenFailedOriginal);
            break;
        case Type::RewardedVideo:
            PrepareAdRewardedVideo(retryingTimeIntervalWhenFailedOriginal);
            break;
    }
}

void AdmobAdUnit::Update(float deltaTime) {
    // Stops at exactly 0, the value IsLoadedRewardedVideo compares with: 0.01 left and a step of
    // 0.016 give 0, not -0.006.
    if (enabledUpdatingCoolTime) coolTimeCurrent = std::max(0.0f, coolTimeCurrent - deltaTime);
    if (state == State::TryingToReload) {
        retryingTimeIntervalWhenFailedCurrent -= deltaTime;
        // With an interval of 5 and steps of 1, the fifth Update reaches 0 and reloads. ReloadAd
        // leaves TryingToReload and restores the full interval, so one failure leads to one retry.
        if (retryingTimeIntervalWhenFailedCurrent <= 0) {
            MnDebug::LogError("[AdmobAdUnit] " + name + " : reloading after a failed load.");
            Trace("retry");
            ReloadAd();
        }
    }
}

// --- Showing ---

void AdmobAdUnit::ShowAd(ISendLogEvent* logEvent, bool ignoreCoolTime) {
    if (state != State::ReadyToShow && state != State::Hidden)
        MnDebug::LogWarning("[AdmobAdUnit] " + name + " : shown while " + ToString(state) + ".");
    // A refusal returns before the reset below, so asking too early does not lengthen the wait. A
    // show that ignores the cool time still restarts it.
    if (!ignoreCoolTime && coolTimeCurrent > 0) {
        Trace("cool_time");
        return;
    }
    coolTimeCurrent = coolTimeOriginal;
    Trace("show");
    switch (type) {
        case Type::RewardedVideo:
            SetVolume(Defines::adsSoundVolume);
            if (logEvent) logEvent->SendLogEvent();
            Kel_AppsFlyer::Instance()->LogEventRewardCount();
            admobInstance->ShowRewardedVideo();
            break;
        case Type::Interstitial:
            SetVolume(Defines::adsSoundVolume);
            Kel_FirebaseAnalyticsManager::Instance()->LogEventAdsImps(
                GameInfo::account.uid, Kel_FirebaseAnalyticsManager::AdsType::intersitial,
                Kel_FirebaseAnalyticsManager::AdsLogType::ingame);
            if (admobInstance->IsLoadedInterstitial()) admobInstance->ShowInterstitial();
            break;
        case Type::Banner:
            admobInstance->ShowBannerAd(bannerIdentifier);
            break;
    }
}

void AdmobAdUnit::HideAd() {
    // ShowAd accepts Hidden without a warning, so a banner can be shown again without a new load.
    state = State::Hidden;
    Trace("hide");
    admobInstance->HideBannerAd(bannerIdentifier);
}

bool AdmobAdUnit::IsLoadedInterstitial() const {
    return admobInstance->IsLoadedInterstitial();
}

bool AdmobAdUnit::IsLoadedRewardedVideo() const {
    return coolTimeCurrent == 0 && admobInstance->IsLoadedRewardedVideo();
}

void AdmobAdUnit::SetVolume(float volume) {
    admobInstance->SetAppVolume(volume);
}

// --- Wrapper events ---

void AdmobAdUnit::OnLoaded(const Platform::AdMobArgs& args) {
    // Set before the listener is told, so that it can call ShowAd from the callback without the
    // state warning.
    state = State::ReadyToShow;
    Trace("loaded", &args);
    if (eventListener) eventListener->OnAdMobUnitLoaded(this);
}

void AdmobAdUnit::OnFailed(const Platform::AdMobArgs& args) {
    state = State::TryingToReload;
    Trace("failed", &args);
    // There is no failure callback: the listener asks whether it is loaded.
    if (eventListener) eventListener->OnAdMobUnitLoaded(this);
}

void AdmobAdUnit::OnOpened(const Platform::AdMobArgs& args) {
    // Restarts the cool time from the moment the ad opens, replacing what has run off since
    // ShowAd.
    coolTimeCurrent = coolTimeOriginal;
    state = State::Showtime;
    Trace("opened", &args);
}

void AdmobAdUnit::OnClosed(const Platform::AdMobArgs& args) {
    state = State::LoadingAd;
    Trace("closed", &args);
    if (eventListener) eventListener->OnAdmobUnitClosed(this);
    // For an interstitial this runs inside the closing ad's own event, which is why
    // LoadInterstitial keeps the old object alive. A closed banner is not reloaded.
    if (type != Type::Banner) ReloadAd();
}

// An interstitial with a cool time of 60 and 10 left goes back to 60. The lookup may find nothing:
// with no manager or no such unit that step is skipped, and the listener is still told of the
// reward.
void AdmobAdUnit::OnRewarded(const Platform::AdMobArgs& args) {
    Trace("rewarded", &args);
    Kel_AppsFlyer* attribution = Kel_AppsFlyer::Instance();
    attribution->LogEventFirstAd();
    attribution->LogEventRewardedVideoCompleted();
    // A rewarded video holds off the next interstitial for its full cool time.
    if (XAdmobManager* manager = XAdmobManager::ExistingInstance())
        if (AdmobAdUnit* interstitial = manager->FindAdUnit("interstitial"))
            interstitial->coolTimeCurrent = interstitial->coolTimeOriginal;
    if (eventListener) eventListener->OnAdmobUnitRewarded(this);
}

}  // namespace XLib
