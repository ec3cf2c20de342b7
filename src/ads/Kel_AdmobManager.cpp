/*
 * Creates the game's four ad placements and carries calls from screens and scene states to the
 * unit concerned, which it finds by name in XAdmobManager. Initialize must run first: the other
 * operations test its flag or the wrapper and otherwise do nothing or give a negative answer.
 * Afterwards Kel_OnUpdate passes the frame time on to the units. For screens that want just an
 * outcome, a ScreenListener collects the reward and close events of one show and turns them into a
 * single call of the completion.
 */
#include "ads/Kel_AdmobManager.h"

#include <utility>

#include "ads/XAdmobManager.h"
#include "analytics/Kel_AppsFlyer.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "engine/Engine.h"
#include "framework/MnDebug.h"

using XLib::AdmobAdUnit;
using XLib::XAdmobManager;

// Turns the unit's callbacks into one call of a completion, whatever happens.
class Kel_AdmobManager::ScreenListener : public XLib::IAdmobAdUnit,
                                         public std::enable_shared_from_this<ScreenListener> {
public:
    explicit ScreenListener(std::function<void(bool)> onClosed) : m_onClosed(std::move(onClosed)) {}

    void OnAdMobUnitLoaded(AdmobAdUnit*) override {}
    // Just remembers the reward. The close reads the flag, so a video closed without a reward
    // finishes with false.
    void OnAdmobUnitRewarded(AdmobAdUnit*) override { m_rewarded = true; }
    void OnAdmobUnitClosed(AdmobAdUnit*) override { Finish(m_rewarded); }
    // Runs the completion at most once, since a second call finds m_onClosed empty. The object
    // must be owned by a shared_ptr, or shared_from_this throws.
    void Finish(bool rewarded) {
        if (!m_onClosed) return;
        // The completion may show the next video, which replaces this listener.
        std::shared_ptr<ScreenListener> keep = shared_from_this();
        // The member is emptied before the completion runs, so a completion that leads back here
        // finds nothing left to call.
        std::exchange(m_onClosed, nullptr)(rewarded);
    }

private:
    std::function<void(bool)> m_onClosed;
    bool m_rewarded = false;
};

// A level equal to group0.maxLevel still belongs to group0: with maxLevel 10, level 10 gets group0
// and level 11 gets group1. Initialize asks once, so a level gained later does not choose the
// group again there.
const ConfigInfo::Group& Kel_AdmobManager::CoolTimeGroup() {
    const ConfigInfo::Cooltime& coolTime =
        GameInfo::configInfo.advertisement.selectedConfig.condition.coolTime;
    return GameInfo::account.level() > coolTime.group0.maxLevel ? coolTime.group1 : coolTime.group0;
}

void Kel_AdmobManager::Initialize() {
    if (mIsInitialized) {
        MnDebug::LogWarning("[Kel_AdmobManager] Initialize called again; ignored.");
        return;
    }
    // Set before the placements are made, so that a second call cannot reach AddNewAdUnit, which
    // throws for a name already taken.
    mIsInitialized = true;
    XAdmobManager* ads = XAdmobManager::Instance();
    // Has to come before the first AddNewAdUnit, which throws as long as there is no wrapper.
    ads->Initialize(Defines::GetAppID());

    const ConfigInfo::Group& group = CoolTimeGroup();
    const ConfigInfo::LoadCooltime& retry = GameInfo::configInfo.advertisement.selectedConfig
                                                .condition.coolTimeForReloadingWhenFailedLoading;

    AdmobAdUnit* bottom = ads->AddNewAdUnit(kBannerBottom, nullptr, AdmobAdUnit::Type::Banner,
                                            Defines::GetBannerID(), 0);
    bottom->PrepareAdBanner(sdk::ads::AdSize::Banner(), sdk::ads::AdPosition::Bottom,
                            kBannerRetrySeconds);

    AdmobAdUnit* middle = ads->AddNewAdUnit(kBannerMiddle, nullptr, AdmobAdUnit::Type::Banner,
                                            Defines::GetMiddleBannerID(), 0);
    middle->PrepareAdBanner(sdk::ads::AdSize::MediumRectangle(), sdk::ads::AdPosition::Center,
                            kBannerRetrySeconds);
    middle->BeginUpdatingCoolTime();

    AdmobAdUnit* interstitial =
        ads->AddNewAdUnit(kInterstitial, nullptr, AdmobAdUnit::Type::Interstitial,
                          Defines::GetInterstitialID(), static_cast<float>(group.interstitial));
    interstitial->PrepareAdInterstitial(static_cast<float>(retry.interstitial));
    interstitial->BeginUpdatingCoolTime();

    // Its cool time never counts down: a configured rewarded cool time above 0 means no video
    // is ever offered.
    AdmobAdUnit* rewarded =
        ads->AddNewAdUnit(kRewardedVideo, nullptr, AdmobAdUnit::Type::RewardedVideo,
                          Defines::GetRewardVideoID(), static_cast<float>(group.rewardedVideo));
    rewarded->PrepareAdRewardedVideo(static_cast<float>(retry.rewardedVideo));
}

void Kel_AdmobManager::Kel_OnUpdate(float deltaTime) {
    if (!mIsInitialized) return;
    XAdmobManager::Instance()->OnUpdate(deltaTime);
}

bool Kel_AdmobManager::IsLoadedRewardedVideo() {
    // Tested first because GetAdUnit throws for a unit that has not been made.
    if (!mIsInitialized) return false;
    if (!XAdmobManager::Instance()->GetAdUnit(kRewardedVideo)->IsLoadedRewardedVideo())
        return false;
    Kel_AppsFlyer::Instance()->LogEventImpsReward();
    return true;
}

void Kel_AdmobManager::ShowRewadedVideo(XLib::IAdmobAdUnit* listener, XLib::ISendLogEvent* logEvent,
                                        bool isIgnore) {
    if (!mIsInitialized) {
        MnDebug::LogWarning("[Kel_AdmobManager] ShowRewadedVideo before Initialize; ignored.");
        return;
    }
    AdmobAdUnit* unit = XAdmobManager::Instance()->GetAdUnit(kRewardedVideo);
    // Registered before the show, so that the events of this video go to this listener and not to
    // the one of an earlier show. The unit keeps a plain pointer, which stays registered after the
    // close.
    unit->RegisterEventListener(listener);
    unit->ShowAd(logEvent, isIgnore);
}

// The wrapper is asked directly, not the unit, whose own answer also depends on the cool time that
// this show skips. The fallback at the end shares ownership of the listener, so the completion
// survives until the queue runs it even if another show has replaced mScreenListener by then.
void Kel_AdmobManager::ShowRewardedVideo(std::function<void(bool rewarded)> onClosed) {
    auto listener = std::make_shared<ScreenListener>(std::move(onClosed));
    // Decided before the show: a video the SDK holds is what the show puts on screen.
    const bool shows = mIsInitialized && XAdmobManager::Instance()->admobInstance &&
                       XAdmobManager::Instance()->admobInstance->IsLoadedRewardedVideo();
    if (mIsInitialized) {
        // The member owns the listener because the unit holds just a raw pointer to it. The
        // previous listener may be released here, as the call below registers the new one in its
        // place.
        mScreenListener = listener;
        ShowRewadedVideo(listener.get(), nullptr, true);
    }
    if (shows) return;
    // Nothing comes on screen, so no close will come either: the screen takes its
    // no-reward path, in a later frame as a close would.
    if (engine::Engine* running = engine::Engine::TryCurrent())
        running->GetMainThreadQueue().Post([listener] { listener->Finish(false); });
}

void Kel_AdmobManager::Hide(const char* unitName) {
    if (!mIsInitialized) return;
    XAdmobManager::Instance()->GetAdUnit(unitName)->HideAd();
}

void Kel_AdmobManager::HideBanner() {
    Hide(kBannerBottom);
}

void Kel_AdmobManager::HideMiddleBanner() {
    Hide(kBannerMiddle);
}

// Answers −1 both when the unit manager does not exist and when it has no wrapper yet, so a caller
// must check the sign before using the result as a height.
float Kel_AdmobManager::GetBannerAdHeightInPixels(const std::string& id) const {
    XAdmobManager* ads = XAdmobManager::ExistingInstance();
    if (!ads || !ads->admobInstance) return -1;
    return ads->admobInstance->GetBannerAdHeightInPixels(id);
}
