#pragma once
// Starts the hosted backend and owns what it gives the game: the authentication wrapper
// (`Auth`) and the database wrapper (`Database`), both made only after a dependency check
// that answered "available". It also follows the signed-in user into the account.
//
// The backend keeps everything under the run's data folder (see sdk/backend/README.md); the
// configuration node is seeded from assets/config/app-config.json when it is absent.
#include <functional>
#include <memory>
#include <optional>

#include "data/LocalDataStorage.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "framework/MnSingleton.h"
#include "sdk/backend/Auth.h"
#include "sdk/backend/Backend.h"
#include "services/Auth.h"
#include "services/Database.h"

namespace sdk::backend {
class Analytics;
}

class FirebaseManager : public MnSingleton<FirebaseManager> {
public:
    // The dependency check's answers, as the start-up reports them.
    static constexpr int kAvailable = 0;
    static constexpr int kOtherFailure = 7;
    // The configuration seed, relative to the asset folder.
    static constexpr const char* kConfigSeedAsset = LocalDataStorage::kShippedConfigAsset;
    static constexpr const char* kRulesAsset = "backend/rules.json";

    using SignCompleted = std::function<void(int dependencyStatus)>;

    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    // Stores the callback and starts the backend; the callback runs exactly once, on a later
    // frame, with the dependency status (0 available, 1 disabled, 2 invalid, 3 missing,
    // 4 no permission, 5 update required, 6 updating, 7 other failure; storage that can't be
    // opened counts as 7). A call after a successful start only reports 0 again.
    void Initialized(SignCompleted onSignCompleted);

    // None before a successful start.
    std::shared_ptr<Platform::Auth> GetAuth() const { return mAuth; }
    std::shared_ptr<Platform::Database> GetDatabase() const { return mDatabase; }
    sdk::backend::UserPtr GetFirebaseUser() const { return mAuth ? mAuth->CurrentUser() : nullptr; }
    sdk::backend::Analytics* GetAnalytics() const;
    sdk::backend::Backend* GetApp() const { return mApp.get(); }

    // Options for the backends made from now on (tests, tools); without them the run's data
    // folder and the shipped configuration seed are used.
    static void SetBackendOptions(std::optional<sdk::backend::BackendOptions> options);

    // Push messaging: the two handlers (new registration token, incoming message) only log.
    // They are attached to the backend's messaging as soon as there is one.
    static void InitlizePushNotification();
    // Gives PlatformManager its attribution and push steps; call before it is created.
    static void InstallPlatformHooks();

    std::unique_ptr<sdk::backend::Backend> mApp;
    std::shared_ptr<Platform::Database> mDatabase;
    std::shared_ptr<Platform::Auth> mAuth;
    sdk::backend::UserPtr mUser;
    engine::Ref<engine::GameObject> mainFrame;
    SignCompleted OnSignCompleted;
    int dependencyStatus = -1;

private:
    void OnDependencyChecked(int status, const sdk::backend::BackendOptions& options);
    void OnAuthStateChanged(const Platform::AuthArgs& args);
    void AttachPushHandlers();
    void Finish(int status);

    bool mChecking = false;
    bool mPushAttached = false;
};
