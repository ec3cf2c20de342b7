/*
 * Keeps the device's signed-in user and takes sign-in, link and sign-out requests to the hosted
 * side. The asynchronous calls pass through Run, which posts the work and refuses it while the
 * network is unreachable; Request then sends it, and Publish turns a session answer into the
 * current user. The device store holds the session, the tokens of each user and the sign-outs
 * still to be reported. SignOut takes effect here at once, while SendSignOuts works through that
 * list one entry at a time. CheckRestoredUser must wait until the core holds this object, because
 * CallAs finds the user's tokens through core.auth.
 */
#include "sdk/backend/Auth.h"

#include <sodium.h>

#include <utility>

#include "engine/Log.h"
#include "sdk/backend/Core.h"
#include "sdk/backend/Database.h"

namespace sdk::backend {

namespace {

constexpr const char* kSessionKey = "session";
// Sessions signed out on this device that the hosted side has not yet ended: a list of
// {"uid", "refreshToken"}, oldest first.
constexpr const char* kSignedOutKey = "signedOut";
// Tokens are kept per user: a write queued by a user who has since signed out still goes out
// under that user's name.
std::string TokensKey(const std::string& uid) {
    // The prefix keeps these records apart from the two fixed keys above: uid "u1" is stored under
    // "tokens/u1".
    return "tokens/" + uid;
}

int Code(AuthError e) {
    return static_cast<int>(e);
}

// Turns a failed reply into the error code of a task. A wire code that is not listed ends as
// Failure, so a new one needs its own line here before callers can tell it apart.
AuthError ErrorOf(const detail::HostedReply& reply) {
    namespace w = hosted::wire;
    if (reply.Unreachable()) return AuthError::NetworkRequestFailed;
    const std::string code = reply.Code();
    if (code == w::kInvalidEmail) return AuthError::InvalidEmail;
    if (code == w::kWeakPassword) return AuthError::WeakPassword;
    if (code == w::kEmailInUse) return AuthError::EmailAlreadyInUse;
    if (code == w::kWrongPassword) return AuthError::WrongPassword;
    if (code == w::kUserNotFound) return AuthError::UserNotFound;
    if (code == w::kInvalidCredential) return AuthError::InvalidCredential;
    if (code == w::kCredentialInUse) return AuthError::CredentialAlreadyInUse;
    if (code == w::kProviderLinked) return AuthError::ProviderAlreadyLinked;
    // An expired token gets this far when CallAs had no refresh token, could not renew the
    // session, or saw the repeated call refused as well.
    if (code == w::kUnauthenticated || code == w::kTokenExpired) return AuthError::NoSignedInUser;
    return AuthError::Failure;
}

// Only the password provider sends an e-mail and password. Any other provider name is passed on
// with its id token and is not checked here.
nlohmann::json CredentialBody(const Credential& c) {
    if (c.provider == EmailAuthProvider::kProviderId)
        return {{"provider", c.provider}, {"email", c.email}, {"password", c.password}};
    return {{"provider", c.provider}, {"idToken", c.idToken}};
}

}  // namespace

Credential IdentityAuthProvider::GetCredential(std::string idToken, std::string) {
    Credential c;
    c.provider = kProviderId;
    c.idToken = std::move(idToken);
    return c;
}

Credential EmailAuthProvider::GetCredential(std::string email, std::string password) {
    Credential c;
    c.provider = kProviderId;
    c.email = std::move(email);
    c.password = std::move(password);
    return c;
}

Auth::Auth(detail::Core& core) : m_core(core) {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) engine::Log::Error("[Auth] libsodium failed to start");
    const auto saved = m_core.device->Get(kSessionKey);
    if (!saved) return;
    // With exceptions turned off, unreadable text gives a discarded value, which then fails the
    // is_object test below.
    const auto session = nlohmann::json::parse(*saved, nullptr, false);
    // A missing uid falls back to null, so this one test covers both an absent uid and one of the
    // wrong type.
    if (!session.is_object() || !session.value("uid", nlohmann::json()).is_string()) {
        engine::Log::Warning("[Auth] the saved session is damaged; signed out");
        m_core.device->Erase(kSessionKey);
        return;
    }
    auto user = std::make_shared<User>();
    user->m_uid = session["uid"].get<std::string>();
    user->m_email = session.value("email", std::string());
    for (const auto& p : session.value("providers", nlohmann::json::array()))
        if (p.is_string()) user->m_providers.push_back(p.get<std::string>());
    // Set without telling anyone: no listener can have been added while the constructor runs.
    m_current = std::move(user);
}

Auth::~Auth() = default;

void Auth::CheckRestoredUser() {
    if (!m_current || !m_core.reachable) return;
    // Online, the hosted account is the truth (it may have been linked elsewhere or deleted);
    // offline, or with the server out of reach, the device's copy stands in for it.
    const std::string uid = m_current->m_uid;
    // Raised until the reply has been handled, so that an anonymous sign-in arriving meanwhile is
    // parked in m_afterRestoreCheck.
    m_checkingRestored = true;
    m_core.CallAs(uid, "auth/account", nlohmann::json::object(),
                  [this, uid](const detail::HostedReply& reply) {
                      OnRestoredUserChecked(uid, reply);
                      // Cleared before the parked work runs, otherwise SignInAnonymously would put
                      // itself back on the list.
                      m_checkingRestored = false;
                      // Sign-ins asked meanwhile go on now that the user is known.
                      for (auto& work : std::exchange(m_afterRestoreCheck, {})) work();
                  });
}

void Auth::OnRestoredUserChecked(const std::string& uid, const detail::HostedReply& reply) {
    // The user may have changed while the question was out; an answer about someone else is
    // dropped. An unreachable server proves nothing, so the device's copy stays.
    if (!m_current || m_current->m_uid != uid || reply.Unreachable()) return;
    if (reply.ok()) {
        m_current->m_email = reply.body.value("email", std::string());
        m_current->m_providers.clear();
        // A missing list falls back to null, which iterates zero times and leaves the user without
        // providers, that is, anonymous.
        for (const auto& p : reply.body.value("providers", nlohmann::json()))
            if (p.is_string()) m_current->m_providers.push_back(p);
        SaveSession();
        return;
    }
    engine::Log::Warning("[Auth] the saved user no longer exists here (" + reply.Code() +
                         "); signed out");
    SignOut();
}

// Gives empty tokens for an empty uid, a missing record or an unreadable one. CallAs relies on
// this: an empty uid makes a call without a user.
Auth::Tokens Auth::TokensFor(const std::string& uid) const {
    if (uid.empty()) return {};
    const auto saved = m_core.device->Get(TokensKey(uid));
    const auto j = saved ? nlohmann::json::parse(*saved, nullptr, false) : nlohmann::json();
    if (!j.is_object()) return {};
    return {j.value("idToken", std::string()), j.value("refreshToken", std::string())};
}

// Replaces the pair as a whole, after a sign-in or link and after CallAs renews a session. A token
// absent from the answer is stored as empty; an answer without a uid is ignored.
void Auth::StoreTokens(const nlohmann::json& session) {
    const std::string uid = session.value("uid", std::string());
    if (uid.empty()) return;
    const nlohmann::json tokens = {{"idToken", session.value("idToken", std::string())},
                                   {"refreshToken", session.value("refreshToken", std::string())}};
    m_core.device->Put(TokensKey(uid), tokens.dump());
}

// Returns the task at once and runs the work from a posted function, on the core's auth object and
// not on a captured pointer. If the core is gone by then, the task is cancelled instead of staying
// open.
Task<UserPtr> Auth::Run(Work work) {
    TaskSource<UserPtr> task;
    m_core.Post(
        [task, work](detail::Core& core) mutable {
            // Tested when the work runs, not when the caller asked, so a change of network in
            // between counts.
            if (!core.reachable) {
                task.SetError(Code(AuthError::NetworkRequestFailed),
                              "A network error occurred: the device is offline");
                return;
            }
            try {
                // A storage error is caught here so that the task still finishes and the exception
                // does not leave the posted function.
                work(*core.auth, task);
            } catch (const detail::SqliteError& e) {
                engine::Log::Error(std::string("[Auth] ") + e.what());
                task.SetError(Code(AuthError::Failure), "An internal error has occurred");
            }
        },
        [task]() mutable { task.SetCanceled("The backend was shut down"); });
    return task.GetTask();
}

void Auth::Request(const std::string& op, nlohmann::json body, TaskSource<UserPtr> task) {
    // Only linking acts for the current user. With "u1" signed in, "auth/link" goes out as "u1",
    // while "auth/signIn" goes out with an empty uid and so without a token.
    const std::string uid = op == "auth/link" && m_current ? m_current->m_uid : std::string();
    m_core.CallAs(uid, op, std::move(body), [this, task](const detail::HostedReply& reply) mutable {
        if (!reply.ok()) {
            const std::string message = reply.Message();
            task.SetError(Code(ErrorOf(reply)),
                          message.empty() ? "An internal error has occurred" : message);
            return;
        }
        try {
            // Publish runs before the result is set, so the session is stored and listeners have
            // been called by the time the task succeeds. Its writes to the device can throw.
            task.SetResult(Publish(reply.body));
        } catch (const detail::SqliteError& e) {
            engine::Log::Error(std::string("[Auth] ") + e.what());
            task.SetError(Code(AuthError::Failure), "An internal error has occurred");
        }
    });
}

Task<UserPtr> Auth::SignInAnonymouslyAsync() {
    return Run([](Auth& self, TaskSource<UserPtr>& task) { self.SignInAnonymously(task); });
}

void Auth::SignInAnonymously(TaskSource<UserPtr> task) {
    // The restored user may turn out unknown to the server: answer once that is settled.
    if (m_checkingRestored) {
        // The parked call starts again from the top and sees what the check left: an anonymous
        // user is reused, and after a sign-out a new one is requested.
        m_afterRestoreCheck.push_back([this, task] { SignInAnonymously(task); });
        return;
    }
    if (m_current && m_current->IsAnonymous()) {
        task.SetResult(m_current);
        return;
    }
    Request("auth/anonymous", nlohmann::json::object(), task);
}

Task<UserPtr> Auth::SignInWithEmailAndPasswordAsync(std::string email, std::string password) {
    return SignInWithCredentialAsync(
        EmailAuthProvider::GetCredential(std::move(email), std::move(password)));
}

Task<UserPtr> Auth::CreateUserWithEmailAndPasswordAsync(std::string email, std::string password) {
    return Run([email, password](Auth& self, TaskSource<UserPtr>& task) {
        self.Request("auth/signUp", {{"email", email}, {"password", password}}, task);
    });
}

Task<UserPtr> Auth::SignInWithCredentialAsync(Credential credential) {
    return Run([credential](Auth& self, TaskSource<UserPtr>& task) {
        self.Request("auth/signIn", CredentialBody(credential), task);
    });
}

Task<UserPtr> Auth::LinkWithCredentialAsync(Credential credential) {
    return Run([credential](Auth& self, TaskSource<UserPtr>& task) {
        // Tested inside the posted work, since the user may sign out between the call and this
        // point.
        if (!self.m_current) {
            task.SetError(Code(AuthError::NoSignedInUser), "No user is signed in");
            return;
        }
        self.Request("auth/link", CredentialBody(credential), task);
    });
}

// The uid is copied and the user dropped before the store is touched, so a storage error is logged
// and the sign-out still holds in memory. The tokens stay on the device, because queued writes
// need them until the hosted side has taken the sign-out.
void Auth::SignOut() {
    if (!m_current) return;
    const std::string uid = m_current->m_uid;
    m_current.reset();
    try {
        m_core.device->Erase(kSessionKey);
        QueueSignOut(uid);
    } catch (const detail::SqliteError& e) {
        engine::Log::Error(std::string("[Auth] ") + e.what());
    }
    m_core.OnAuthChanged();
    m_core.Post([](detail::Core& core) {
        core.auth->NotifyStateChanged();
        core.auth->SendSignOuts();
    });
}

// Appends, which keeps the list oldest first. Without a refresh token there is no session to name
// to the hosted side, so nothing is queued.
void Auth::QueueSignOut(const std::string& uid) {
    const std::string refreshToken = TokensFor(uid).refreshToken;
    if (refreshToken.empty()) return;
    nlohmann::json pending = SignedOut();
    pending.push_back({{"uid", uid}, {"refreshToken", refreshToken}});
    m_core.device->Put(kSignedOutKey, pending.dump());
}

nlohmann::json Auth::SignedOut() const {
    const auto saved = m_core.device->Get(kSignedOutKey);
    auto pending = saved ? nlohmann::json::parse(*saved, nullptr, false) : nlohmann::json();
    return pending.is_array() ? pending : nlohmann::json::array();
}

// Sends at most one sign-out at a time: the flag turns away further calls, and the reply handler
// calls this again for the next entry.
void Auth::SendSignOuts() {
    if (m_sendingSignOut || !m_core.reachable) return;
    nlohmann::json pending;
    try {
        pending = SignedOut();
    } catch (const detail::SqliteError& e) {
        engine::Log::Error(std::string("[Auth] ") + e.what());
        return;
    }
    // The user's queued writes still go out under the session, so it ends after them.
    for (const auto& entry : pending) {
        const std::string uid = entry.value("uid", std::string());
        const std::string token = entry.value("refreshToken", std::string());
        // An entry that must wait does not hold up the rest. With u1 still having writes and u2
        // having none, u2 is sent now and u1 on a later call.
        if (m_core.database && m_core.database->HasPendingWritesOf(uid)) continue;
        m_sendingSignOut = true;
        // Sent with an empty uid, so CallAs adds no id token and attempts no renewal; the refresh
        // token in the body names the session.
        m_core.CallAs(
            {}, "auth/signOut", {{"refreshToken", token}},
            [this, uid, token](const detail::HostedReply& reply) {
                m_sendingSignOut = false;
                if (reply.Unreachable()) return;  // offered again later
                if (!reply.ok())
                    engine::Log::Warning("[Auth] the sign-out was refused: " + reply.Message());
                // A refused sign-out is removed like an accepted one, or it would be offered
                // forever. The removal comes before the next SendSignOuts, which would otherwise
                // pick the same entry again.
                OnSignOutTaken(uid, token);
                SendSignOuts();
            });
        return;
    }
}

// Reads the list afresh, as another sign-out may have joined it during the call. Entries are
// matched by token because one user can be listed twice: from (u1, A) and (u1, B), taking A leaves
// B.
void Auth::OnSignOutTaken(const std::string& uid, const std::string& refreshToken) {
    try {
        nlohmann::json rest = nlohmann::json::array();
        for (const auto& entry : SignedOut())
            if (entry.value("refreshToken", std::string()) != refreshToken) rest.push_back(entry);
        m_core.device->Put(kSignedOutKey, rest.dump());
        // Unless the user has signed in here again since, the device keeps no credential of it.
        if (TokensFor(uid).refreshToken == refreshToken) m_core.device->Erase(TokensKey(uid));
    } catch (const detail::SqliteError& e) {
        engine::Log::Error(std::string("[Auth] ") + e.what());
    }
}

ListenerId Auth::AddStateChangedListener(StateListener listener) {
    const ListenerId id = ++m_nextListener;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void Auth::RemoveStateChangedListener(ListenerId id) {
    m_listeners.erase(id);
}

UserPtr Auth::Publish(const nlohmann::json& session) {
    const std::string uid = session.value("uid", std::string());
    const bool sameUser = m_current && m_current->m_uid == uid;
    // A device holds one session: the user it replaces is signed out here (after its queued
    // writes, as at SignOut).
    if (m_current && !sameUser) {
        // Has to come before m_current is replaced, since the outgoing uid is read from it.
        QueueSignOut(m_current->m_uid);
        m_core.Post([](detail::Core& core) { core.auth->SendSignOuts(); });
    }
    // Stored before the core and the listeners hear of the user, so that calls they make as that
    // user find the tokens.
    StoreTokens(session);
    if (!sameUser) {
        // A new object, so code still holding the previous UserPtr keeps seeing the previous user.
        // The same uid, as after linking, is updated in place and listeners are not called.
        m_current = std::make_shared<User>();
        m_current->m_uid = uid;
    }
    m_current->m_email = session.value("email", std::string());
    m_current->m_providers.clear();
    for (const auto& p : session.value("providers", nlohmann::json::array()))
        if (p.is_string()) m_current->m_providers.push_back(p.get<std::string>());
    SaveSession();
    if (!sameUser) {
        m_core.OnAuthChanged();
        NotifyStateChanged();
    }
    return m_current;
}

// Needs a current user. It writes the fields the constructor reads back; the tokens have their own
// record.
void Auth::SaveSession() {
    nlohmann::json session = {{"uid", m_current->m_uid},
                              {"email", m_current->m_email},
                              {"providers", m_current->m_providers}};
    m_core.device->Put(kSessionKey, session.dump());
}

void Auth::NotifyStateChanged() {
    // Copied: a listener may add or remove listeners.
    const auto listeners = m_listeners;
    // Each id is looked up again in the live map, so a listener removed by an earlier one is
    // skipped, and one added during the round waits for the next change.
    for (const auto& [id, fn] : listeners)
        if (m_listeners.count(id) && fn) fn(*this);
}

}  // namespace sdk::backend
