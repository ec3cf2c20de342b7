#pragma once
// The games service (achievements and leaderboards) and what follows a link with Google.
// It owns the Google sign-in client that the link and the games service share, and it is the
// account's achievement sink: every unlock the account asks for goes to the games service.
//
// Screens are reached through hooks that the screen layer installs; a hook not installed is
// skipped (with a diagnostic), so the manager also runs headless in tests and tools.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/IAchievementSink.h"
#include "framework/MnSingleton.h"
#include "sdk/games/GamesClient.h"
#include "sdk/identity/SignInClient.h"
#include "services/Auth.h"

class Kel_GoogleManager : public MnSingleton<Kel_GoogleManager>, public IAchievementSink {
public:
    // The achievement group unlocked by a sign-in from the options screen.
    static constexpr int kSignInAchievementGroup = 17;
    // Texts of the games-service popup and of the link failure.
    static constexpr int kTextSignedIn = 135;
    static constexpr int kTextSignInFailed = 136;

    struct Hooks {
        std::function<void(int textNumber)> ShowCommonPopup;  // one OK button
        std::function<void(int textNumber)> ShowGameCenterPopup;
        std::function<void()> HideLoading;
        std::function<void()> RefreshOptions;
        // Runs the event-popup queue from its background-achievement step.
        std::function<void()> RunEventPopupFromBgAchievement;
        // The choice between the cloud profile and the device's copy.
        std::function<void()> ShowAccountChoice;
    };
    static void SetHooks(Hooks hooks);
    // The manager; IAchievementSink::Instance is the account's sink.
    using MnSingleton<Kel_GoogleManager>::Instance;
    // Settings of the clients made at the next creation (tests, tools); defaults otherwise.
    static void SetClientSettings(sdk::identity::SignInSettings signIn,
                                  sdk::games::GamesSettings games);

    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    // Games-service sign-in: silent for the automatic first one, interactive otherwise.
    void Login(bool isFirstLogin, bool isShowUI);
    void LogOut();
    // False whenever the device has no network; else whether the games service is signed in.
    bool IsLogIn() const;

    void ShowLeaderboard();
    void ShowAchievement();
    // Fire-and-forget: answers are only logged.
    void ReportLeaderboard(std::int64_t score, const std::string& leaderboardKey);
    // An empty key does nothing.
    void UnlockAchievement(const std::string& achievementKey) override;

    // The completion the options screen passes to Auth::LinkWithGoogle.
    void OnAccountLinkedCompleted(Platform::Auth::STATUS status);
    // The completion of the profile load that a link to another user starts.
    void OnDataLoadCompleted();

    sdk::identity::SignInClient* GetSignInClient() const { return mSignIn.get(); }
    sdk::games::GamesClient* GetGamesClient() const { return mGames.get(); }

    int gameCenterCallCount = 0;

private:
    static Hooks& InstalledHooks();
    // Unlocks every achievement whose condition the player meets now.
    void UnlockReachedAchievements();

    std::unique_ptr<sdk::identity::SignInClient> mSignIn;
    std::unique_ptr<sdk::games::GamesClient> mGames;
};
