#pragma once
// Authentication: anonymous users, e-mail and password accounts, and users linked with the
// sign-in provider's id tokens. The signed-in user is kept on the device and restored when the
// backend is created again on the same data folder, also while offline.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sdk/backend/ListenerId.h"
#include "sdk/backend/Task.h"

namespace sdk::backend {

namespace detail {
struct Core;
struct HostedReply;
}  // namespace detail

// Error codes of failed authentication tasks (TaskError::code).
enum class AuthError : int {
    None = 0,
    Failure = 1,               // storage or another internal failure
    NetworkRequestFailed = 2,  // the device is offline
    InvalidCredential = 3,     // a token that is malformed, forged, expired or of another issuer
    InvalidEmail = 4,
    WeakPassword = 5,  // fewer than kMinimumPasswordLength characters
    EmailAlreadyInUse = 6,
    WrongPassword = 7,
    UserNotFound = 8,  // no account with that e-mail
    NoSignedInUser = 9,
    CredentialAlreadyInUse = 10,  // the credential belongs to another user: sign in with it instead
    ProviderAlreadyLinked = 15,   // the current user already has an identity of that provider
};

inline constexpr std::size_t kMinimumPasswordLength = 6;

// A backend user. The same object stands for the user while it stays signed in, and linking
// updates it in place; a different user is a different object.
class User {
public:
    const std::string& UserId() const { return m_uid; }
    const std::string& Email() const { return m_email; }  // empty when none
    bool IsAnonymous() const { return m_providers.empty(); }
    // "password" and/or the sign-in provider's id, in name order.
    const std::vector<std::string>& ProviderIds() const { return m_providers; }

private:
    friend class Auth;
    std::string m_uid;
    std::string m_email;
    std::vector<std::string> m_providers;
};
using UserPtr = std::shared_ptr<const User>;

// What a user signs in or links with.
struct Credential {
    std::string provider;  // IdentityAuthProvider::kProviderId or EmailAuthProvider::kProviderId
    std::string idToken;
    std::string email;
    std::string password;
};

// The sign-in provider stand-in, whose id tokens are described in IdToken.h.
struct IdentityAuthProvider {
    static constexpr const char* kProviderId = "identity-standin";
    // The access token is accepted for the usual signature and not needed.
    static Credential GetCredential(std::string idToken, std::string accessToken = {});
};

struct EmailAuthProvider {
    static constexpr const char* kProviderId = "password";
    static Credential GetCredential(std::string email, std::string password);
};

class Auth {
public:
    // Made by Backend; restores the session kept on the device.
    explicit Auth(detail::Core& core);
    // Online, asks the hosted side whether the restored user still exists (it may have been
    // deleted, or the server may be another one); signs out when it does not.
    void CheckRestoredUser();
    ~Auth();
    Auth(const Auth&) = delete;
    Auth& operator=(const Auth&) = delete;

    // The signed-in user, or none. Changes when a sign-in task finishes and at SignOut.
    UserPtr CurrentUser() const { return m_current; }

    // The current user when it is anonymous; otherwise a new anonymous user.
    Task<UserPtr> SignInAnonymouslyAsync();
    Task<UserPtr> SignInWithEmailAndPasswordAsync(std::string email, std::string password);
    // Makes the account and signs it in.
    Task<UserPtr> CreateUserWithEmailAndPasswordAsync(std::string email, std::string password);
    // Signs in as the user that owns the credential; an id token nobody owns makes a new user.
    Task<UserPtr> SignInWithCredentialAsync(Credential credential);
    // Adds the credential to the current user (which then is no longer anonymous). Fails with
    // CredentialAlreadyInUse (10) when another user owns it, ProviderAlreadyLinked (15) when the
    // current user already has an identity of that provider.
    Task<UserPtr> LinkWithCredentialAsync(Credential credential);
    // Signs out at once; state listeners hear of it during a later frame. The hosted side is
    // told to end the device's session (its refresh token is refused from then on; other
    // devices of the user stay signed in) once the user's queued writes have gone out, and
    // the device then forgets that user's tokens; offline, that waits for the network.
    void SignOut();
    // Tells the hosted side of the sessions signed out here whose user has nothing left to
    // send; called at sign-out and again now and then until each is taken.
    void SendSignOuts();

    // Called on the main thread, during a later frame than the call that caused it, whenever
    // the signed-in user changes (sign-in of another user, sign-out). Not called on adding.
    using StateListener = std::function<void(Auth&)>;
    ListenerId AddStateChangedListener(StateListener listener);
    void RemoveStateChangedListener(ListenerId id);

    // The hosted side's tokens of a user signed in on this device (kept for users whose queued
    // writes are still to be sent); empty when none.
    struct Tokens {
        std::string idToken;
        std::string refreshToken;
    };
    Tokens TokensFor(const std::string& uid) const;
    // Keeps the tokens of a session answer of the hosted side.
    void StoreTokens(const nlohmann::json& session);

private:
    using Work = std::function<void(Auth&, TaskSource<UserPtr>&)>;
    Task<UserPtr> Run(Work work);
    void SignInAnonymously(TaskSource<UserPtr> task);
    void OnRestoredUserChecked(const std::string& uid, const detail::HostedReply& reply);
    // Sends a sign-in or link request; a session answer makes its user current.
    void Request(const std::string& op, nlohmann::json body, TaskSource<UserPtr> task);
    // Makes the session's user current and tells listeners when it is another user.
    UserPtr Publish(const nlohmann::json& session);
    void SaveSession();
    void NotifyStateChanged();
    // The sessions signed out here and not yet ended on the hosted side.
    nlohmann::json SignedOut() const;
    // Keeps the user's session to be ended on the hosted side (see SignOut).
    void QueueSignOut(const std::string& uid);
    void OnSignOutTaken(const std::string& uid, const std::string& refreshToken);

    detail::Core& m_core;
    std::shared_ptr<User> m_current;
    std::map<ListenerId, StateListener> m_listeners;
    bool m_checkingRestored = false;
    bool m_sendingSignOut = false;
    std::vector<std::function<void()>> m_afterRestoreCheck;
    ListenerId m_nextListener = 0;
};

}  // namespace sdk::backend
