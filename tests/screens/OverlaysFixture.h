/*
 * Gives overlay tests loaded tables and screens, with hooks that record what the screens ask for
 * instead of carrying it out. Setup closes the preference store, builds the base scene, loads the
 * tables, installs the hooks and then loads the screens. Requests land in shared members that
 * tests read afterwards, and scene state set through a hook is also what the screens read back.
 */
#pragma once
// The screens' test scene with every table loaded and every screen loaded, plus recorders for
// what the overlays ask of the layers that are not there (battle record, spawners, ads, scene
// flow), and a fresh in-memory preference store per test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "screens/UIPause.h"
#include "screens/UISwipe.h"
#include "screens/UITop.h"

namespace overlays_test {

class OverlaysTest : public screens_test::ScreensTest {
protected:
    void SetUp() override {
        LocalDataStorage::Close();
        ScreensTest::SetUp();
        // A fatal assertion in the base setup only leaves that function, so without this check the
        // steps below would run on a half-built scene.
        if (HasFatalFailure()) return;
        TableManager::LoadTableAsync();
        for (int i = 0; i < 20 && !TableManager::isDone(); ++i) Settle();
        ASSERT_TRUE(TableManager::isDone());
        BeforeScreensLoad();
        // Installed before the screens load, so hook calls made during loading are recorded too.
        // Only the trace is cleared afterwards; calls and sounds keep whatever loading added.
        InstallRecorders();
        LoadAllScreens();
        trace.clear();
    }
    void TearDown() override {
        // These hooks capture this fixture, so they are emptied before it goes away. Those set on
        // UIHooks are reset by the base teardown.
        UITop::SetHooks({});
        UIPause::SetHooks({});
        UISwipe::SetHooks({});
        ScreensTest::TearDown();
        LocalDataStorage::Close();
    }
    // The device's safe area and the like, before the first screen exists.
    virtual void BeforeScreensLoad() {}

    void InstallRecorders() {
        UITop::Hooks top;
        // Reads the member at call time, so a test can change the score after the screens have
        // loaded.
        top.GetCurrentLevelScore = [this] { return levelScore; };
        top.SetCurrentLevelGauge = [this](float gauge) { battleGauge = gauge; };
        UITop::SetHooks(top);

        UIPause::Hooks pause;
        pause.HideBanner = [this] { calls.push_back("HideBanner"); };
        pause.HideMiddleBanner = [this] { calls.push_back("HideMiddleBanner"); };
        pause.ResetSpawners = [this] { calls.push_back("ResetSpawners"); };
        pause.ResetBattleInfo = [this] { calls.push_back("ResetBattleInfo"); };
        pause.SetUsePaused = [this](bool value) {
            isUsePaused = value;
            calls.push_back(value ? "UsePaused" : "NotUsePaused");
        };
        pause.GetGamePlayTimer = [] { return 12.7f; };
        pause.SetGameEndDateTime = [this](DateTime) { calls.push_back("GameEnd"); };
        pause.SetScenePlayState = [this](ScenePlayState state) { SetState(state); };
        UIPause::SetHooks(pause);

        UISwipe::Hooks swipe;
        swipe.SetScenePlayState = [this](ScenePlayState state) { SetState(state); };
        UISwipe::SetHooks(swipe);

        UIHooks::currentScenePlayState = [this] { return state; };
        UIHooks::playOneShot = [this](const std::string& name) { sounds.push_back(name); };
    }
    // The pause and swipe hooks both end here, so one state is shared and each change also joins
    // the ordered call list.
    void SetState(ScenePlayState next) {
        state = next;
        calls.push_back(std::string("State:") + std::string(MnEnumName(next)));
    }

    template <class T>
    T* Screen(UIEntity& entity) {
        T* screen = entity.GetComponent<T>();
        // A missing component fails the test but does not stop it, so the caller still receives
        // null.
        EXPECT_NE(screen, nullptr) << entity.name;
        return screen;
    }
    bool TraceHas(const std::string& kind) const {
        for (const auto& line : trace)
            if (line["kind"] == kind) return true;
        return false;
    }
    int LogCount(const std::string& part) const {
        int n = 0;
        // Adds 0 or 1 per message, so a message containing the text twice counts once.
        for (const auto& [level, message] : log.lines) n += message.find(part) != std::string::npos;
        return n;
    }

    ScenePlayState state = ScenePlayState::ScenePlayStateLobby;
    std::int64_t levelScore = 0;
    // Stays at -1 until a screen first sends a gauge value.
    float battleGauge = -1.0f;
    bool isUsePaused = false;
    std::vector<std::string> calls;
    std::vector<std::string> sounds;
};

}  // namespace overlays_test
