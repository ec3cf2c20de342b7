#pragma once
// The backend client's shared state, owned by Backend. Work scheduled for a later frame holds
// only a weak reference, so a backend destroyed in between is noticed instead of touched.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "sdk/backend/DeviceStore.h"
#include "sdk/backend/HostedLink.h"

namespace engine {
class Engine;
}

namespace sdk::backend {
class Analytics;
class Auth;
class Database;
class Messaging;
}  // namespace sdk::backend

namespace sdk::backend::detail {

struct Core : std::enable_shared_from_this<Core> {
    Core();
    ~Core();

    std::string dataDir;
    std::string backendDir;
    bool reachable = true;
    std::unique_ptr<HostedLink> hosted;
    std::unique_ptr<DeviceStore> device;
    std::unique_ptr<Auth> auth;
    std::unique_ptr<Database> database;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<Messaging> messaging;

    // The engine whose frames poll the hosted side; cleared when that engine shuts down.
    engine::Engine* engine = nullptr;
    int hookId = 0;
    std::int64_t serverVersion = 0;
    static constexpr int kRetryFrames = 30;
    int framesSinceRetry = 0;

    // Runs fn on the main thread during a later frame while the backend lives; `gone` runs
    // instead when it has been destroyed by then (to cancel the caller's task).
    void Post(std::function<void(Core&)> fn, std::function<void()> gone = {});
    // Calls the hosted side as the user uid (none when empty) with that user's token, renewing
    // an expired token once on the way. `done` never runs once the backend is gone.
    void CallAs(const std::string& uid, const std::string& op, nlohmann::json body,
                HostedLink::Done done);
    // Once a frame: notices changes of the hosted side made by anyone else (the admin API,
    // another device) and lets the database and messaging catch up.
    void PollServer();
    void OnAuthChanged();
    void SetReachable(bool value);
};

}  // namespace sdk::backend::detail
