/*
 * Puts lambdas into the hook tables of the root object, the scene flow and the pause screen, and
 * into two callbacks of the screens. The lambdas look the ad manager up when they are called, not
 * when they are installed, so installing works before there is a manager. The scene and pause
 * hooks go through Instance(), while the rewarded-video callbacks use ExistingInstance() and have
 * an answer ready for when it gives null.
 */
#include "ads/AdsSetup.h"

#include <utility>

#include "ads/Kel_AdmobManager.h"
#include "ads/XAdmobManager.h"
#include "engine/Engine.h"
#include "flow/MainFrame.h"
#include "flow/ScenePlayStateManager.h"
#include "screens/UIHooks.h"
#include "screens/UIPause.h"

namespace {

// Works on the table already installed and hands that back, so slots not assigned here return with
// the values they had.
void InstallManagers() {
    MainFrame::ManagerHooks hooks = MainFrame::GetManagerHooks();
    hooks.Kel_AdmobManager = [] { Kel_AdmobManager::CreateInstance(); };
    hooks.XAdmobManager = [] { XLib::XAdmobManager::CreateInstance(); };
    MainFrame::SetManagerHooks(std::move(hooks));
}

void InstallSceneFlow() {
    ScenePlayStateManager::BattleHooks hooks = ScenePlayStateManager::Hooks();
    hooks.InitializeAds = [] { Kel_AdmobManager::Instance()->Initialize(); };
    hooks.ShowBanner = [] { Kel_AdmobManager::Instance()->ShowBanner(); };
    hooks.ShowInterstitial = [](bool isCoolTime) {
        Kel_AdmobManager::Instance()->ShowInterstitial(isCoolTime);
    };
    ScenePlayStateManager::SetBattleHooks(std::move(hooks));
}

void InstallPauseScreen() {
    UIPause::Hooks hooks = UIPause::GetHooks();
    hooks.HideBanner = [] { Kel_AdmobManager::Instance()->HideBanner(); };
    hooks.HideMiddleBanner = [] { Kel_AdmobManager::Instance()->HideMiddleBanner(); };
    UIPause::SetHooks(std::move(hooks));
}

void InstallRewardedVideo() {
    // The screens ask before the ad manager may exist (tools, tests): no manager, no video.
    UIHooks::isRewardedVideoLoaded = [] {
        Kel_AdmobManager* ads = Kel_AdmobManager::ExistingInstance();
        return ads && ads->IsLoadedRewardedVideo();
    };
    // Without a manager the answer false goes through the main-thread queue, not from inside this
    // call, so the screen is not re-entered while it is still asking. onClosed must hold a
    // function, as it is called without a check.
    UIHooks::showRewardedVideo = [](std::function<void(bool rewarded)> onClosed) {
        if (Kel_AdmobManager* ads = Kel_AdmobManager::ExistingInstance())
            return ads->ShowRewardedVideo(std::move(onClosed));
        if (engine::Engine* running = engine::Engine::TryCurrent())
            running->GetMainThreadQueue().Post(
                [onClosed = std::move(onClosed)] { onClosed(false); });
    };
}

}  // namespace

void InstallAdsHooks() {
    InstallManagers();
    InstallSceneFlow();
    InstallPauseScreen();
    InstallRewardedVideo();
}
