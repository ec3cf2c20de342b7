#pragma once
// Sign-in, linking and sign-out against the backend's authentication, and the one place that
// tells the game whose session is in force: OnStateChanged is raised whenever the signed-in
// user becomes another one (a first user, a different user, or none).
//
// Every call that talks to the backend returns at once and finishes on a later frame, on the
// main thread. Made by FirebaseManager after a successful backend start; may outlive the
// backend (after Detach it has no backend and behaves as a signed-out one).
#include <functional>
#include <memory>
#include <string>

#include "sdk/backend/Auth.h"
#include "sdk/backend/Task.h"
#include "services/Event.h"

namespace sdk::identity {
class SignInClient;
}

namespace Platform {

struct AuthArgs {
    bool IsSigIn = false;
    sdk::backend::UserPtr User;  // none after a sign-out
};

// An event without data (Event needs an argument type).
struct AuthNotice {};

class Auth {
public:
    // The result of a link or a credential sign-in; every value below SUCCESS is a failure.
    enum class STATUS {
        FAULT = 0,
        CANCEL = 1,
        GOOGLE_SIGN_FAULT = 2,
        GOOGLE_SIGN_CANCEL = 3,
        LINK_CANCEL = 4,
        LINK_FAULT = 5,
        CREDENTIAL_CANCEL = 6,
        CREDENTIAL_FAULT = 7,
        SUCCESS = 8,
    };
    using Completion = std::function<void(STATUS)>;

    // The error codes of the backend that mean "this credential belongs to someone already":
    // the game then signs in as that owner.
    static constexpr int kCredentialAlreadyInUse = 10;
    static constexpr int kProviderAlreadyLinked = 15;

    // The Google sign-in that LinkWithGoogle uses, looked up at each link because its owner
    // may go away first; none makes the link fail with GOOGLE_SIGN_FAULT.
    using SignInSource = std::function<sdk::identity::SignInClient*()>;

    // `auth` may be null (no backend).
    Auth(sdk::backend::Auth* auth, SignInSource signIn);
    ~Auth();
    Auth(const Auth&) = delete;
    Auth& operator=(const Auth&) = delete;

    // Subscribers hear of the user already signed in (no request is made), else of the new
    // anonymous user once the backend has made it.
    void SignInAnonymously();
    // Google sign-in for an id token, then LinkAuthProviderCredentials with it.
    void LinkWithGoogle(Completion onComplete);
    // Links the current user; a credential another user owns (codes 10 and 15) signs in as
    // that user instead.
    void LinkAuthProviderCredentials(const sdk::backend::Credential& credential,
                                     Completion onComplete);
    void SignInCredentials(const sdk::backend::Credential& credential, Completion onComplete);
    // Both do nothing while a user is signed in. The password is never logged.
    void SignInWithEmailAndPassword(const std::string& email, const std::string& password);
    void CreateUserId(const std::string& email, const std::string& password);
    // Signs the backend out when it has a current user; OnStateChanged follows on a later frame.
    void SignOut();

    sdk::backend::UserPtr CurrentUser() const { return mCurrentUser; }
    // True when there is no backend or it has a current user.
    bool CheckedAuthState() const;
    // The id of the user that was signed in when the last link began (empty before any):
    // after a link that ended as another user, it tells which user the player came from.
    const std::string& UserIdBeforeLink() const { return mUserIdBeforeLink; }

    // Raises OnStateChanged when the backend's current user is another object than the one
    // last seen. Run on every notice of the backend and after each successful sign-in or link.
    void HandleStateChanged();

    // Forgets the backend before it goes away.
    void Detach();

    Event<AuthArgs> OnStateChanged;
    Event<AuthNotice> OnSignInAnonymouslyCancel;
    Event<sdk::backend::TaskError> OnSignInAnonymouslyFault;
    Event<AuthNotice> OnSignInEmailAndPasswordCancel;
    Event<sdk::backend::TaskError> OnSignInEmailAndPasswordFault;

private:
    sdk::backend::Auth* mAuth = nullptr;
    SignInSource mSignIn;
    sdk::backend::ListenerId mListener = 0;
    sdk::backend::UserPtr mCurrentUser;
    std::string mUserIdBeforeLink;
    // Lets continuations see whether this object still exists.
    std::shared_ptr<Auth*> mSelf;
};

}  // namespace Platform
