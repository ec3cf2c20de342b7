/*
 * Signs a player in through the picker, a configured address or the remembered account, and
 * reports the outcome to a callback. SignIn and SignInSilently use the busy flag to refuse
 * overlapping calls. An accepted call gets its result from Issue, which obtains the token and
 * stores the address, or from Failure. Deliver posts the result to the main thread queue, where
 * the account fields are filled, busy is released and the callback runs. The client owns the
 * shared State; queued results and the picker's callback hold it weakly, so they lapse with the
 * client.
 */
#include "sdk/identity/SignInClient.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/Trace.h"
#include "sdk/backend/IdToken.h"
#include "sdk/identity/DurableFile.h"
#include "sdk/identity/EmailAddress.h"

namespace sdk::identity {

const char* ToString(SignInStatus status) {
    switch (status) {
        case SignInStatus::Success:
            return "success";
        case SignInStatus::Canceled:
            return "canceled";
        case SignInStatus::InvalidEmail:
            return "invalid_email";
        case SignInStatus::SignInRequired:
            return "sign_in_required";
        case SignInStatus::InProgress:
            return "in_progress";
        case SignInStatus::Failed:
            return "failed";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new status is not handled.
    return "failed";
}

// What the client shares with answers still under way. signedIn, email, accountId and idToken
// change together: a delivered success sets all four and SignOut clears them.
struct SignInClient::State {
    SignInSettings settings;
    // True from an accepted call until its result is delivered, which includes the whole time the
    // picker is open.
    bool busy = false;
    bool signedIn = false;
    std::string email;
    std::string accountId;
    std::string idToken;
    engine::Ref<AccountPicker> picker;

    // Can be empty when neither source names a folder. Callers test for that before they touch
    // AccountPath, which would otherwise point to "/identity/account.json" at the file system's
    // root.
    std::string DataDir() const {
        return settings.dataDir.empty() ? engine::RunSettings::Current().dataDir : settings.dataDir;
    }
    std::string AccountPath() const { return DataDir() + "/identity/account.json"; }
};

namespace {

using StatePtr = std::shared_ptr<SignInClient::State>;

SignInResult Failure(SignInStatus status, std::string message) {
    SignInResult r;
    r.status = status;
    r.message = std::move(message);
    return r;
}

// None covers a missing folder or file, unreadable JSON and an address that no longer passes the
// check; callers treat them alike.
std::optional<std::string> ReadRemembered(const SignInClient::State& s) {
    if (s.DataDir().empty()) return std::nullopt;
    auto text = ReadWholeFile(s.AccountPath());
    if (!text) return std::nullopt;
    // With exceptions turned off, bad JSON gives a discarded value, which fails the is_object test
    // below.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object() || !j.contains("email") || !j["email"].is_string()) {
        engine::Log::Warning("[SignIn] the remembered account is unreadable; it is ignored");
        return std::nullopt;
    }
    // The file can be changed outside the program, so its address gets the same treatment as a
    // typed one.
    std::string email = NormalizeEmail(j["email"].get<std::string>());
    if (!IsValidEmail(email)) return std::nullopt;
    return email;
}

// A token for a valid, normalised address; remembers the account for silent sign-in.
SignInResult Issue(const SignInClient::State& s, const std::string& email) {
    const std::string dataDir = s.DataDir();
    if (dataDir.empty()) return Failure(SignInStatus::Failed, "no data folder");
    SignInResult r;
    r.email = email;
    r.accountId = AccountIdForEmail(email);
    r.idToken = backend::IssueIdToken(dataDir, r.accountId, email, s.settings.tokenLifetimeSeconds);
    // Tested before the record is written, so a failed sign-in leaves the remembered account as it
    // was.
    if (r.idToken.empty()) return Failure(SignInStatus::Failed, "no token could be issued");
    r.status = SignInStatus::Success;
    std::string error;
    const std::string record = nlohmann::json{{"email", email}}.dump() + "\n";
    if (!ReplaceFile(s.AccountPath(), record, 0600, &error))
        engine::Log::Warning("[SignIn] the account is signed in but not remembered: " + error);
    return r;
}

// Delivers in a later frame; the state changes together with the answer.
void Deliver(const StatePtr& state, const char* op, SignInResult result,
             SignInClient::Callback done, bool ownsBusy) {
    // If the client is gone when the queue runs, neither the state nor the callback is touched.
    // `op` is captured as a bare pointer, so it must outlive the wait; the callers pass string
    // literals.
    std::weak_ptr<SignInClient::State> weak = state;
    engine::Engine::Current().GetMainThreadQueue().Post(
        [weak, op, result = std::move(result), done = std::move(done), ownsBusy] {
            StatePtr s = weak.lock();
            if (!s) return;
            // Released before the callback, so the callback can start another sign-in. A call
            // refused with InProgress passes false, because the flag belongs to the sign-in that
            // is still running.
            if (ownsBusy) s->busy = false;
            // A failure or cancellation leaves an account that was already signed in untouched.
            if (result.ok()) {
                s->signedIn = true;
                s->email = result.email;
                s->accountId = result.accountId;
                s->idToken = result.idToken;
            }
            engine::Trace::Emit("signin", {{"op", op}, {"status", ToString(result.status)}});
            if (!result.ok() && result.status != SignInStatus::Canceled)
                engine::Log::Info(std::string("[SignIn] ") + op + ": " + ToString(result.status) +
                                  (result.message.empty() ? "" : " (" + result.message + ")"));
            // Runs last, when the client already shows the new state. `s` keeps that state alive
            // even if the callback destroys the client.
            if (done) done(result);
        });
}

}  // namespace

SignInClient::SignInClient(SignInSettings settings) : m_state(std::make_shared<State>()) {
    m_state->settings = std::move(settings);
}

// The callback stays silent whether the picker's OnDestroy runs at once or later: either the
// queued result or onPicked itself finds the state gone.
SignInClient::~SignInClient() {
    // A picker left open answers nobody; close it with the client.
    if (AccountPicker* picker = m_state->picker.Get())
        picker->gameObject()->GetScene().Destroy(picker->gameObject());
}

void SignInClient::SignIn(Callback done) {
    State& s = *m_state;
    if (s.busy) {
        Deliver(m_state, "sign_in", Failure(SignInStatus::InProgress, "a sign-in is running"),
                std::move(done), false);
        return;
    }
    s.busy = true;
    if (!ShowsScreens(s.settings.picker)) {
        // The setting goes before the environment variable, which is read only when the setting is
        // empty. A setting of spaces alone therefore skips the variable, normalises to nothing and
        // ends as Canceled.
        std::string email = s.settings.accountEmail;
        if (email.empty())
            if (const char* env = std::getenv(kEmailVariable)) email = env;
        email = NormalizeEmail(email);
        SignInResult result;
        if (email.empty())
            result = Failure(SignInStatus::Canceled, "no account configured for a headless run");
        else if (!IsValidEmail(email))
            result = Failure(SignInStatus::InvalidEmail, "the configured account is no e-mail");
        else
            result = Issue(s, email);
        Deliver(m_state, "sign_in", std::move(result), std::move(done), true);
        return;
    }

    // A strong pointer here would let an open picker keep the state alive after its client.
    std::weak_ptr<State> weak = m_state;
    // mutable allows `done` to be moved out, which suits a picker that answers at most once.
    auto onPicked = [weak, done = std::move(done)](std::optional<std::string> email) mutable {
        StatePtr state = weak.lock();
        if (!state) return;
        // From here OpenPicker returns null, although busy stays set until the result is
        // delivered.
        state->picker.Reset();
        SignInResult result =
            email ? Issue(*state, *email) : Failure(SignInStatus::Canceled, "the player cancelled");
        Deliver(state, "sign_in", std::move(result), std::move(done), true);
    };
    // Confirm hands over only normalised, valid addresses, which is what Issue expects. The
    // remembered address merely fills the field; the player still has to confirm it.
    s.picker = AccountPicker::Open(engine::Engine::Current().GetScene(), s.settings.texts,
                                   ReadRemembered(s).value_or(""), std::move(onPicked));
}

// Opens no screen in any mode. A remembered address goes through Issue again, so a success brings
// a newly issued token and rewrites the record.
void SignInClient::SignInSilently(Callback done) {
    State& s = *m_state;
    if (s.busy) {
        Deliver(m_state, "silent_sign_in",
                Failure(SignInStatus::InProgress, "a sign-in is running"), std::move(done), false);
        return;
    }
    s.busy = true;
    auto email = ReadRemembered(s);
    SignInResult result =
        email ? Issue(s, *email) : Failure(SignInStatus::SignInRequired, "no remembered account");
    Deliver(m_state, "silent_sign_in", std::move(result), std::move(done), true);
}

// Takes effect at once, without the queue or a callback. The record is removed even when nobody is
// signed in, since it may come from an earlier run; SignInSilently then answers SignInRequired.
void SignInClient::SignOut() {
    State& s = *m_state;
    const bool was = s.signedIn;
    s.signedIn = false;
    s.email.clear();
    s.accountId.clear();
    s.idToken.clear();
    if (!s.DataDir().empty() && !RemoveFile(s.AccountPath()))
        engine::Log::Warning("[SignIn] the remembered account could not be forgotten");
    if (was) engine::Trace::Emit("signin", {{"op", "sign_out"}, {"status", "success"}});
}

bool SignInClient::IsSignedIn() const {
    return m_state->signedIn;
}
// This and the next two getters return references into the state: they are empty while signed out,
// change with the next sign-in or sign-out, and must not be kept beyond the client.
const std::string& SignInClient::CurrentEmail() const {
    return m_state->email;
}
const std::string& SignInClient::CurrentAccountId() const {
    return m_state->accountId;
}
const std::string& SignInClient::CurrentIdToken() const {
    return m_state->idToken;
}
// Reads the file on each call, so it works before any sign-in and can differ from CurrentEmail.
std::optional<std::string> SignInClient::RememberedEmail() const {
    return ReadRemembered(*m_state);
}
// Null when no picker is open, as in a run that shows no screens.
AccountPicker* SignInClient::OpenPicker() const {
    return m_state->picker.Get();
}
const SignInSettings& SignInClient::settings() const {
    return m_state->settings;
}

}  // namespace sdk::identity
