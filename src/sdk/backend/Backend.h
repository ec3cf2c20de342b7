#pragma once
// The hosted backend's client: authentication, a realtime JSON database with local persistence,
// analytics and push messaging. With a server address it talks to game-backend; without one the
// same server code runs inside this process on <dataDir>/backend/. Kept under <dataDir>/backend/:
//
//   device.db       the device side: the session, the local copy of synced paths, queued writes
//   analytics.jsonl one JSON object a line per analytics event, user property or user id
//   server.db, server.key, admin.key   the embedded server's store and keys (no address given)
//   identity.key    the sign-in provider's token key (see IdToken.h)
//
// Start as a vendor SDK is started: run the dependency check, and on Available create the
// backend. Every asynchronous answer arrives on the main thread during a later frame.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "sdk/backend/Task.h"

namespace sdk::backend {

class Analytics;
class Auth;
class Database;
class Messaging;
namespace detail {
struct Core;
}

// The answer of the dependency check.
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissingDependency = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};

// The environment variable that makes the dependency check answer a given status (0–7), so the
// start-up failure paths can be exercised without a broken installation.
inline constexpr const char* kDependencyStatusVariable = "BACKEND_DEPENDENCY_STATUS";

struct BackendOptions {
    // Where everything is kept; empty: the run's data folder (RunSettings::dataDir).
    std::string dataDir;
    // The game-backend server, e.g. "http://127.0.0.1:8080"; empty: the server code runs
    // embedded on <dataDir>/backend/ (and the two settings below apply to it).
    std::string serverUrl;
    // A JSON file written to "app/config" when that node is absent; empty: nothing is seeded.
    std::string configSeedPath;
    // The access rules file (backend/core/Rules.h); empty: nothing is open to clients.
    std::string rulesPath;
    // Initial network reachability; empty: reachable unless the run is --offline.
    std::optional<bool> reachable;
    // The dependency check's answer (0–7); empty: the environment variable above, else 0 when
    // the data folder can be opened and 7 (other failure) when it can't.
    std::optional<int> dependencyStatus;
};

Task<DependencyStatus> CheckAndFixDependenciesAsync(const BackendOptions& options = {});

class Backend {
public:
    // Opens (creating) the storage; none, with the reason in *error, when it can't be opened.
    // One backend per data folder at a time.
    static std::unique_ptr<Backend> Create(BackendOptions options = {},
                                           std::string* error = nullptr);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    Auth& GetAuth();
    Database& GetDatabase();
    Analytics& GetAnalytics();
    Messaging& GetMessaging();
    const std::string& DataDir() const;

    // The device's network reachability. While unreachable, sign-in calls fail with a network
    // error, database reads answer from the local copy and writes wait in the local queue.
    void SetNetworkReachable(bool reachable);
    bool IsNetworkReachable() const;

    // For tests and tools. Blocks until every call to the server made so far has its answer
    // queued for the main thread (they run during the next frame), or until `timeout`.
    bool WaitIdle(std::chrono::milliseconds timeout);
    // Blocks until the server reports a change this client has not caught up with yet (it does
    // during the next frame), or until `timeout`; true when there is one.
    bool WaitForServerChange(std::chrono::milliseconds timeout);
    // WaitIdle for every backend client of the process; headless runs call it before each frame
    // so that their frames do not depend on how fast the server answers.
    static bool WaitAllIdle(std::chrono::milliseconds timeout);

private:
    explicit Backend(std::shared_ptr<detail::Core> core);
    std::shared_ptr<detail::Core> m_core;
};

}  // namespace sdk::backend
