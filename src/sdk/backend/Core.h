#pragma once
// The backend's shared state, owned by Backend. Work scheduled for a later frame holds only a
// weak reference, so a backend destroyed in between is noticed instead of touched.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sdk/backend/DeviceStore.h"
#include "sdk/backend/ServerStore.h"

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
    std::unique_ptr<ServerStore> server;
    std::unique_ptr<DeviceStore> device;
    std::unique_ptr<Auth> auth;
    std::unique_ptr<Database> database;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<Messaging> messaging;

    // The engine whose frames poll the hosted side; cleared when that engine shuts down.
    engine::Engine* engine = nullptr;
    int hookId = 0;
    std::int64_t serverVersion = 0;

    // Runs fn on the main thread during a later frame while the backend lives; `gone` runs
    // instead when it has been destroyed by then (to cancel the caller's task).
    void Post(std::function<void(Core&)> fn, std::function<void()> gone = {});
    // Once a frame: notices commits made to the hosted side by anyone else (the admin API,
    // another process) and lets the database and messaging catch up.
    void PollServer();
    void OnAuthChanged();
    void SetReachable(bool value);
};

}  // namespace sdk::backend::detail
