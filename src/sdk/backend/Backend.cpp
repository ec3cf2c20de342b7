/*
 * Builds a backend from its options and joins its parts through one shared core. Create opens the
 * device store, then the link to the hosted side, then makes the parts, and has the engine call
 * PollServer in its input phase. PollServer looks for new server versions and now and then offers
 * unsent work again; SetReachable starts similar work when the network returns. CallAs sends a
 * call under a user's token and renews an expired session once. Posted work, replies and hooks
 * hold the core weakly, so they do not keep it alive.
 */
#include "sdk/backend/Backend.h"

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/replay/Tape.h"
#include "sdk/backend/Analytics.h"
#include "sdk/backend/Auth.h"
#include "sdk/backend/Core.h"
#include "sdk/backend/Database.h"
#include "sdk/backend/HostedLink.h"
#include "sdk/backend/IdToken.h"
#include "sdk/backend/Messaging.h"
#include "sdk/backend/TapeLink.h"

namespace sdk::backend {

namespace {

// The option wins over the run settings. The result may be empty, which both callers treat as a
// failure.
std::string ResolveDataDir(const BackendOptions& options) {
    return options.dataDir.empty() ? engine::RunSettings::Current().dataDir : options.dataDir;
}

// The forced answer, if any: the option first, then the environment.
std::optional<int> ForcedStatus(const BackendOptions& options) {
    auto valid = [](int s) { return s >= 0 && s <= 7; };
    // A bad option does not end the search: after the warning the environment is still consulted.
    if (options.dependencyStatus) {
        if (valid(*options.dependencyStatus)) return options.dependencyStatus;
        engine::Log::Warning("[Backend] dependencyStatus must be 0-7; ignored");
    }
    // A variable that is set but empty counts as not set and gives no warning.
    if (const char* env = std::getenv(kDependencyStatusVariable); env && *env) {
        char* end = nullptr;
        const long value = std::strtol(env, &end, 10);
        // The whole text must be a number: "3" gives 3, while "3x" stops at the x and is ignored,
        // as is "9" for its range.
        if (*end == '\0' && valid(static_cast<int>(value))) return static_cast<int>(value);
        engine::Log::Warning(std::string("[Backend] ") + kDependencyStatusVariable +
                             " must be 0-7; ignored");
    }
    return std::nullopt;
}

// The device's store; a damaged one is reported, moved aside and started afresh (its copy of
// the hosted data comes back from the server; unsent writes in it are lost with it).
std::unique_ptr<detail::DeviceStore> OpenDevice(const std::string& dir) {
    std::string notice;
    auto device =
        hosted::OpenRepairing<detail::DeviceStore>(dir, detail::DeviceStore::kFileName, &notice);
    if (!notice.empty()) engine::Log::Error(notice);
    return device;
}

hosted::ServiceOptions EmbeddedOptions(const BackendOptions& options, const std::string& dir) {
    hosted::ServiceOptions s;
    s.dataDir = dir;
    s.rulesPath = options.rulesPath;
    s.configSeedPath = options.configSeedPath;
    return s;
}

std::unique_ptr<detail::HostedLink> OpenLink(const BackendOptions& options, const std::string& dir,
                                             std::string* error) {
    // A replay's answers are on its tape: no server, no embedded service.
    if (engine::replay::Tape::Playing()) return detail::ReplayedLink();
    if (!options.serverUrl.empty())
        return detail::RecordedLink(detail::MakeRemoteLink(options.serverUrl));
    // The guard is a local object, so it is in force while the embedded link is made and ends when
    // the function returns.
    engine::replay::Tape::Outside service(true);  // its keys are its own
    return detail::RecordedLink(detail::MakeEmbeddedLink(EmbeddedOptions(options, dir), error));
}

}  // namespace

Task<DependencyStatus> CheckAndFixDependenciesAsync(const BackendOptions& options) {
    TaskSource<DependencyStatus> task;
    // The options are captured by copy, because the caller's reference may no longer be valid when
    // the posted function runs.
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
                // The store is closed again at once; opening it is the whole test, and a damaged
                // one is repaired on the way. Create opens its own.
                OpenDevice(detail::BackendDir(dataDir));
            } catch (const detail::SqliteError& e) {
                engine::Log::Error(e.what());
                status = DependencyStatus::UnavailableOther;
            }
        }
        task.SetResult(status);
    });
    return task.GetTask();
}

// Returns null when there is no data folder, no link or a storage error. The reason goes to
// *error, which may be null.
std::unique_ptr<Backend> Backend::Create(BackendOptions options, std::string* error) {
    // Must be owned by a shared_ptr from here on: Post and CallAs use weak_from_this, which would
    // otherwise give an empty pointer and their work would be skipped.
    auto core = std::make_shared<detail::Core>();
    core->dataDir = ResolveDataDir(options);
    if (core->dataDir.empty()) {
        if (error) *error = "no data folder";
        return nullptr;
    }
    core->backendDir = detail::BackendDir(core->dataDir);
    core->reachable = options.reachable.value_or(!engine::RunSettings::Current().offline);
    try {
        core->device = OpenDevice(core->backendDir);
        std::string reason;
        core->hosted = OpenLink(options, core->backendDir, &reason);
        if (!core->hosted) {
            if (error) *error = reason;
            engine::Log::Error("[Backend] " + reason);
            return nullptr;
        }
        // Noted before the parts are made, so a change that arrives during start-up still differs
        // from it and is picked up by PollServer.
        core->serverVersion = core->hosted->ChangeVersion();
        core->auth = std::make_unique<Auth>(*core);
        core->database = std::make_unique<Database>(*core);
        core->analytics = std::make_unique<Analytics>(*core);
        core->messaging = std::make_unique<Messaging>(*core);
        // Waits until the parts exist: CallAs reads the tokens through core->auth, and a sign-out
        // that follows from the reply reaches the database and messaging.
        core->auth->CheckRestoredUser();
        core->messaging->Register();
    } catch (const detail::SqliteError& e) {
        if (error) *error = e.what();
        engine::Log::Error(e.what());
        return nullptr;
    }
    // Without a current engine no hook is added, and nothing here calls PollServer.
    if (engine::Engine* e = engine::Engine::TryCurrent()) {
        std::weak_ptr<detail::Core> weak = core;
        core->engine = e;
        core->hookId = e->AddHook(engine::Engine::Phase::Input, [weak](float) {
            if (auto c = weak.lock()) c->PollServer();
        });
        // Clears the pointer when the engine shuts down first, so that the destructor of Backend
        // does not call RemoveHook on it.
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

bool Backend::WaitIdle(std::chrono::milliseconds timeout) {
    return m_core->hosted->WaitIdle(timeout);
}

// Measured against the version Create or PollServer last noted, not the one at the time of this
// call.
bool Backend::WaitForServerChange(std::chrono::milliseconds timeout) {
    return m_core->hosted->WaitForChange(m_core->serverVersion, timeout);
}

bool Backend::WaitAllIdle(std::chrono::milliseconds timeout) {
    return detail::WaitAllLinksIdle(timeout);
}

namespace detail {

Core::Core() = default;
Core::~Core() {
    // The parts refer to the stores and to each other: take them down before the stores.
    messaging.reset();
    // The parts go in the reverse of the order in which Create makes them.
    analytics.reset();
    database.reset();
    auth.reset();
}

// Runs either fn or gone, depending on whether the core still exists at that moment. The locked
// pointer keeps the core alive until fn returns.
void Core::Post(std::function<void(Core&)> fn, std::function<void()> gone) {
    PostToMainThread([weak = weak_from_this(), fn = std::move(fn), gone = std::move(gone)] {
        if (auto core = weak.lock())
            fn(*core);
        else if (gone)
            gone();
    });
}

void Core::CallAs(const std::string& uid, const std::string& op, nlohmann::json body,
                  HostedLink::Done done) {
    // Read once per call. The copy goes into the callback, so a renewal uses the refresh token
    // that belonged to this request.
    const Auth::Tokens tokens = auth ? auth->TokensFor(uid) : Auth::Tokens{};
    std::weak_ptr<Core> weak = weak_from_this();
    hosted->Call(
        op, tokens.idToken, body, [weak, uid, op, body, tokens, done](const HostedReply& reply) {
            auto core = weak.lock();
            if (!core) return;
            // Only an expired token with a refresh token at hand goes on to a renewal; any other
            // answer goes straight to the caller.
            if (reply.Code() != hosted::wire::kTokenExpired || tokens.refreshToken.empty()) {
                if (done) done(reply);
                return;
            }
            core->hosted->Call("auth/refresh", "", {{"refreshToken", tokens.refreshToken}},
                               [weak, uid, op, body, done, reply](const HostedReply& renewed) {
                                   auto c = weak.lock();
                                   if (!c) return;
                                   if (!renewed.ok()) {
                                       // The caller gets the answer to its own request, the
                                       // expired token, and not the answer to the renewal.
                                       if (done) done(reply);
                                       return;
                                   }
                                   // Stored first, so later calls for this user start with the new
                                   // token. The repeat goes directly to the link and not through
                                   // CallAs, so a second expiry is handed to the caller and cannot
                                   // loop.
                                   c->auth->StoreTokens(renewed.body);
                                   c->hosted->Call(op, renewed.body.value("idToken", std::string()),
                                                   body, done);
                               });
        });
}

void Core::PollServer() {
    if (!reachable || !hosted) return;
    // Writes and lines the server could not take are offered again now and then.
    if (++framesSinceRetry >= kRetryFrames) {
        framesSinceRetry = 0;
        database->RetryStalled();
        analytics->Send();
        auth->SendSignOuts();
    }
    const std::int64_t version = hosted->ChangeVersion();
    if (version == serverVersion) return;
    // Kept before the sync is scheduled, so several changes between two frames cause one sync:
    // from 5 to 8, one round runs and 8 is noted.
    serverVersion = version;
    database->ScheduleSync(true);
    messaging->Deliver();
}

// The tests are needed because auth is made first and destroyed last, so it can exist while the
// other parts do not.
void Core::OnAuthChanged() {
    if (database) database->ScheduleSync(true);
    if (messaging) messaging->Register();
}

// Only the step from unreachable to reachable starts work. Going offline just changes the flag,
// which the senders test for themselves.
void Core::SetReachable(bool value) {
    if (reachable == value) return;
    reachable = value;
    if (!reachable) return;
    database->ScheduleSync(true);
    Post([](Core& core) {
        core.messaging->Deliver();
        core.analytics->Send();
        core.auth->SendSignOuts();
    });
}

}  // namespace detail

}  // namespace sdk::backend
