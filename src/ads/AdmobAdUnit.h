#pragma once
// One named ad placement: its state, its cool time (the seconds that must pass between two
// shows), its retry timer after a failed load, and one listener. It follows the wrapper's
// events for its type and reloads on its own: after a close (full-screen types) and, forever
// and without back-off, a retry interval after every failed load.
//
// Every handler writes {"kind":"ad","unit":<name>,"event":…,"id":<ad unit id>} to the trace.
#include <string>
#include <vector>

#include "sdk/ads/AdTypes.h"
#include "sdk/ads/Signal.h"

namespace Platform {
class AdMob;
struct AdMobArgs;
}  // namespace Platform

namespace XLib {

class AdmobAdUnit;

// The screens that show rewarded videos. Called on the main thread, in the order the events
// come; a listener must not be destroyed while it is registered.
class IAdmobAdUnit {
public:
    virtual ~IAdmobAdUnit() = default;
    // After every load answer, a failed one too: ask the unit whether it is loaded.
    virtual void OnAdMobUnitLoaded(AdmobAdUnit* unit) = 0;
    virtual void OnAdmobUnitClosed(AdmobAdUnit* unit) = 0;
    // Watched to the end; the reward is granted on the close that follows, never here.
    virtual void OnAdmobUnitRewarded(AdmobAdUnit* unit) = 0;
};

// A screen that sends its analytics just before its video shows.
class ISendLogEvent {
public:
    virtual ~ISendLogEvent() = default;
    virtual void SendLogEvent() = 0;
};

class AdmobAdUnit {
public:
    enum class Type { Banner = 0, Interstitial = 1, RewardedVideo = 2 };
    enum class State {
        Idle = 0,
        LoadingAd = 1,
        ReadyToShow = 2,
        Showtime = 3,
        TryingToReload = 4,
        Hidden = 5,
    };

    // Subscribes to the wrapper's events of its type; starts Idle. The wrapper must outlive it.
    AdmobAdUnit(Platform::AdMob* admob, std::string name, IAdmobAdUnit* listener, Type type,
                std::string identifier, float coolTime);
    AdmobAdUnit(const AdmobAdUnit&) = delete;
    AdmobAdUnit& operator=(const AdmobAdUnit&) = delete;

    // Set both retry times and ask the wrapper to load.
    void PrepareAdBanner(sdk::ads::AdSize adSize, sdk::ads::AdPosition adPosition,
                         float retryingTimeIntervalWhenFailed);
    void PrepareAdInterstitial(float retryingTimeIntervalWhenFailed);
    void PrepareAdRewardedVideo(float retryingTimeIntervalWhenFailed);

    // Shows unless the cool time holds (and is not ignored); a unit that is not ready is
    // still shown, with a warning (the SDK shows nothing without an ad).
    void ShowAd(ISendLogEvent* logEvent, bool ignoreCoolTime);
    // Banners: hidden, and their view with them.
    void HideAd();
    // LoadingAd, then the type's Prepare call with the original retry interval.
    void ReloadAd();
    // Counts the cool time down (when switched on) and the retry time (while TryingToReload);
    // deltaTime in scaled seconds.
    void Update(float deltaTime);
    void RegisterEventListener(IAdmobAdUnit* listener) { eventListener = listener; }
    void BeginUpdatingCoolTime() { enabledUpdatingCoolTime = true; }
    bool IsLoadedInterstitial() const;
    // The cool time is exactly 0 and the SDK holds a video.
    bool IsLoadedRewardedVideo() const;
    void SetVolume(float volume);

    Platform::AdMob* admobInstance = nullptr;
    std::string name;
    Type type = Type::Banner;
    std::string identifier;
    std::string bannerIdentifier;
    sdk::ads::AdSize adSizeForAdBanner;
    sdk::ads::AdPosition adPositionForAdBanner = sdk::ads::AdPosition::Bottom;
    IAdmobAdUnit* eventListener = nullptr;
    bool enabledUpdatingCoolTime = false;
    float coolTimeOriginal = 0;
    float coolTimeCurrent = 0;
    float retryingTimeIntervalWhenFailedOriginal = 0;
    float retryingTimeIntervalWhenFailedCurrent = 0;
    State state = State::Idle;

private:
    void Subscribe();
    void Trace(const char* event, const Platform::AdMobArgs* args = nullptr) const;

    void OnLoaded(const Platform::AdMobArgs& args);
    void OnFailed(const Platform::AdMobArgs& args);
    void OnOpened(const Platform::AdMobArgs& args);
    void OnClosed(const Platform::AdMobArgs& args);
    void OnRewarded(const Platform::AdMobArgs& args);

    std::vector<sdk::ads::ScopedConnection> m_connections;
};

const char* ToString(AdmobAdUnit::State state);

}  // namespace XLib
