#include "sdk/backend/Auth.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "sdk/backend/Core.h"
#include "sdk/backend/IdToken.h"

namespace sdk::backend {

namespace {

constexpr const char* kSessionKey = "session";
constexpr std::size_t kMaximumPasswordLength = 4096;

int Code(AuthError e) {
    return static_cast<int>(e);
}

// E-mail addresses compare without case; the stored form is lower case.
std::string NormalizeEmail(std::string email) {
    std::transform(email.begin(), email.end(), email.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return email;
}

bool IsValidEmail(const std::string& email) {
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    const auto dot = email.find('.', at + 2);
    if (dot == std::string::npos || dot + 1 >= email.size()) return false;
    return std::none_of(email.begin(), email.end(),
                        [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

// A new e-mail credential (sign-up or link): a well-formed address and a password of an
// allowed length. False with the task's error set otherwise.
bool CheckNewCredential(const std::string& email, const std::string& password,
                        TaskSource<UserPtr>& task) {
    if (!IsValidEmail(email)) {
        task.SetError(Code(AuthError::InvalidEmail), "The email address is badly formatted");
        return false;
    }
    if (password.size() < kMinimumPasswordLength || password.size() > kMaximumPasswordLength) {
        task.SetError(Code(AuthError::WeakPassword),
                      "The password must be at least 6 characters long");
        return false;
    }
    return true;
}

// Hashing runs on the main thread when the task is processed; the interactive limits keep a
// sign-in to a short hitch there while staying the library's recommended strength.
std::optional<std::string> HashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(hash);
}

bool PasswordMatches(const std::string& hash, const std::string& password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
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
    if (sodium_init() < 0) engine::Log::Error("[Auth] libsodium failed to start");
    const auto saved = m_core.device->Get(kSessionKey);
    if (!saved) return;
    const auto session = nlohmann::json::parse(*saved, nullptr, false);
    if (!session.is_object() || !session.value("uid", nlohmann::json()).is_string()) {
        engine::Log::Warning("[Auth] the saved session is damaged; signed out");
        m_core.device->Erase(kSessionKey);
        return;
    }
    detail::AccountRecord account;
    account.uid = session["uid"].get<std::string>();
    account.email = session.value("email", std::string());
    for (const auto& p : session.value("providers", nlohmann::json::array()))
        if (p.is_string()) account.providers.push_back(p.get<std::string>());
    // Online, the hosted account is the truth (it may have been linked elsewhere or deleted);
    // offline, the device's copy stands in for it.
    if (m_core.reachable) {
        const auto hosted = m_core.server->FindAccount(account.uid);
        if (!hosted) {
            engine::Log::Warning("[Auth] the saved user no longer exists; signed out");
            m_core.device->Erase(kSessionKey);
            return;
        }
        account = *hosted;
    }
    auto user = std::make_shared<User>();
    user->m_uid = account.uid;
    user->m_email = account.email;
    user->m_providers = account.providers;
    m_current = std::move(user);
}

Auth::~Auth() = default;

Task<UserPtr> Auth::Run(Work work) {
    TaskSource<UserPtr> task;
    m_core.Post(
        [task, work](detail::Core& core) mutable {
            if (!core.reachable) {
                task.SetError(Code(AuthError::NetworkRequestFailed),
                              "A network error occurred: the device is offline");
                return;
            }
            try {
                work(*core.auth, task);
            } catch (const detail::SqliteError& e) {
                engine::Log::Error(std::string("[Auth] ") + e.what());
                task.SetError(Code(AuthError::Failure), "An internal error has occurred");
            }
        },
        [task]() mutable { task.SetCanceled("The backend was shut down"); });
    return task.GetTask();
}

Task<UserPtr> Auth::SignInAnonymouslyAsync() {
    return Run([](Auth& self, TaskSource<UserPtr>& task) {
        if (self.m_current && self.m_current->IsAnonymous()) {
            task.SetResult(self.m_current);
            return;
        }
        detail::Transaction t(self.m_core.server->Db());
        const std::string uid = self.m_core.server->CreateAccount("");
        t.Commit();
        task.SetResult(self.Publish(*self.m_core.server->FindAccount(uid)));
    });
}

Task<UserPtr> Auth::SignInWithEmailAndPasswordAsync(std::string email, std::string password) {
    return Run([email, password](Auth& self, TaskSource<UserPtr>& task) {
        self.SignInWithPassword(email, password, task);
    });
}

Task<UserPtr> Auth::CreateUserWithEmailAndPasswordAsync(std::string email, std::string password) {
    return Run([email = NormalizeEmail(email), password](Auth& self, TaskSource<UserPtr>& task) {
        if (!CheckNewCredential(email, password, task)) return;
        detail::ServerStore& server = *self.m_core.server;
        if (server.FindPassword(email)) {
            task.SetError(Code(AuthError::EmailAlreadyInUse),
                          "The email address is already in use by another account");
            return;
        }
        const auto hash = HashPassword(password);
        if (!hash) {
            task.SetError(Code(AuthError::Failure), "An internal error has occurred");
            return;
        }
        detail::Transaction t(server.Db());
        // Another process may have taken the address while the hash was computed.
        if (server.FindPassword(email)) {
            task.SetError(Code(AuthError::EmailAlreadyInUse),
                          "The email address is already in use by another account");
            return;
        }
        const std::string uid = server.CreateAccount(email);
        server.AddPassword(email, uid, *hash);
        t.Commit();
        task.SetResult(self.Publish(*server.FindAccount(uid)));
    });
}

Task<UserPtr> Auth::SignInWithCredentialAsync(Credential credential) {
    return Run([credential](Auth& self, TaskSource<UserPtr>& task) {
        if (credential.provider == IdentityAuthProvider::kProviderId)
            self.SignInWithToken(credential.idToken, task);
        else if (credential.provider == EmailAuthProvider::kProviderId)
            self.SignInWithPassword(credential.email, credential.password, task);
        else
            task.SetError(Code(AuthError::InvalidCredential), "Unknown sign-in provider");
    });
}

Task<UserPtr> Auth::LinkWithCredentialAsync(Credential credential) {
    return Run([credential](Auth& self, TaskSource<UserPtr>& task) {
        if (!self.m_current) {
            task.SetError(Code(AuthError::NoSignedInUser), "No user is signed in");
            return;
        }
        if (credential.provider == IdentityAuthProvider::kProviderId)
            self.LinkToken(credential.idToken, task);
        else if (credential.provider == EmailAuthProvider::kProviderId)
            self.LinkPassword(credential.email, credential.password, task);
        else
            task.SetError(Code(AuthError::InvalidCredential), "Unknown sign-in provider");
    });
}

void Auth::SignOut() {
    if (!m_current) return;
    m_current.reset();
    try {
        m_core.device->Erase(kSessionKey);
    } catch (const detail::SqliteError& e) {
        engine::Log::Error(std::string("[Auth] ") + e.what());
    }
    m_core.OnAuthChanged();
    m_core.Post([](detail::Core& core) { core.auth->NotifyStateChanged(); });
}

ListenerId Auth::AddStateChangedListener(StateListener listener) {
    const ListenerId id = ++m_nextListener;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void Auth::RemoveStateChangedListener(ListenerId id) {
    m_listeners.erase(id);
}

void Auth::SignInWithPassword(const std::string& rawEmail, const std::string& password,
                              TaskSource<UserPtr>& task) {
    const std::string email = NormalizeEmail(rawEmail);
    if (!IsValidEmail(email)) {
        task.SetError(Code(AuthError::InvalidEmail), "The email address is badly formatted");
        return;
    }
    const auto stored = m_core.server->FindPassword(email);
    if (!stored) {
        task.SetError(Code(AuthError::UserNotFound), "There is no user with this email address");
        return;
    }
    if (!PasswordMatches(stored->hash, password)) {
        task.SetError(Code(AuthError::WrongPassword), "The password is invalid");
        return;
    }
    const auto account = m_core.server->FindAccount(stored->uid);
    if (!account) {
        task.SetError(Code(AuthError::UserNotFound), "There is no user with this email address");
        return;
    }
    task.SetResult(Publish(*account));
}

void Auth::SignInWithToken(const std::string& token, TaskSource<UserPtr>& task) {
    std::string reason;
    const auto claims = VerifyIdToken(m_core.dataDir, token, &reason);
    if (!claims) {
        task.SetError(Code(AuthError::InvalidCredential), "The credential is invalid: " + reason);
        return;
    }
    detail::ServerStore& server = *m_core.server;
    detail::Transaction t(server.Db());
    auto uid = server.UidForIdentity(IdentityAuthProvider::kProviderId, claims->sub);
    if (!uid) {
        uid = server.CreateAccount(NormalizeEmail(claims->email));
        server.AddIdentity(IdentityAuthProvider::kProviderId, claims->sub, *uid);
    }
    t.Commit();
    task.SetResult(Publish(*server.FindAccount(*uid)));
}

void Auth::LinkToken(const std::string& token, TaskSource<UserPtr>& task) {
    std::string reason;
    const auto claims = VerifyIdToken(m_core.dataDir, token, &reason);
    if (!claims) {
        task.SetError(Code(AuthError::InvalidCredential), "The credential is invalid: " + reason);
        return;
    }
    detail::ServerStore& server = *m_core.server;
    const std::string uid = m_current->UserId();
    detail::Transaction t(server.Db());
    const auto owner = server.UidForIdentity(IdentityAuthProvider::kProviderId, claims->sub);
    if (owner && *owner != uid) {
        task.SetError(Code(AuthError::CredentialAlreadyInUse),
                      "This credential is already associated with a different user account");
        return;
    }
    if (server.HasProvider(uid, IdentityAuthProvider::kProviderId)) {
        task.SetError(Code(AuthError::ProviderAlreadyLinked),
                      "This user already has an account of this provider linked");
        return;
    }
    const auto account = server.FindAccount(uid);
    if (!account) {
        task.SetError(Code(AuthError::UserNotFound), "The signed-in user no longer exists");
        return;
    }
    server.AddIdentity(IdentityAuthProvider::kProviderId, claims->sub, uid);
    if (account->email.empty()) server.SetEmail(uid, NormalizeEmail(claims->email));
    t.Commit();
    task.SetResult(Publish(*server.FindAccount(uid)));
}

void Auth::LinkPassword(const std::string& rawEmail, const std::string& password,
                        TaskSource<UserPtr>& task) {
    const std::string email = NormalizeEmail(rawEmail);
    if (!CheckNewCredential(email, password, task)) return;
    const auto hash = HashPassword(password);
    if (!hash) {
        task.SetError(Code(AuthError::Failure), "An internal error has occurred");
        return;
    }
    detail::ServerStore& server = *m_core.server;
    const std::string uid = m_current->UserId();
    detail::Transaction t(server.Db());
    if (server.FindPassword(email)) {
        task.SetError(Code(AuthError::EmailAlreadyInUse),
                      "The email address is already in use by another account");
        return;
    }
    if (server.HasProvider(uid, EmailAuthProvider::kProviderId)) {
        task.SetError(Code(AuthError::ProviderAlreadyLinked),
                      "This user already has an email and password");
        return;
    }
    if (!server.FindAccount(uid)) {
        task.SetError(Code(AuthError::UserNotFound), "The signed-in user no longer exists");
        return;
    }
    server.AddPassword(email, uid, *hash);
    server.SetEmail(uid, email);
    t.Commit();
    task.SetResult(Publish(*server.FindAccount(uid)));
}

UserPtr Auth::Publish(const detail::AccountRecord& account) {
    const bool sameUser = m_current && m_current->m_uid == account.uid;
    if (!sameUser) {
        m_current = std::make_shared<User>();
        m_current->m_uid = account.uid;
    }
    m_current->m_email = account.email;
    m_current->m_providers = account.providers;
    SaveSession();
    if (!sameUser) {
        m_core.OnAuthChanged();
        NotifyStateChanged();
    }
    return m_current;
}

void Auth::SaveSession() {
    nlohmann::json session = {{"uid", m_current->m_uid},
                              {"email", m_current->m_email},
                              {"providers", m_current->m_providers}};
    m_core.device->Put(kSessionKey, session.dump());
}

void Auth::NotifyStateChanged() {
    // Copied: a listener may add or remove listeners.
    const auto listeners = m_listeners;
    for (const auto& [id, fn] : listeners)
        if (m_listeners.count(id) && fn) fn(*this);
}

}  // namespace sdk::backend
