/*
 * Turns the results of the backend's authentication into STATUS values or events and tracks whose
 * session is in force. HandleStateChanged alone sets mCurrentUser and raises OnStateChanged; the
 * backend's listener and the successful sign-ins and links lead to it. LinkWithGoogle gets an id
 * token and hands it to LinkAuthProviderCredentials, which falls back to SignInCredentials when
 * the credential is taken. Continuations that use the object hold a weak reference to mSelf and
 * stop when it is gone, in which case the caller's completion isn't run.
 */
#include "services/Auth.h"

#include <memory>
#include <utility>

#include "data/Defines.h"
#include "engine/Engine.h"
#include "framework/MnDebug.h"
#include "sdk/identity/SignInClient.h"

namespace Platform {

namespace {

using sdk::backend::Task;
using sdk::backend::UserPtr;

// Answers that need no backend still arrive on a later frame, never inside the call.
void Later(std::function<void()> fn) {
    // Without a current engine there is no queue to post to, so fn runs at once in the caller.
    if (engine::Engine* e = engine::Engine::TryCurrent())
        e->GetMainThreadQueue().Post(std::move(fn));
    else if (fn)
        fn();
}

// Callers may pass an empty completion; calling an empty std::function would throw.
void Complete(const Auth::Completion& onComplete, Auth::STATUS status) {
    if (onComplete) onComplete(status);
}

}  // namespace

// mSelf is a shared cell that points back at this object. Callbacks must capture it weakly: a
// strong copy would keep the cell alive, and lock() would no longer show that the object is gone.
Auth::Auth(sdk::backend::Auth* auth, SignInSource signIn)
    : mAuth(auth), mSignIn(std::move(signIn)), mSelf(std::make_shared<Auth*>(this)) {
    // mCurrentUser starts as none, so the first tracking run tells the subscribers about a
    // session the backend restored from the device.
    if (mAuth)
        mListener = mAuth->AddStateChangedListener(
            [self = std::weak_ptr<Auth*>(mSelf)](sdk::backend::Auth&) {
                if (auto alive = self.lock()) (*alive)->HandleStateChanged();
            });
}

Auth::~Auth() {
    // After unsubscribing, the cell is emptied as well, because a continuation that has already
    // locked mSelf keeps the cell alive beyond this destructor and would still find the old
    // pointer in it.
    Detach();
    *mSelf = nullptr;
}

void Auth::Detach() {
    // The destructor calls this again after an explicit Detach; that second run finds mAuth null
    // and leaves the backend alone.
    if (mAuth && mListener) mAuth->RemoveStateChangedListener(mListener);
    mListener = 0;
    mAuth = nullptr;
}

void Auth::HandleStateChanged() {
    const UserPtr current = mAuth ? mAuth->CurrentUser() : nullptr;
    // The listener and a continuation may both report the same sign-in; the second report stops
    // here, so subscribers hear of it once.
    if (current == mCurrentUser) return;
    const bool signedIn = current != nullptr;
    // Stored before the event is raised, so a subscriber that calls CurrentUser sees the new user,
    // and a nested HandleStateChanged returns early.
    mCurrentUser = current;
    OnStateChanged.Raise(AuthArgs{signedIn, current});
}

bool Auth::CheckedAuthState() const {
    // Asks the backend rather than mCurrentUser, which lags behind until HandleStateChanged has
    // run.
    return !mAuth || mAuth->CurrentUser() != nullptr;
}

void Auth::SignInAnonymously() {
    // No request is made here, but a restored user may not have been reported yet. If it has been,
    // HandleStateChanged raises nothing.
    if (!mAuth || mAuth->CurrentUser()) {
        HandleStateChanged();
        return;
    }
    std::weak_ptr<Auth*> self = mSelf;
    mAuth->SignInAnonymouslyAsync().ContinueWith([self](const Task<UserPtr>& task) {
        auto alive = self.lock();
        if (!alive || !*alive) return;
        Auth& me = **alive;
        if (task.IsCanceled()) {
            me.OnSignInAnonymouslyCancel.Raise({});
            MnDebug::LogError("[Auth] SignInAnonymously was canceled.");
            return;
        }
        if (task.IsFaulted()) {
            me.OnSignInAnonymouslyFault.Raise(task.Error());
            MnDebug::LogError("[Auth] SignInAnonymously encountered an error: " +
                              task.Error().message);
            return;
        }
        // The backend's own notice has normally run already; tracking again is harmless.
        me.HandleStateChanged();
    });
}

void Auth::LinkWithGoogle(Completion onComplete) {
    // Recorded here for sign-ins that end before a link is tried. LinkAuthProviderCredentials
    // records it again, since the user can change while the account picker is open.
    mUserIdBeforeLink = mAuth && mAuth->CurrentUser() ? mAuth->CurrentUser()->UserId() : "";
    // The source itself may be empty, so it is tested before the call; an empty source and a null
    // client end the same way.
    sdk::identity::SignInClient* signIn = mSignIn ? mSignIn() : nullptr;
    if (!signIn) {
        MnDebug::LogError("[Auth] LinkWithGoogle: no Google sign-in.");
        Later([onComplete] { Complete(onComplete, STATUS::GOOGLE_SIGN_FAULT); });
        return;
    }
    // The request asks for an id token and the e-mail address for this web client; the
    // sign-in stand-in always returns both.
    if (Defines::AUTH_WEBCLIENT_ID().empty())
        MnDebug::LogWarning("[Auth] LinkWithGoogle: no web client id is set.");
    std::weak_ptr<Auth*> self = mSelf;
    signIn->SignIn([self, onComplete](const sdk::identity::SignInResult& result) {
        auto alive = self.lock();
        if (!alive || !*alive) return;
        // Canceled also fails ok(), so it has to be tested first to keep its own status. The
        // remaining failures, such as InProgress or InvalidEmail, become GOOGLE_SIGN_FAULT.
        if (result.status == sdk::identity::SignInStatus::Canceled) {
            Complete(onComplete, STATUS::GOOGLE_SIGN_CANCEL);
            return;
        }
        if (!result.ok()) {
            MnDebug::LogError("[Auth] Google sign-in failed: " + result.message);
            Complete(onComplete, STATUS::GOOGLE_SIGN_FAULT);
            return;
        }
        (*alive)->LinkAuthProviderCredentials(
            sdk::backend::IdentityAuthProvider::GetCredential(result.idToken), onComplete);
    });
}

void Auth::LinkAuthProviderCredentials(const sdk::backend::Credential& credential,
                                       Completion onComplete) {
    // Coming from LinkWithGoogle, mAuth can be null because Detach ran while the sign-in was
    // waiting for its answer.
    if (!mAuth) {
        Later([onComplete] { Complete(onComplete, STATUS::LINK_FAULT); });
        return;
    }
    mUserIdBeforeLink = mAuth->CurrentUser() ? mAuth->CurrentUser()->UserId() : "";
    std::weak_ptr<Auth*> self = mSelf;
    // The continuation captures the credential by value: the caller's reference may be gone by
    // then, and the fallback to SignInCredentials needs it.
    mAuth->LinkWithCredentialAsync(credential)
        .ContinueWith([self, credential, onComplete](const Task<UserPtr>& task) {
            auto alive = self.lock();
            if (!alive || !*alive) return;
            Auth& me = **alive;
            if (task.IsCompletedSuccessfully()) {
                // Tracking comes before the completion, so the caller's code already finds the
                // linked user in CurrentUser.
                me.HandleStateChanged();
                Complete(onComplete, STATUS::SUCCESS);
                return;
            }
            if (task.IsCanceled()) {
                Complete(onComplete, STATUS::LINK_CANCEL);
                return;
            }
            const int code = task.ErrorCode();
            // SUCCESS may therefore mean a change of user. If A is signed in and links a
            // credential owned by B, the link fails with code 10, SignInCredentials signs in as B
            // and the completion gets SUCCESS. SignInCredentials doesn't touch mUserIdBeforeLink,
            // so it still names A.
            if (code == kCredentialAlreadyInUse || code == kProviderAlreadyLinked) {
                MnDebug::Log("[Auth] The credential belongs to another user; signing in as it.");
                me.SignInCredentials(credential, onComplete);
                return;
            }
            MnDebug::LogError("[Auth] Link failed: " + task.Error().message);
            Complete(onComplete, STATUS::LINK_FAULT);
        });
}

// Unlike the e-mail methods, this doesn't stop when a user is signed in; the fallback from a
// failed link depends on that.
void Auth::SignInCredentials(const sdk::backend::Credential& credential, Completion onComplete) {
    if (!mAuth) {
        Later([onComplete] { Complete(onComplete, STATUS::CREDENTIAL_FAULT); });
        return;
    }
    std::weak_ptr<Auth*> self = mSelf;
    mAuth->SignInWithCredentialAsync(credential)
        .ContinueWith([self, onComplete](const Task<UserPtr>& task) {
            auto alive = self.lock();
            if (!alive || !*alive) return;
            if (task.IsCompletedSuccessfully()) {
                (*alive)->HandleStateChanged();
                Complete(onComplete, STATUS::SUCCESS);
            } else if (task.IsCanceled()) {
                Complete(onComplete, STATUS::CREDENTIAL_CANCEL);
            } else {
                MnDebug::LogError("[Auth] Credential sign-in failed: " + task.Error().message);
                Complete(onComplete, STATUS::CREDENTIAL_FAULT);
            }
        });
}

void Auth::SignInWithEmailAndPassword(const std::string& email, const std::string& password) {
    // This return raises no event, so callers shouldn't wait for one when a user is already signed
    // in.
    if (!mAuth || mAuth->CurrentUser()) return;
    std::weak_ptr<Auth*> self = mSelf;
    mAuth->SignInWithEmailAndPasswordAsync(email, password)
        .ContinueWith([self](const Task<UserPtr>& task) {
            auto alive = self.lock();
            if (!alive || !*alive) return;
            Auth& me = **alive;
            // Cancel and fault each have an event and leave mCurrentUser unchanged. Success has
            // none of its own; subscribers learn of it through OnStateChanged.
            if (task.IsCanceled()) {
                me.OnSignInEmailAndPasswordCancel.Raise({});
                MnDebug::LogError("[Auth] SignInWithEmailAndPassword was canceled.");
                return;
            }
            if (task.IsFaulted()) {
                me.OnSignInEmailAndPasswordFault.Raise(task.Error());
                MnDebug::LogError("[Auth] SignInWithEmailAndPassword encountered an error: " +
                                  task.Error().message);
                return;
            }
            // Tracking (rather than only keeping the user) lets the subscribers move the
            // account to this user, so its profile is saved under the right id.
            me.HandleStateChanged();
        });
}

void Auth::CreateUserId(const std::string& email, const std::string& password) {
    if (!mAuth || mAuth->CurrentUser()) return;
    // The continuation only logs and touches no member, so it needs no weak reference. It doesn't
    // track the new user either; that is left to the listener added in the constructor.
    mAuth->CreateUserWithEmailAndPasswordAsync(email, password)
        .ContinueWith([](const Task<UserPtr>& task) {
            if (task.IsCanceled())
                MnDebug::LogError("[Auth] CreateUserWithEmailAndPassword was canceled.");
            else if (task.IsFaulted())
                MnDebug::LogError("[Auth] CreateUserWithEmailAndPassword encountered an error: " +
                                  task.Error().message);
        });
}

void Auth::SignOut() {
    // mCurrentUser isn't cleared here, so CurrentUser keeps returning the old user until the
    // backend's notice reaches HandleStateChanged.
    if (mAuth && mAuth->CurrentUser()) mAuth->SignOut();
}

}  // namespace Platform
