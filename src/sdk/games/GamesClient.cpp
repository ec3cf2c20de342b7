/*
 * Signs a player in through the sign-in client and keeps that player's achievements and scores in
 * a local database. Authenticate turns a verified id token into an account id; reports, loads and
 * list screens then use that id as the key to their rows, and answer NotSignedIn without it.
 * Database work is done inside the call, while the answer is posted to the main-thread queue. The
 * state sits behind a shared pointer that callbacks hold weakly, so answers still pending when the
 * client is destroyed are dropped. An open list screen is remembered in the same state and blocks
 * a second one.
 */
#include "sdk/games/GamesClient.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/Scene.h"
#include "engine/Trace.h"
#include "engine/replay/Tape.h"
#include "sdk/backend/IdToken.h"
#include "sdk/games/GamesListScreen.h"
#include "sdk/games/GamesStore.h"
#include "sdk/identity/SignInClient.h"

namespace sdk::games {

// These words are written into the trace lines as the status, so changing one changes the trace
// output.
const char* ToString(GamesStatus status) {
    switch (status) {
        case GamesStatus::Success:
            return "success";
        case GamesStatus::NotSignedIn:
            return "not_signed_in";
        case GamesStatus::Canceled:
            return "canceled";
        case GamesStatus::SignInFailed:
            return "sign_in_failed";
        case GamesStatus::NetworkUnavailable:
            return "network_unavailable";
        case GamesStatus::UnknownId:
            return "unknown_id";
        case GamesStatus::InvalidArgument:
            return "invalid_argument";
        case GamesStatus::Busy:
            return "busy";
        case GamesStatus::StorageFailed:
            return "storage_failed";
    }
    // Reached only by a value outside the enum, since the switch returns for every named status.
    return "storage_failed";
}

// Owned by the client; queued answers and sign-in or screen callbacks reach it through weak
// pointers, so they can tell when the client has gone.
struct GamesClient::State {
    identity::SignInClient* signIn = nullptr;
    GamesSettings settings;
    std::unique_ptr<GamesStore> store;
    // True from the moment a sign-in is handed on until its result arrives; a second Authenticate
    // meanwhile gets Busy.
    bool authenticating = false;
    // Set together with playerId once the token is verified, and cleared together with it in
    // SignOut, so reads and writes made behind this flag have an account to key by.
    bool authenticated = false;
    std::string playerId;
    engine::Ref<GamesListScreen> screen;

    std::string DataDir() const {
        return settings.dataDir.empty() ? engine::RunSettings::Current().dataDir : settings.dataDir;
    }
    // Opened on first use; a failed open is tried again by the next call.
    GamesStore* Store() {
        // An open store is reused for the client's lifetime, so a later change of the data folder
        // has no effect on it.
        if (store) return store.get();
        const std::string dir = DataDir();
        // With no data folder there is nowhere to keep records; callers turn the null into
        // StorageFailed.
        if (dir.empty()) return nullptr;
        std::string error;
        store = GamesStore::Open(dir + "/games/games.db", &error);
        if (!store) engine::Log::Error("[GamesService] " + error);
        return store.get();
    }
    // Works on both configured lists, as their entries have an id. The pointer leads into the list
    // itself and holds only while the list is unchanged; null means no such id.
    template <class List>
    static const typename List::value_type* Find(const List& list, const std::string& id) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.id == id; });
        return it == list.end() ? nullptr : &*it;
    }
    // Why a report with this id can't be taken, or Success.
    template <class List>
    GamesStatus CheckReport(const List& known, const std::string& id) const {
        // The order decides which failure is reported: an empty id while signed out gives
        // NotSignedIn, not InvalidArgument. With "a" as the only configured id, "b" gives
        // UnknownId; with nothing configured, "b" passes.
        if (!authenticated) return GamesStatus::NotSignedIn;
        if (id.empty()) return GamesStatus::InvalidArgument;
        if (!known.empty() && !Find(known, id)) return GamesStatus::UnknownId;
        return GamesStatus::Success;
    }
};

namespace {

using StatePtr = std::shared_ptr<GamesClient::State>;

// The time comes through the replay tape rather than straight from the system clock. The cast
// drops the fraction, so 12.9 seconds becomes 12.
std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               engine::replay::Tape::SystemNow().time_since_epoch())
        .count();
}

// Runs `fn` on the main thread in a later frame, unless the client is gone by then.
template <class Fn>
void Later(const StatePtr& state, Fn fn) {
    // A weak pointer keeps a queued answer from prolonging the state's life. The posted lambda is
    // mutable because some answers move their data out when they run.
    std::weak_ptr<GamesClient::State> weak = state;
    engine::Engine::Current().GetMainThreadQueue().Post([weak, fn = std::move(fn)]() mutable {
        if (weak.lock()) fn();
    });
}

void TraceSignIn(GamesStatus status) {
    engine::Trace::Emit("games", {{"op", "sign_in"}, {"status", ToString(status)}});
}

// Narrows the provider's outcomes to the service's own. A rejected email and a general failure
// become one status, and a provider that is already busy is reported as Busy.
GamesStatus FromSignIn(identity::SignInStatus status) {
    using identity::SignInStatus;
    switch (status) {
        case SignInStatus::Success:
            return GamesStatus::Success;
        case SignInStatus::Canceled:
            return GamesStatus::Canceled;
        case SignInStatus::SignInRequired:
            return GamesStatus::NotSignedIn;
        case SignInStatus::InProgress:
            return GamesStatus::Busy;
        case SignInStatus::InvalidEmail:
        case SignInStatus::Failed:
            return GamesStatus::SignInFailed;
    }
    return GamesStatus::SignInFailed;
}

// Merges the configured achievements with the stored unlocks. With a and b configured and b and x
// stored, the result is a locked, b unlocked, then x unlocked under its id as name. On a storage
// failure the list is empty and only the status tells that apart from having no achievements.
std::vector<AchievementState> Achievements(GamesClient::State& s, GamesStatus* status) {
    std::vector<AchievementState> out;
    GamesStore* store = s.Store();
    auto unlocked = store ? store->UnlockedAchievements(s.playerId) : std::nullopt;
    if (!unlocked) {
        *status = GamesStatus::StorageFailed;
        return out;
    }
    // Configured entries go in first, locked and with time 0, so they keep the order of the
    // settings whatever was unlocked first.
    for (const AchievementInfo& a : s.settings.achievements)
        out.push_back({a.id, a.name.empty() ? a.id : a.name, false, 0});
    for (const GamesStore::Unlocked& u : *unlocked) {
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const AchievementState& a) { return a.id == u.achievement; });
        // An unlock whose id is not configured, for example one stored under earlier settings, is
        // still listed after the configured ones.
        if (it == out.end()) {
            out.push_back({u.achievement, u.achievement, false, 0});
            // The push_back may have moved the vector's storage, so the iterator has to be taken
            // anew before it is written through.
            it = out.end() - 1;
        }
        it->unlocked = true;
        it->unlockedAt = u.unlockedAt;
    }
    *status = GamesStatus::Success;
    return out;
}

// Configured boards come first in settings order, followed by other boards the player has a score
// on, in the store's order by id. As with achievements, a failed read leaves the list empty and
// sets the status.
std::vector<ListRow> LeaderboardRows(GamesClient::State& s, GamesStatus* status) {
    std::vector<ListRow> rows;
    GamesStore* store = s.Store();
    auto bests = store ? store->BestScores(s.playerId) : std::nullopt;
    if (!bests) {
        *status = GamesStatus::StorageFailed;
        return rows;
    }
    // An empty optional means no score yet, which keeps a real best of 0 apart: that one is shown
    // as "0", a missing one as the noScore text.
    auto bestOf = [&](const std::string& id) -> std::optional<std::int64_t> {
        for (const GamesStore::Best& b : *bests)
            if (b.leaderboard == id) return b.best;
        return std::nullopt;
    };
    for (const LeaderboardInfo& board : s.settings.leaderboards) {
        auto best = bestOf(board.id);
        rows.push_back({board.name.empty() ? board.id : board.name,
                        best ? std::to_string(*best) : s.settings.texts.noScore});
    }
    for (const GamesStore::Best& b : *bests)
        if (!GamesClient::State::Find(s.settings.leaderboards, b.leaderboard))
            rows.push_back({b.leaderboard, std::to_string(b.best)});
    *status = GamesStatus::Success;
    return rows;
}

}  // namespace

GamesClient::GamesClient(identity::SignInClient& signIn, GamesSettings settings)
    : m_state(std::make_shared<State>()) {
    m_state->signIn = &signIn;
    m_state->settings = std::move(settings);
}

// An open screen is taken down with the client. Its closing callback can't reach the caller any
// more: its answer needs the state, which goes away with the client.
GamesClient::~GamesClient() {
    if (GamesListScreen* screen = m_state->screen.Get())
        screen->gameObject()->GetScene().Destroy(screen->gameObject());
}

// Checks what can fail locally first, then hands over to the provider; signedIn finishes the
// attempt on whichever path was taken. A failed attempt does not sign out a player who was already
// authenticated.
void GamesClient::Authenticate(bool interactive, StatusCallback done) {
    State& s = *m_state;
    auto fail = [&](GamesStatus status) {
        Later(m_state, [status, done = std::move(done)] {
            TraceSignIn(status);
            if (done) done(status);
        });
    };
    if (s.authenticating) return fail(GamesStatus::Busy);
    if (engine::RunSettings::Current().offline) return fail(GamesStatus::NetworkUnavailable);
    // Opening the store before the provider is asked means a player is not put through a sign-in
    // whose records could not be kept.
    if (!s.Store()) return fail(GamesStatus::StorageFailed);
    s.authenticating = true;

    std::weak_ptr<State> weak = m_state;
    // The callback may arrive after the client is destroyed; it then returns without calling
    // `done`.
    auto signedIn = [weak, done = std::move(done)](const identity::SignInResult& r) {
        StatePtr state = weak.lock();
        if (!state) return;
        // Cleared before the outcome is looked at, so a failed or canceled sign-in doesn't leave
        // later attempts stuck on Busy, and `done` may itself call Authenticate again.
        state->authenticating = false;
        GamesStatus status = FromSignIn(r.status);
        if (status == GamesStatus::Success) {
            // The service trusts the provider's token, not the app's word.
            std::string why;
            auto claims = backend::VerifyIdToken(state->DataDir(), r.idToken, &why);
            if (claims) {
                state->authenticated = true;
                // The verified subject, not the account id in the provider's result, becomes the
                // key of the player's rows.
                state->playerId = claims->sub;
            } else {
                engine::Log::Warning("[GamesService] the sign-in token was refused: " + why);
                status = GamesStatus::SignInFailed;
            }
        }
        TraceSignIn(status);
        // Called directly here, since this code already runs in a callback; the shortcut for a
        // current token below goes through Later to keep that true.
        if (done) done(status);
    };

    identity::SignInClient& provider = *s.signIn;
    if (provider.IsSignedIn()) {
        // A current token that still holds needs no new sign-in.
        if (backend::VerifyIdToken(s.DataDir(), provider.CurrentIdToken(), nullptr)) {
            // Shaped like a provider answer so that this path ends in the same callback as the
            // others, where the token is verified once more and the player id is set.
            identity::SignInResult current;
            current.status = identity::SignInStatus::Success;
            current.idToken = provider.CurrentIdToken();
            current.email = provider.CurrentEmail();
            current.accountId = provider.CurrentAccountId();
            Later(m_state, [signedIn = std::move(signedIn), current] { signedIn(current); });
            return;
        }
        // The provider has an account but its token no longer verifies, so a silent sign-in is
        // tried even when the caller allowed an interactive one.
        provider.SignInSilently(std::move(signedIn));
    } else if (interactive) {
        provider.SignIn(std::move(signedIn));
    } else {
        provider.SignInSilently(std::move(signedIn));
    }
}

// Does nothing, and traces nothing, when no player is signed in. Stored records stay and are found
// again when the same account returns.
void GamesClient::SignOut() {
    State& s = *m_state;
    if (!s.authenticated) return;
    s.authenticated = false;
    s.playerId.clear();
    engine::Trace::Emit("games", {{"op", "sign_out"}, {"status", "success"}});
}

bool GamesClient::IsAuthenticated() const {
    return m_state->authenticated;
}
const std::string& GamesClient::PlayerId() const {
    return m_state->playerId;
}

// The unlock is written and traced before this returns; only the answer waits for a later frame. A
// load made right after the call therefore already sees it.
void GamesClient::UnlockAchievement(const std::string& achievementId, ReportCallback done) {
    State& s = *m_state;
    ReportResult result;
    result.status = s.CheckReport(s.settings.achievements, achievementId);
    if (result.status == GamesStatus::Success) {
        GamesStore* store = s.Store();
        // Empty both when the store can't be opened and when the write fails; false is a success
        // that changed nothing, because the achievement was already unlocked.
        auto fresh = store ? store->Unlock(s.playerId, achievementId, UnixNow()) : std::nullopt;
        if (fresh)
            result.changed = *fresh;
        else
            result.status = GamesStatus::StorageFailed;
    }
    engine::Trace::Emit("games", {{"op", "unlock"},
                                  {"achievement", achievementId},
                                  {"status", ToString(result.status)},
                                  {"changed", result.changed}});
    Later(m_state, [result, done = std::move(done)] {
        if (done) done(result);
    });
}

// A score that doesn't beat the best is still a Success: with a best of 50, reporting 40 answers
// changed = false and best = 50. On a failure `best` stays 0, so check the status before using it.
void GamesClient::ReportScore(const std::string& leaderboardId, std::int64_t score,
                              ReportCallback done) {
    State& s = *m_state;
    ReportResult result;
    result.status = s.CheckReport(s.settings.leaderboards, leaderboardId);
    if (result.status == GamesStatus::Success) {
        GamesStore* store = s.Store();
        auto outcome =
            store ? store->ReportScore(s.playerId, leaderboardId, score, UnixNow()) : std::nullopt;
        if (outcome) {
            result.changed = outcome->improved;
            result.best = outcome->best;
        } else {
            result.status = GamesStatus::StorageFailed;
        }
    }
    engine::Trace::Emit("games", {{"op", "score"},
                                  {"leaderboard", leaderboardId},
                                  {"score", score},
                                  {"status", ToString(result.status)},
                                  {"changed", result.changed}});
    Later(m_state, [result, done = std::move(done)] {
        if (done) done(result);
    });
}

// The list is a snapshot taken during the call; an unlock made before the answer arrives is not in
// it.
void GamesClient::LoadAchievements(
    std::function<void(GamesStatus, std::vector<AchievementState>)> done) {
    State& s = *m_state;
    GamesStatus status = GamesStatus::NotSignedIn;
    std::vector<AchievementState> list;
    if (s.authenticated) list = Achievements(s, &status);
    Later(m_state, [status, list = std::move(list), done = std::move(done)]() mutable {
        if (done) done(status, std::move(list));
    });
}

// No score yet is a Success with an empty value; StorageFailed is kept for a read that did not
// work.
void GamesClient::LoadBestScore(
    const std::string& leaderboardId,
    std::function<void(GamesStatus, std::optional<std::int64_t>)> done) {
    State& s = *m_state;
    GamesStatus status = s.CheckReport(s.settings.leaderboards, leaderboardId);
    std::optional<std::int64_t> best;
    if (status == GamesStatus::Success) {
        GamesStore* store = s.Store();
        // Two optionals are nested here: the outer one is empty on a failed read, the inner one
        // when the board has no score.
        auto read = store ? store->BestScore(s.playerId, leaderboardId) : std::nullopt;
        if (read)
            best = *read;
        else
            status = GamesStatus::StorageFailed;
    }
    Later(m_state, [status, best, done = std::move(done)] {
        if (done) done(status, best);
    });
}

namespace {

// Opens one of the service's lists, or traces it as shown and closed in a headless run.
void ShowList(const StatePtr& state, const char* name, const std::string& title,
              std::vector<ListRow> rows, GamesClient::StatusCallback closed) {
    engine::Trace::Emit("screen", {{"name", name}, {"op", "show"}});
    // `name` is kept as a bare pointer until the screen closes, so it must be a string that lives
    // that long; both callers pass the class's constants.
    auto finish = [name, closed = std::move(closed)] {
        engine::Trace::Emit("screen", {{"name", name}, {"op", "hide"}});
        if (closed) closed(GamesStatus::Success);
    };
    // Without screens the reference in the state is never filled, so such a run doesn't answer
    // Busy for a list already shown.
    if (!ShowsScreens(state->settings.screens)) {
        Later(state, std::move(finish));
        return;
    }
    std::weak_ptr<GamesClient::State> weak = state;
    state->screen = GamesListScreen::Open(engine::Engine::Current().GetScene(), name, title, rows,
                                          state->settings.texts.close,
                                          [weak, finish = std::move(finish)]() mutable {
                                              StatePtr s = weak.lock();
                                              if (!s) return;
                                              // Cleared before the caller's callback is queued, so
                                              // `closed` can open the next list without getting
                                              // Busy.
                                              s->screen.Reset();
                                              Later(s, std::move(finish));
                                          });
}

}  // namespace

void GamesClient::ShowAchievements(StatusCallback closed) {
    State& s = *m_state;
    GamesStatus status = s.authenticated ? GamesStatus::Success : GamesStatus::NotSignedIn;
    // One reference serves both lists, so an open leaderboard also blocks the achievements, and
    // the other way round.
    if (status == GamesStatus::Success && s.screen) status = GamesStatus::Busy;
    std::vector<ListRow> rows;
    if (status == GamesStatus::Success)
        for (const AchievementState& a : Achievements(s, &status))
            rows.push_back(
                {a.name, a.unlocked ? s.settings.texts.unlocked : s.settings.texts.locked});
    // Tested after the rows are built because reading them can turn Success into StorageFailed; no
    // screen is opened then.
    if (status != GamesStatus::Success) {
        Later(m_state, [status, closed = std::move(closed)] {
            if (closed) closed(status);
        });
        return;
    }
    ShowList(m_state, kAchievementsScreen, s.settings.texts.achievementsTitle, std::move(rows),
             std::move(closed));
}

void GamesClient::ShowLeaderboards(StatusCallback closed) {
    State& s = *m_state;
    GamesStatus status = s.authenticated ? GamesStatus::Success : GamesStatus::NotSignedIn;
    if (status == GamesStatus::Success && s.screen) status = GamesStatus::Busy;
    std::vector<ListRow> rows;
    // Runs only for a signed-in player with no list open, and may itself change the status, which
    // the next test picks up.
    if (status == GamesStatus::Success) rows = LeaderboardRows(s, &status);
    if (status != GamesStatus::Success) {
        Later(m_state, [status, closed = std::move(closed)] {
            if (closed) closed(status);
        });
        return;
    }
    ShowList(m_state, kLeaderboardsScreen, s.settings.texts.leaderboardsTitle, std::move(rows),
             std::move(closed));
}

bool GamesClient::IsShowingScreen() const {
    return static_cast<bool>(m_state->screen);
}

}  // namespace sdk::games
