/*
 * Signs the player in to the games service, sends it scores and achievement unlocks, and finishes
 * the account side of a link. A completed link enters at OnAccountLinkedCompleted: the same user
 * goes straight on to an interactive Login and a save, while another user's data is loaded first
 * and the work continues in OnDataLoadCompleted. Sign-in answers drive the screens through the
 * shared hooks and use up pending requests kept in GameInfo. The clients exist only between
 * Kel_OnAwake and Kel_OnDestroy; outside that span Login, reports and unlocks do nothing.
 */
#include "services/Kel_GoogleManager.h"

#include <optional>
#include <utility>

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "services/FirebaseManager.h"

namespace {

using sdk::games::GamesStatus;

struct ClientSettings {
    sdk::identity::SignInSettings signIn;
    sdk::games::GamesSettings games;
};

// Kept inside a function so it is built on first use and can be filled before a manager exists.
// Kel_OnAwake reads it without clearing it, so one override serves later creations too.
std::optional<ClientSettings>& SettingsOverride() {
    static std::optional<ClientSettings> settings;
    return settings;
}

// The account keeps "null" or an empty text for "none".
bool IsNone(const std::string& text) {
    return text.empty() || text == "null";
}

void Run(const std::function<void()>& hook, const char* name) {
    if (hook)
        hook();
    else
        MnDebug::Log(std::string("[Kel_GoogleManager] No screen hook for ") + name + ".");
}

// Logs the text number as well, so a run without screens still shows which message the player
// would have seen.
void Run(const std::function<void(int)>& hook, const char* name, int textNumber) {
    if (hook)
        hook(textNumber);
    else
        MnDebug::Log(std::string("[Kel_GoogleManager] No screen hook for ") + name +
                     ". text : " + std::to_string(textNumber));
}

sdk::games::GamesSettings DefaultGamesSettings() {
    sdk::games::GamesSettings settings;
    // Scores to any other board are refused, as a console configuration would.
    const std::string ids[] = {Defines::leaderboard_GoogleLevel(),
                               Defines::leaderboard_GoogleScore(),
                               Defines::leaderboard_GoogleballDestroy()};
    // The boards are listed all or nothing: if one of the three ids is empty, none is added and
    // the settings keep their default list, rather than naming only some of the boards.
    bool complete = true;
    for (const std::string& id : ids) complete = complete && !id.empty();
    if (complete)
        for (const std::string& id : ids) settings.leaderboards.push_back({id, id});
    return settings;
}

}  // namespace

Kel_GoogleManager::Hooks& Kel_GoogleManager::InstalledHooks() {
    static Hooks hooks;
    return hooks;
}

void Kel_GoogleManager::SetHooks(Hooks hooks) {
    InstalledHooks() = std::move(hooks);
}

void Kel_GoogleManager::SetClientSettings(sdk::identity::SignInSettings signIn,
                                          sdk::games::GamesSettings games) {
    SettingsOverride() = ClientSettings{std::move(signIn), std::move(games)};
}

void Kel_GoogleManager::Kel_OnAwake() {
    DontDestroyOnLoad();
    // The stand-in has no debug log or platform switch: it is the only social platform.
    if (SettingsOverride()) {
        mSignIn = std::make_unique<sdk::identity::SignInClient>(SettingsOverride()->signIn);
        // The games client is handed the sign-in client itself, so the sign-in client has to be
        // made first and, in Kel_OnDestroy, released last.
        mGames = std::make_unique<sdk::games::GamesClient>(*mSignIn, SettingsOverride()->games);
    } else {
        mSignIn = std::make_unique<sdk::identity::SignInClient>();
        mGames = std::make_unique<sdk::games::GamesClient>(*mSignIn, DefaultGamesSettings());
    }
    IAchievementSink::SetInstance(this);
}

void Kel_GoogleManager::Kel_OnDestroy() {
    // Withdraws only its own registration; a sink that has replaced this one in the meantime stays
    // installed.
    if (&IAchievementSink::Instance() == this) IAchievementSink::SetInstance(nullptr);
    mGames.reset();
    mSignIn.reset();
}

void Kel_GoogleManager::Login(bool isFirstLogin, bool isShowUI) {
    if (!mGames) return;
    ++gameCenterCallCount;
    // The answer can arrive after the manager is gone, so the callback holds a Ref and tests it
    // before touching any member.
    engine::Ref<Kel_GoogleManager> self(this);
    // The automatic sign-in at start never asks the player; the others may.
    mGames->Authenticate(!isFirstLogin, [self, isFirstLogin, isShowUI](GamesStatus status) {
        if (!self) return;
        const Hooks& hooks = InstalledHooks();
        auto* analytics = Kel_FirebaseAnalyticsManager::Instance();
        if (status != GamesStatus::Success) {
            MnDebug::Log(std::string("[Kel_GoogleManager] Games sign-in failed: ") +
                         sdk::games::ToString(status));
            // A failed automatic attempt ends here with just the log line: no analytics event, no
            // popup and no HideLoading. An interactive failure goes on to report all three.
            if (isFirstLogin) return;
            analytics->LogEventGameCenterAuto(GameInfo::account.uid,
                                              Kel_FirebaseAnalyticsManager::GameCenterEvent::N);
            Run(hooks.HideLoading, "HideLoading");
            Run(hooks.ShowGameCenterPopup, "ShowGameCenterPopup", kTextSignInFailed);
            return;
        }
        analytics->LogEventGameCenterAuto(GameInfo::account.uid,
                                          Kel_FirebaseAnalyticsManager::GameCenterEvent::Y);
        // isShowUI counts only for an interactive sign-in: Login(true, true) shows no popup, while
        // Login(false, false) skips this block but still hides the loading screen below.
        if (isShowUI && !isFirstLogin) {
            Run(hooks.ShowGameCenterPopup, "ShowGameCenterPopup", kTextSignedIn);
            Run(hooks.RefreshOptions, "RefreshOptions");
            if (auto key = TableManager::GetAchievementkey(kSignInAchievementGroup))
                self->UnlockAchievement(*key);
            Run(hooks.RunEventPopupFromBgAchievement, "RunEventPopupFromBgAchievement");
        }
        if (!isFirstLogin) Run(hooks.HideLoading, "HideLoading");
        self->UnlockReachedAchievements();
        // These two flags are requests left waiting for a sign-in. They are cleared only after
        // success, so a request survives a failed attempt and is served by the next one that
        // works.
        if (GameInfo::isShowLeaderboard) {
            self->ShowLeaderboard();
            GameInfo::isShowLeaderboard = false;
        }
        if (GameInfo::isShowAchievement) {
            self->ShowAchievement();
            GameInfo::isShowAchievement = false;
        }
    });
}

void Kel_GoogleManager::LogOut() {
    if (mGames) mGames->SignOut();
}

bool Kel_GoogleManager::IsLogIn() const {
    if (!Kel_Utils::IsNetworkConnected()) return false;
    return mGames && mGames->IsAuthenticated();
}

void Kel_GoogleManager::ShowLeaderboard() {
    if (mGames) mGames->ShowLeaderboards();
}

void Kel_GoogleManager::ShowAchievement() {
    if (mGames) mGames->ShowAchievements();
}

void Kel_GoogleManager::ReportLeaderboard(std::int64_t score, const std::string& leaderboardKey) {
    if (!mGames) return;
    // The key is captured by value because the caller's string may be gone when the answer comes.
    // The callback uses nothing of the manager, so it needs no Ref.
    mGames->ReportScore(leaderboardKey, score,
                        [leaderboardKey](const sdk::games::ReportResult& result) {
                            MnDebug::Log("[Kel_GoogleManager] ReportLeaderboard " + leaderboardKey +
                                         " : " + sdk::games::ToString(result.status));
                        });
}

void Kel_GoogleManager::UnlockAchievement(const std::string& achievementKey) {
    if (achievementKey.empty() || !mGames) return;
    mGames->UnlockAchievement(
        achievementKey, [achievementKey](const sdk::games::ReportResult& result) {
            MnDebug::Log("[Kel_GoogleManager] UnlockAchievement " + achievementKey + " : " +
                         sdk::games::ToString(result.status));
        });
}

void Kel_GoogleManager::UnlockReachedAchievements() {
    for (const std::string& key : TableManager::GetAchievementKeys()) UnlockAchievement(key);
}

void Kel_GoogleManager::OnAccountLinkedCompleted(Platform::Auth::STATUS status) {
    FirebaseManager* firebase = FirebaseManager::ExistingInstance();
    const sdk::backend::UserPtr user = firebase ? firebase->GetFirebaseUser() : nullptr;
    if (!user) {
        MnDebug::LogError("[Kel_GoogleManager] OnAccountLinkedCompleted: no signed-in user.");
        return;
    }
    const Hooks& hooks = InstalledHooks();
    // Relies on the numeric order of STATUS: values below SUCCESS are failures, and SUCCESS or
    // anything above it continues with the link.
    if (status < Platform::Auth::STATUS::SUCCESS) {
        Run(hooks.ShowCommonPopup, "ShowCommonPopup", kTextSignInFailed);
        Run(hooks.HideLoading, "HideLoading");
        return;
    }
    Account& account = GameInfo::account;
    // The account's uid already follows the signed-in user, so the user the link started
    // from is what tells a first link apart from a Google account owned by another user.
    std::string before = firebase->GetAuth() ? firebase->GetAuth()->UserIdBeforeLink() : "";
    // Without a recorded user from before the link, the account's own uid is the best starting
    // point left for the comparison.
    if (before.empty()) before = account.uid;
    // With "A" before the link and "B" signed in now, "B" is only noted in uidWithFirebase and its
    // data loaded; account.uid is not overwritten here. With "A" on both sides the block is
    // skipped and the account is updated and saved at once.
    if (user->UserId() != before) {
        account.uidWithFirebase = user->UserId();
        account.emailWithFirebase = user->Email();
        engine::Ref<Kel_GoogleManager> self(this);
        LocalDataStorage::LoadPlayerData(user->UserId(), [self] {
            if (self) self->OnDataLoadCompleted();
        });
        return;
    }
    Login(false, true);
    account.uid = user->UserId();
    account.email = user->Email();
    LocalDataStorage::SavePlayerData(account.uid);
}

void Kel_GoogleManager::OnDataLoadCompleted() {
    // Two differing profiles need the player's decision, so nothing is filled in, saved or signed
    // in on this path.
    if (GameInfo::isDifferentAccount) {
        Run(InstalledHooks().ShowAccountChoice, "ShowAccountChoice");
        return;
    }
    Account& account = GameInfo::account;
    // Only gaps are filled: a uid of "null" or "" takes the linked user's, an existing one stays.
    // This must come before the save, which uses the uid as its key.
    if (IsNone(account.uid)) account.uid = account.uidWithFirebase;
    if (IsNone(account.email)) account.email = account.emailWithFirebase;
    LocalDataStorage::SavePlayerData(account.uid);
    Login(false, true);
}
