#pragma once
// One engine per test on the simulated clock, a fresh data folder, the trace captured, the ad
// network stand-in on short timings, an ad configuration of the tests' own and the Android ad
// unit ids (so the two banners have ids of their own). Input is fed into the next frame.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/AdMob.h"
#include "ads/AdsSetup.h"
#include "ads/Kel_AdmobManager.h"
#include "ads/XAdmobManager.h"
#include "analytics/Kel_AppsFlyer.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/Settings.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/Scene.h"
#include "engine/Trace.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "flow/MainFrame.h"
#include "flow/ScenePlayStateManager.h"
#include "screens/UIHooks.h"
#include "screens/UIPause.h"
#include "support/TempDir.h"

namespace ads_test {

// Seconds of the stand-in in every test: quick loads, a two-second video.
inline sdk::ads::AdsSettings TestSdkSettings() {
    sdk::ads::AdsSettings s;
    s.loadSeconds = 0.5;
    s.videoSeconds = 2.0;
    s.interstitialSeconds = 1.0;
    s.closeAfterSeconds = 0.5;
    return s;
}

// The selected ad configuration: group0 up to level 10, retries after 3 s.
inline void SetAdConfig(int rewardedCoolTime = 0) {
    ConfigInfo::Condition& c = GameInfo::configInfo.advertisement.selectedConfig.condition;
    c.coolTime.group0 = {/*interstitial*/ 90, /*maxLevel*/ 10, rewardedCoolTime};
    c.coolTime.group1 = {/*interstitial*/ 60, /*maxLevel*/ 9999999, rewardedCoolTime};
    c.coolTimeForReloadingWhenFailedLoading = {/*bannerBottom*/ 7, /*bannerMiddle*/ 7,
                                               /*interstitial*/ 3, /*rewardedVideo*/ 3};
}

inline Settings AdSettings(Settings s) {
    s.APPSFLYER_DEV_KEY = "ads-test-attribution-key";
    s.ADMOB_APPID_ANDROID = "app~android";
    s.ADMOB_BANNER_ANDROID = "unit/banner-bottom";
    s.ADMOB_MIDDLE_BANNER_ANDROID = "unit/banner-middle";
    s.ADMOB_INTERSTITIAL_ANDROID = "unit/interstitial";
    s.ADMOB_REWARDEDVIDEO_ANDROID = "unit/rewarded";
    return s;
}

// The hook tables the installer writes into, restored after each test.
struct SavedHooks {
    MainFrame::ManagerHooks managers = MainFrame::GetManagerHooks();
    ScenePlayStateManager::BattleHooks flow = ScenePlayStateManager::Hooks();
    UIPause::Hooks pause = UIPause::GetHooks();
    void Restore() const {
        MainFrame::SetManagerHooks(managers);
        ScenePlayStateManager::SetBattleHooks(flow);
        UIPause::SetHooks(pause);
        UIHooks::Reset();
    }
};

// What a screen showing a rewarded video hears, in order.
struct RecordingListener : XLib::IAdmobAdUnit, XLib::ISendLogEvent {
    std::vector<std::string> heard;
    void OnAdMobUnitLoaded(XLib::AdmobAdUnit*) override { heard.push_back("loaded"); }
    void OnAdmobUnitClosed(XLib::AdmobAdUnit*) override { heard.push_back("closed"); }
    void OnAdmobUnitRewarded(XLib::AdmobAdUnit*) override { heard.push_back("rewarded"); }
    void SendLogEvent() override { heard.push_back("log"); }
};

// The "ad" trace lines of one unit as their event names.
inline std::vector<std::string> AdEvents(const std::vector<nlohmann::ordered_json>& trace,
                                         const std::string& unit) {
    std::vector<std::string> out;
    for (const auto& line : trace)
        if (line["kind"] == "ad" && line["unit"] == unit)
            out.push_back(line["event"].get<std::string>());
    return out;
}

inline std::vector<std::string> AttributionEvents(
    const std::vector<nlohmann::ordered_json>& trace) {
    std::vector<std::string> out;
    for (const auto& line : trace)
        if (line["kind"] == "attribution") out.push_back(line["name"].get<std::string>());
    return out;
}

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedRun = engine::RunSettings::Current();
        engine::RunSettings run;
        run.headless = true;
        run.dataDir = dataDir;
        engine::RunSettings::Set(run);
        m_savedSettings = Settings::Current();
        Settings::Set(AdSettings(m_savedSettings));
        Defines::SetRuntimePlatform(RuntimePlatform::Android);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        GameInfo::account = Account();
        GameInfo::configInfo = ConfigInfo();
        SetAdConfig();
        Platform::AdMob::SetSdkSettings(TestSdkSettings());
        m_previousLog = engine::Log::SetListener(
            [this](engine::LogLevel, const std::string& message) { log.push_back(message); });
        engine::Trace::SetTap(
            [this](const nlohmann::ordered_json& line) { trace.push_back(line); });
        MakeEngine();
    }

    // A new engine, as after a restart of the app: every manager is made anew.
    void MakeEngine() {
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        engine->AddHook(engine::Engine::Phase::Input, [this](float) {
            if (!m_feed) return;
            auto feed = std::move(m_feed);
            m_feed = nullptr;
            feed(engine->GetInput());
        });
        // Attribution events reach the trace once the client has started.
        Kel_AppsFlyer::InitlizeAppsFlyer();
    }

    void TearDown() override {
        engine.reset();
        engine::Trace::SetTap(nullptr);
        engine::Log::SetListener(std::move(m_previousLog));
        m_hooks.Restore();
        Platform::AdMob::SetSdkSettings(std::nullopt);
        Defines::SetRuntimePlatform(RuntimePlatform::Other);
        Settings::Set(m_savedSettings);
        GameInfo::account = Account();
        GameInfo::configInfo = ConfigInfo();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        engine::RunSettings::Set(m_savedRun);
    }

    void SetOffline(bool offline) {
        engine::RunSettings run = engine::RunSettings::Current();
        run.offline = offline;
        engine::RunSettings::Set(run);
    }

    // The game's ad manager as the intro leaves it.
    Kel_AdmobManager* StartAds() {
        Kel_AdmobManager* ads = Kel_AdmobManager::Instance();
        ads->Initialize();
        return ads;
    }
    XLib::AdmobAdUnit* Unit(const char* name) {
        return XLib::XAdmobManager::Instance()->GetAdUnit(name);
    }
    Platform::AdMob& Wrapper() { return *XLib::XAdmobManager::Instance()->admobInstance; }
    sdk::ads::MobileAds& Sdk() { return Wrapper().Sdk(); }

    void Frame(std::function<void(engine::InputState&)> input = {}) {
        m_feed = std::move(input);
        engine->RunSimulatedFrame();
    }
    void Seconds(double seconds) { engine->RunFrames(static_cast<int>(seconds * 60 + 0.5)); }
    // Frames until `done` holds, at most `maxFrames`; whether it held.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 120) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // A press and release at the middle of a button, as a finger does it.
    void Tap(engine::GameObject* part) {
        ASSERT_NE(part, nullptr);
        engine::Canvas::UpdateAllLayouts();
        const engine::Rect r = part->GetComponent<engine::RectTransform>()->GetScreenRect();
        const engine::Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
        Frame([at](engine::InputState& in) { in.PointerDown(at); });
        Frame([at](engine::InputState& in) { in.PointerUp(at); });
    }
    engine::GameObject* VideoClose() {
        return engine->GetScene().Find("RewardedVideoAd/Corner/Close");
    }
    int LogCount(const std::string& part) const {
        int n = 0;
        for (const auto& line : log) n += line.find(part) != std::string::npos;
        return n;
    }

    test_support::TempDir dataFolder{"ads"};
    std::string dataDir = dataFolder.path();
    std::unique_ptr<engine::Engine> engine;
    std::vector<nlohmann::ordered_json> trace;
    std::vector<std::string> log;

private:
    SavedHooks m_hooks;
    engine::RunSettings m_savedRun;
    Settings m_savedSettings;
    engine::Log::Listener m_previousLog;
    std::function<void(engine::InputState&)> m_feed;
};

}  // namespace ads_test
