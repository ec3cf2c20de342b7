/*
 * Runs the dependency check, opens the stores and builds the parts of the backend around one
 * shared Core. Create resolves the folder, opens the server and device stores, seeds the
 * configuration and then makes auth, database, analytics and messaging in that order. A hook in
 * the engine's input phase polls the hosted side, and a changed version makes the database and
 * messaging catch up. Hooks and posted work hold the Core weakly, so they do nothing, or run their
 * fallback, once the Backend that owns it is gone.
 */
#include "sdk/backend/Backend.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "sdk/backend/Analytics.h"
#include "sdk/backend/Auth.h"
#include "sdk/backend/Core.h"
#include "sdk/backend/Database.h"
#include "sdk/backend/IdToken.h"
#include "sdk/backend/Messaging.h"

namespace sdk::backend {

namespace {

constexpr const char* kConfigPath = "app/config";

// The result can still be empty when the run has no data folder either, so both callers test for
// that before they open a store.
std::string ResolveDataDir(const BackendOptions& options) {
    return options.dataDir.empty() ? engine::RunSettings::Current().dataDir : options.dataDir;
}

// The forced answer, if any: the option first, then the environment.
std::optional<int> ForcedStatus(const BackendOptions& options) {
    // The range matches the values of DependencyStatus, which lets the caller cast the number
    // without a further check.
    auto valid = [](int s) { return s >= 0 && s <= 7; };
    if (options.dependencyStatus) {
        if (valid(*options.dependencyStatus)) return options.dependencyStatus;
        engine::Log::Warning("[Backend] dependencyStatus must be 0-7; ignored");
    }
    // A rejected option falls through to here instead of ending the lookup. An empty variable
    // counts as unset and gives no warning.
    if (const char* env = std::getenv(kDependencyStatusVariable); env && *env) {
        char* end = nullptr;
        const long value = std::strtol(env, &end, 10);
        // The end pointer must reach the terminator, so "3" is accepted while "3x" is ignored with
        // a warning.
        if (*end == '\0' && valid(static_cast<int>(value))) return static_cast<int>(value);
        engine::Log::Warning(std::string("[Backend] ") + kDependencyStatusVariable +
                             " must be 0-7; ignored");
    }
    return std::nullopt;
}

// Writes the seed only when the config node is absent, so values changed since the first start
// survive a restart. An unreadable or invalid seed is logged and the backend starts without it.
void SeedConfig(detail::ServerStore& server, const std::string& seedPath) {
    if (seedPath.empty() || server.Tree().Exists(kConfigPath)) return;
    std::ifstream in(seedPath, std::ios::binary);
    if (!in) {
        engine::Log::Error("[Backend] cannot read the configuration seed " + seedPath);
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad syntax yields a discarded value, which is not an object. The test
    // below therefore catches broken text and a wrong top-level type such as [1] alike; the reason
    // stays empty in both cases.
    const auto value = nlohmann::json::parse(text.str(), nullptr, false);
    std::string reason;
    if (!value.is_object() || !detail::IsValidValue(kConfigPath, value, &reason)) {
        engine::Log::Error("[Backend] the configuration seed " + seedPath +
                           " is not a valid JSON object " + reason);
        return;
    }
    server.ApplyWrites({{kConfigPath, value}});
}

}  // namespace

// The options are copied into the posted work because the caller's reference may be gone by the
// time it runs. A forced status skips the storage test altogether.
Task<DependencyStatus> CheckAndFixDependenciesAsync(const BackendOptions& options) {
    TaskSource<DependencyStatus> task;
    detail::PostToMainThread([task, options]() mutable {
        if (auto forced = ForcedStatus(options)) {
            task.SetResult(static_cast<DependencyStatus>(*forced));
            return;
        }
        // Available means the backend's storage can be opened.
        const std::string dataDir = ResolveDataDir(options);
        DependencyStatus status = DependencyStatus::Available;
        if (dataDir.empty()) {
            engine::Log::Error("[Backend] no data folder");
            status = DependencyStatus::UnavailableOther;
        } else {
            try {
                const std::string dir = detail::BackendDir(dataDir);
                // Both stores are opened only as a trial and close at the end of this block,
                // before the result is set.
                detail::ServerStore server(dir);
                detail::DeviceStore device(dir);
            } catch (const detail::SqliteError& e) {
                engine::Log::Error(e.what());
                status = DependencyStatus::UnavailableOther;
            }
        }
        task.SetResult(status);
    });
    return task.GetTask();
}

// Parts are built after the stores because their constructors read them. A storage error at any
// step drops the half-built Core and returns null with the reason in *error.
std::unique_ptr<Backend> Backend::Create(BackendOptions options, std::string* error) {
    auto core = std::make_shared<detail::Core>();
    core->dataDir = ResolveDataDir(options);
    if (core->dataDir.empty()) {
        if (error) *error = "no data folder";
        return nullptr;
    }
    core->backendDir = detail::BackendDir(core->dataDir);
    core->reachable = options.reachable.value_or(!engine::RunSettings::Current().offline);
    try {
        core->server = std::make_unique<detail::ServerStore>(core->backendDir);
        core->device = std::make_unique<detail::DeviceStore>(core->backendDir);
        SeedConfig(*core->server, options.configSeedPath);
        // Read after seeding, so polling compares later versions with the state the parts start
        // from.
        core->serverVersion = core->server->Db().DataVersion();
        core->auth = std::make_unique<Auth>(*core);
        core->database = std::make_unique<Database>(*core);
        core->analytics = std::make_unique<Analytics>(*core);
        core->messaging = std::make_unique<Messaging>(*core);
    } catch (const detail::SqliteError& e) {
        if (error) *error = e.what();
        engine::Log::Error(e.what());
        return nullptr;
    }
    // Without a current engine no hook is added, and commits made by others are then not polled
    // for.
    if (engine::Engine* e = engine::Engine::TryCurrent()) {
        std::weak_ptr<detail::Core> weak = core;
        core->engine = e;
        core->hookId = e->AddHook(engine::Engine::Phase::Input, [weak](float) {
            if (auto c = weak.lock()) c->PollServer();
        });
        // Clearing the pointer keeps the destructor from calling RemoveHook on an engine that has
        // shut down before the backend.
        e->AddShutdownHook([weak] {
            if (auto c = weak.lock()) c->engine = nullptr;
        });
    }
    return std::unique_ptr<Backend>(new Backend(std::move(core)));
}

Backend::Backend(std::shared_ptr<detail::Core> core) : m_core(std::move(core)) {}

Backend::~Backend() {
    if (m_core->engine) m_core->engine->RemoveHook(m_core->hookId);
}

Auth& Backend::GetAuth() {
    return *m_core->auth;
}
Database& Backend::GetDatabase() {
    return *m_core->database;
}
Analytics& Backend::GetAnalytics() {
    return *m_core->analytics;
}
Messaging& Backend::GetMessaging() {
    return *m_core->messaging;
}
const std::string& Backend::DataDir() const {
    return m_core->dataDir;
}

void Backend::SetNetworkReachable(bool reachable) {
    m_core->SetReachable(reachable);
}
bool Backend::IsNetworkReachable() const {
    return m_core->reachable;
}

namespace detail {

Core::Core() = default;
Core::~Core() {
    // The parts refer to the stores and to each other: take them down before the stores.
    messaging.reset();
    analytics.reset();
    // The database goes before auth because it looks up the signed-in user there.
    database.reset();
    auth.reset();
}

// The locked pointer keeps the Core alive until fn returns, even if fn leads to the Backend being
// destroyed.
void Core::Post(std::function<void(Core&)> fn, std::function<void()> gone) {
    PostToMainThread([weak = weak_from_this(), fn = std::move(fn), gone = std::move(gone)] {
        if (auto core = weak.lock())
            fn(*core);
        else if (gone)
            gone();
    });
}

void Core::PollServer() {
    // The stored version is left alone while unreachable, so a commit made in the meantime is
    // still noticed by the first poll after the network returns.
    if (!reachable || !server) return;
    std::int64_t version = 0;
    try {
        version = server->Db().DataVersion();
    } catch (const SqliteError& e) {
        engine::Log::Error(e.what());
        return;
    }
    if (version == serverVersion) return;
    serverVersion = version;
    database->ScheduleSync(true);
    messaging->Deliver();
}

// The access rules depend on the user, so another user may read other paths and the synced regions
// need a refresh. The database doesn't exist yet while Create is building auth.
void Core::OnAuthChanged() {
    if (database) database->ScheduleSync(true);
}

void Core::SetReachable(bool value) {
    if (reachable == value) return;
    reachable = value;
    if (!reachable) return;
    database->ScheduleSync(true);
    // Posted, so messages are delivered in a later frame and not inside the caller's
    // SetNetworkReachable.
    Post([](Core& core) { core.messaging->Deliver(); });
}

}  // namespace detail

}  // namespace sdk::backend
