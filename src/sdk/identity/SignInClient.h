#pragma once
// The sign-in provider stand-in: the player picks an account (an e-mail address) and the app
// gets an id token for it that the backend stand-in accepts (sdk/backend/IdToken.h).
//
// Where the account comes from on SignIn:
//   - with a screen (ScreenMode, by default whenever the run is not headless): the account
//     picker (AccountPicker.h), prefilled with the last account;
//   - headless: SignInSettings::accountEmail, or when that is empty the environment variable
//     IDENTITY_STANDIN_EMAIL (read at each SignIn, so a script that starts the game can set
//     it); neither gives Canceled, as a player who closes the picker would.
// The last account is kept in <dataDir>/identity/account.json; SignInSilently signs it in again
// without asking (also after a restart), SignOut forgets it.
//
// Every answer arrives on the main thread in a later frame, never inside the call, and the
// client's state (IsSignedIn, the current account) changes at that moment. Calls need a running
// engine. A callback whose client has been destroyed is dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/identity/AccountPicker.h"
#include "sdk/identity/ScreenKit.h"

namespace sdk::identity {

enum class SignInStatus {
    Success = 0,
    Canceled = 1,        // the player closed the picker, or a headless run has no account
    InvalidEmail = 2,    // the configured address is not an e-mail address
    SignInRequired = 3,  // silent sign-in without a remembered account
    InProgress = 4,      // another sign-in is still waiting for its answer
    Failed = 5,          // no token could be made (data folder not writable, damaged key)
};
const char* ToString(SignInStatus status);

struct SignInResult {
    SignInStatus status = SignInStatus::Failed;
    std::string idToken;    // set on Success
    std::string email;      // normalised; set on Success
    std::string accountId;  // the token's "sub"; set on Success
    std::string message;    // why, when not Success

    bool ok() const { return status == SignInStatus::Success; }
};

struct SignInSettings {
    std::string dataDir;  // empty: RunSettings::dataDir
    ScreenMode picker = ScreenMode::Auto;
    std::string accountEmail;  // the headless answer; empty: $IDENTITY_STANDIN_EMAIL
    std::int64_t tokenLifetimeSeconds = 3600;
    PickerTexts texts;
};

class SignInClient {
public:
    using Callback = std::function<void(const SignInResult&)>;
    static constexpr const char* kEmailVariable = "IDENTITY_STANDIN_EMAIL";

    explicit SignInClient(SignInSettings settings = {});
    ~SignInClient();
    SignInClient(const SignInClient&) = delete;
    SignInClient& operator=(const SignInClient&) = delete;

    // Asks the player for an account (see above) and signs it in with a fresh token.
    void SignIn(Callback done);
    // Signs the remembered account in again with a fresh token; SignInRequired when none.
    void SignInSilently(Callback done);
    // Signs out at once and forgets the remembered account.
    void SignOut();

    bool IsSignedIn() const;
    // Empty while signed out.
    const std::string& CurrentEmail() const;
    const std::string& CurrentAccountId() const;
    const std::string& CurrentIdToken() const;
    // The remembered account's address, read from the data folder.
    std::optional<std::string> RememberedEmail() const;
    // The picker of the running SignIn, or null.
    AccountPicker* OpenPicker() const;

    const SignInSettings& settings() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace sdk::identity
