#include "services/FirebaseManager.h"

#include <filesystem>
#include <string>
#include <utility>

#include "analytics/Kel_AppsFlyer.h"
#include "data/GameInfo.h"
#include "engine/Engine.h"
#include "engine/RunSettings.h"
#include "engine/Scene.h"
#include "engine/assets/AssetStore.h"
#include "framework/MnDebug.h"
#include "sdk/backend/Messaging.h"
#include "services/Kel_GoogleManager.h"
#include "services/PlatformManager.h"

namespace {

std::optional<sdk::backend::BackendOptions>& OptionsOverride() {
    static std::optional<sdk::backend::BackendOptions> options;
    return options;
}

bool& PushRequested() {
    static bool requested = false;
    return requested;
}

std::string AssetFile(const char* asset) {
    std::string root = engine::AssetStore::Instance().Root();
    if (root.empty()) root = engine::AssetStore::DefaultRoot();
    const std::filesystem::path path = std::filesystem::path(root) / asset;
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? path.string() : std::string();
}

sdk::backend::BackendOptions CurrentOptions() {
    sdk::backend::BackendOptions options;
    if (OptionsOverride()) {
        options = *OptionsOverride();
    } else {
        options.configSeedPath = AssetFile(FirebaseManager::kConfigSeedAsset);
        options.serverUrl = engine::RunSettings::Current().backendUrl;
    }
    // The game's paths and who may touch them, for a backend that runs inside the game.
    if (options.rulesPath.empty()) options.rulesPath = AssetFile(FirebaseManager::kRulesAsset);
    return options;
}

}  // namespace

void FirebaseManager::SetBackendOptions(std::optional<sdk::backend::BackendOptions> options) {
    OptionsOverride() = std::move(options);
}

void FirebaseManager::InstallPlatformHooks() {
    PlatformManager::Hooks hooks;
    hooks.InitlizeAppsFlyer = [] { Kel_AppsFlyer::InitlizeAppsFlyer(); };
    hooks.InitlizePushNotification = [] { FirebaseManager::InitlizePushNotification(); };
    PlatformManager::SetHooks(std::move(hooks));
}

// Covers both orders: with a backend running the handlers are attached now, otherwise
// AttachPushHandlers returns early and the flag makes OnDependencyChecked call it later.
void FirebaseManager::InitlizePushNotification() {
    PushRequested() = true;
    if (FirebaseManager* existing = ExistingInstance()) existing->AttachPushHandlers();
}

void FirebaseManager::Kel_OnAwake() {
    DontDestroyOnLoad();
    if (engine::Engine* e = engine::Engine::TryCurrent())
        mainFrame = e->GetScene().Find("MainFrame");
}

void FirebaseManager::Kel_OnDestroy() {
    // The wrappers may be shared (the inbox keeps the database); they must not reach into a
    // backend that is gone.
    if (mAuth) mAuth->Detach();
    if (mDatabase) mDatabase->Detach();
    // mApp goes last, so the wrappers and the user are released while the backend still exists.
    mAuth.reset();
    mDatabase.reset();
    mUser.reset();
    mApp.reset();
}

sdk::backend::Analytics* FirebaseManager::GetAnalytics() const {
    return mApp ? &mApp->GetAnalytics() : nullptr;
}

void FirebaseManager::Initialized(SignCompleted onSignCompleted) {
    OnSignCompleted = std::move(onSignCompleted);
    // With the backend already running, the answer is still posted rather than given directly, so
    // the callback doesn't run inside the caller's own call to Initialized.
    if (mApp) {
        engine::Ref<FirebaseManager> self(this);
        engine::Engine::Current().GetMainThreadQueue().Post([self] {
            if (self) self->Finish(kAvailable);
        });
        return;
    }
    if (mChecking) return;  // the answer under way reaches the callback just stored
    mChecking = true;
    // The continuation keeps a copy of these options, so the check and the creation use the same
    // set even if SetBackendOptions is called in between.
    const sdk::backend::BackendOptions options = CurrentOptions();
    engine::Ref<FirebaseManager> self(this);
    sdk::backend::CheckAndFixDependenciesAsync(options).ContinueWith(
        [self, options](const sdk::backend::Task<sdk::backend::DependencyStatus>& task) {
            if (!self) return;
            // Cleared before the outcome is handled, so that after a failure the callback run by
            // Finish can call Initialized again and start a new check.
            self->mChecking = false;
            const int status =
                task.IsCompletedSuccessfully() ? static_cast<int>(task.Result()) : kOtherFailure;
            self->OnDependencyChecked(status, options);
        });
}

void FirebaseManager::OnDependencyChecked(int status, const sdk::backend::BackendOptions& options) {
    dependencyStatus = status;
    if (status != kAvailable) {
        MnDebug::LogError("[FirebaseManager] Could not resolve all dependencies: " +
                          std::to_string(status));
        Finish(status);
        return;
    }
    std::string error;
    mApp = sdk::backend::Backend::Create(options, &error);
    if (!mApp) {
        MnDebug::LogError("[FirebaseManager] The backend could not start: " + error);
        dependencyStatus = kOtherFailure;
        Finish(kOtherFailure);
        return;
    }
    mDatabase = std::make_shared<Platform::Database>(mApp->GetDatabase());
    Kel_GoogleManager::Instance();  // the Google sign-in the link uses
    // The sign-in client is looked up when the function is called, not now, and the result is
    // nullptr if no Kel_GoogleManager exists at that moment.
    mAuth = std::make_shared<Platform::Auth>(&mApp->GetAuth(), [] {
        Kel_GoogleManager* google = Kel_GoogleManager::ExistingInstance();
        return google ? google->GetSignInClient() : nullptr;
    });
    engine::Ref<FirebaseManager> self(this);
    // Subscribed before Finish, so a sign-in begun by the callback is already followed.
    mAuth->OnStateChanged.Add([self](const Platform::AuthArgs& args) {
        if (self) self->OnAuthStateChanged(args);
    });
    if (PushRequested()) AttachPushHandlers();
    Finish(kAvailable);
}

void FirebaseManager::Finish(int status) {
    // Dropped before the call, so a callback that starts the backend again is kept.
    SignCompleted callback = std::exchange(OnSignCompleted, nullptr);
    if (callback) callback(status);
}

// An event that isn't a sign-in, or carries no user, still updates mUser but leaves the account's
// uid and email as they were.
void FirebaseManager::OnAuthStateChanged(const Platform::AuthArgs& args) {
    mUser = args.User;
    if (!args.IsSigIn || !args.User) return;
    GameInfo::account.uid = args.User->UserId();
    GameInfo::account.email = args.User->Email();
    MnDebug::Log("[FirebaseManager] Signed in. uid : " + GameInfo::account.uid);
}

void FirebaseManager::AttachPushHandlers() {
    // mPushAttached keeps a repeated request from adding second listeners, which would log each
    // message twice.
    if (!mApp || mPushAttached) return;
    mPushAttached = true;
    sdk::backend::Messaging& messaging = mApp->GetMessaging();
    // The token addresses this device; it is not written to the diagnostics.
    messaging.AddTokenReceivedListener([](const std::string& token) {
        MnDebug::Log("[FirebaseManager] Received a registration token (" +
                     std::to_string(token.size()) + " characters).");
    });
    messaging.AddMessageReceivedListener([](const sdk::backend::Message& message) {
        MnDebug::Log("[FirebaseManager] Received a message. id : " + message.messageId +
                     ", from : " + message.from);
    });
}
