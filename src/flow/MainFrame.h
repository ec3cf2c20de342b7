#pragma once
// The root object of the game's scene. At creation it prepares the encrypted preference store,
// creates the managers in their start order (the list in CreateManagers is that order), then
// runs the start-up chain:
//
//   language table → connectivity gate → country → server time → backend check → anonymous
//   sign-in → profile and configuration (both) → configuration in force → all other tables
//   → the scene flow's intro state.
//
// Without network and without a profile saved on this device, or when the backend's
// dependency check fails, a message says so and its OK quits the app; nothing else starts.
// A failed cloud read of the profile or the configuration leaves the game on the loading
// screen. It keeps two clocks the others read: the seconds since the server time was fetched
// (GameInfo::GetServerTime) and the foreground play time since start (attribution).
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "framework/MnSingleton.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine
namespace Platform {
struct AuthArgs;
}
class MainCamera;

class MainFrame : public MnSingleton<MainFrame> {
public:
    // Managers of the start order whose classes belong to layers that install them (battle,
    // ads, notifications). An empty slot is skipped with a diagnostic.
    struct ManagerHooks {
        std::function<void()> PlayerStateManager;  // also creates BallSpawnManager
        std::function<void()> CharacterManager;
        std::function<void()> BallSpawnManager;
        std::function<void()> CoinSpawnManager;
        std::function<void()> NotificationManager;
        std::function<void()> Kel_AdmobManager;
        std::function<void()> XAdmobManager;
    };
    static void SetManagerHooks(ManagerHooks hooks);
    static const ManagerHooks& GetManagerHooks();

    // Text numbers of the start-up's messages.
    static constexpr int kTextNoNetwork = 138;
    static constexpr int kTextConnecting = 11;

    // --- Set by the scene before the object wakes ---
    engine::Ref<engine::Image> introBackground;  // full-screen picture faded in at the end
    engine::Ref<engine::Image> splashImage;      // the splash; the labels below sit on it
    engine::Ref<MainCamera> mainCamera;
    engine::Ref<engine::Text> version;
    engine::Ref<engine::GameObject> m_loading;  // the loading group: text and bar
    engine::Ref<engine::Text> m_loadingText;
    engine::Ref<engine::Image> m_loadingbar;  // fill 0..1 is the progress

    // --- Run time ---
    int loadCount = 0;                 // completions counted by the data-load gate
    bool startedTimer = false;         // the two clocks run
    bool isStarted = false;            // from creation until the server time first arrived
    double gameAccumulateTimer = 0.0;  // seconds since the server time was last fetched
    double gamePlayTimer = 0.0;        // seconds in the foreground since start
    bool isPaused = false;             // a resume has completed since start

    // Runs the creation steps and starts the chain.
    void Kel_OnAwake() override;
    // The clocks, in real (unscaled) seconds: the time scale slows play, not the clock.
    void Kel_OnUpdate(float deltaTime) override;
    void Kel_OnDestroy() override;

    // A message over whatever shows (a fresh copy of the common popup, as the screens may not
    // be loaded yet) whose OK quits the app.
    void ShowCommonPopup(int textNumber);
    // The data-load gate: the completion of both the profile and the configuration load.
    void OnDataLoadCompleted();
    // The backend's dependency check answered (FirebaseManager's status numbers).
    void OnFirebaseInitialized(int status);
    // The message of a failed dependency check: 145–151; 147 for any status it doesn't name.
    static int TextNumberForDependencyStatus(int status);

    // The loading group, for the start-up and the intro.
    void SetLoadingText(int textNumber);
    void SetLoadingProgress(float fraction);
    // Hides the splash (with the labels on it) and the intro picture.
    void HideStartupPictures();

    // Connects the screens and the review prompt to the managers of the layers above them
    // (sounds, the popup chain's conditions, the stored store visit, the scene state). Done at
    // creation; tests call it on a root object that never woke.
    void InstallScreenHooks();

    // --- Leaving and coming back (MainFramePause.cpp) ---
    // Losing focus opens the pause screen during a level (the pause rule); gaining it does
    // nothing.
    void OnApplicationFocus(bool focus);
    // To the background: the engine reports a focus loss as this pause too, so the pause rule
    // runs first; then the return notification is scheduled and the clocks stop. Back: the
    // pause rule, the notification cancelled, the server time fetched again (nothing before
    // start-up fetched it the first time).
    void OnApplicationPause(bool pause) override;
    // Schedules the return notification as a trip to the background does; the clocks stay.
    void OnApplicationQuit() override;
    // Fetches the server time after a resume; its answer restarts the clocks from 0 and marks
    // the resume for the offline earnings.
    void OnPauseServerTimeLoad();
    // Milliseconds from `nowLocal` (the device's wall-clock time) to the return notification:
    // 8 hours, or 09:00 of the next morning when those 8 hours end at 21:00 or later or before
    // 09:00 (the day after the mark when the mark is still today, else the mark's own day).
    static std::int64_t ReturnNotificationDelay(std::chrono::local_seconds nowLocal);

private:
    void ApplyPauseRule();
    void ScheduleReturnNotification();
    void CreateManagers();
    engine::Routine FirstLoadTable();
    void LoadServerData();
    void OnServerTimeLoaded();
    void OnAuthStateChanged(const Platform::AuthArgs& args);
    engine::Routine LoadTable();

    int _authHandler = 0;
    // The tables and the intro follow the first completed sign-in only; a later change of the
    // signed-in user (account linking) reloads the profile through its own path.
    bool _dataGateOpened = false;
};
