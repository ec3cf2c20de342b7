#pragma once
// The games service stand-in: a player signed in through the sign-in stand-in unlocks
// achievements and posts scores to leaderboards, kept per account in the data folder
// (GamesStore.h), and can open the service's achievement and leaderboard screens.
//
// Sign-in: Authenticate(interactive) takes the sign-in stand-in's account: silently the current
// or remembered one; interactively, when there is none, by asking the player (its picker). The
// service checks the id token it gets and keys everything by the token's account id. Offline
// runs (RunSettings::offline) can't sign in; a player already signed in keeps playing.
//
// Ids: with lists of achievements and leaderboards in the settings, other ids are refused as
// UnknownId (as ids missing from a console configuration are); with empty lists any non-empty
// id is accepted. Scores are higher-is-better; each board keeps the player's best.
//
// Screens: with a screen (ScreenMode; by default unless the run is headless) ShowAchievements
// and ShowLeaderboards open a list (GamesListScreen.h) that its close button or the back key
// closes; headless they trace the screen as shown and closed at once. Both write
// {"kind":"screen","name":…,"op":"show"|"hide"}.
//
// Every answer arrives on the main thread in a later frame, never inside the call; reports and
// sign-in also write {"kind":"games",…} trace lines. The sign-in client must outlive this one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/identity/ScreenKit.h"

namespace sdk::identity {
class SignInClient;
}

namespace sdk::games {

enum class GamesStatus {
    Success = 0,
    NotSignedIn = 1,         // no player (or a silent sign-in found no account)
    Canceled = 2,            // the player closed the account picker
    SignInFailed = 3,        // the sign-in gave no usable token
    NetworkUnavailable = 4,  // offline: no sign-in
    UnknownId = 5,           // not one of the configured achievements or leaderboards
    InvalidArgument = 6,     // an empty id
    Busy = 7,                // a sign-in, or a screen, is already open
    StorageFailed = 8,       // the records could not be read or written
};
const char* ToString(GamesStatus status);

struct AchievementInfo {
    std::string id;
    std::string name;  // shown in the list; empty: the id
};
struct LeaderboardInfo {
    std::string id;
    std::string name;
};

// The service's words on its screens.
struct GamesTexts {
    std::string achievementsTitle = "Achievements";
    std::string leaderboardsTitle = "Leaderboards";
    std::string unlocked = "Unlocked";
    std::string locked = "Locked";
    std::string noScore = "-";
    std::string close = "Close";
};

struct GamesSettings {
    std::string dataDir;  // empty: RunSettings::dataDir
    ScreenMode screens = ScreenMode::Auto;
    std::vector<AchievementInfo> achievements;  // empty: any id
    std::vector<LeaderboardInfo> leaderboards;  // empty: any id
    GamesTexts texts;
};

struct AchievementState {
    std::string id;
    std::string name;
    bool unlocked = false;
    std::int64_t unlockedAt = 0;  // Unix seconds; 0 while locked
};

// The answer to a report: `changed` when the achievement was newly unlocked or the score became
// the new best; `best` is the board's best after a score report.
struct ReportResult {
    GamesStatus status = GamesStatus::Success;
    bool changed = false;
    std::int64_t best = 0;
};

class GamesClient {
public:
    using StatusCallback = std::function<void(GamesStatus)>;
    using ReportCallback = std::function<void(const ReportResult&)>;

    static constexpr const char* kAchievementsScreen = "GamesAchievements";
    static constexpr const char* kLeaderboardsScreen = "GamesLeaderboards";

    GamesClient(identity::SignInClient& signIn, GamesSettings settings = {});
    ~GamesClient();
    GamesClient(const GamesClient&) = delete;
    GamesClient& operator=(const GamesClient&) = delete;

    void Authenticate(bool interactive, StatusCallback done);
    // Signs the player out of the games service (the sign-in stand-in stays signed in).
    void SignOut();
    bool IsAuthenticated() const;
    // The signed-in player's account id; empty while signed out.
    const std::string& PlayerId() const;

    // Idempotent: unlocking an unlocked achievement succeeds with changed = false.
    void UnlockAchievement(const std::string& achievementId, ReportCallback done = {});
    void ReportScore(const std::string& leaderboardId, std::int64_t score,
                     ReportCallback done = {});

    // The configured achievements (locked or not) and any other unlocked ones, for the player.
    void LoadAchievements(std::function<void(GamesStatus, std::vector<AchievementState>)> done);
    // The player's best on a board; none before the first score.
    void LoadBestScore(const std::string& leaderboardId,
                       std::function<void(GamesStatus, std::optional<std::int64_t>)> done);

    // `closed` runs when the screen has closed (Success), or at once with the failure.
    void ShowAchievements(StatusCallback closed = {});
    void ShowLeaderboards(StatusCallback closed = {});
    // One of the service's screens is open.
    bool IsShowingScreen() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace sdk::games
