/*
 * Records analytics lines locally and delivers them to the hosted side in batches. Events, user
 * properties and user ids all become JSON lines that go through Append, which puts each one in the
 * device's outbox and in the local file. Append also schedules Send, which posts the oldest outbox
 * lines and removes them once a reply has come. The outbox drives delivery; the file is a separate
 * record that Send never reads. Events are echoed into the trace as well.
 */
#include "sdk/backend/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Trace.h"
#include "sdk/backend/Auth.h"
#include "sdk/backend/Core.h"

namespace sdk::backend {

namespace {

constexpr std::size_t kMaxNameLength = 40;

// Takes a letter followed by letters, digits or underscores, up to 40 characters: "level_up"
// passes, "2nd_try" fails on its first character. The unsigned char matters, as the cctype
// functions are undefined for negative values.
bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

std::int64_t UnixMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Analytics::Analytics(detail::Core& core) : m_core(core), m_path(core.backendDir + "/" + kFileName) {
    // If this fails, m_fd stays negative and only the file copy is lost; Append still fills the
    // outbox.
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        engine::Log::Error("[Analytics] cannot open " + m_path + ": " + std::strerror(errno));
}

Analytics::~Analytics() {
    if (m_fd < 0) return;
    // Writes since the last timed sync would otherwise be closed without one.
    if (m_unsynced) Sync();
    ::close(m_fd);
}

void Analytics::Sync() {
    m_unsynced = false;
    m_lastSync = std::chrono::steady_clock::now();
    if (::fdatasync(m_fd) != 0)
        engine::Log::Error("[Analytics] cannot sync " + m_path + ": " + std::strerror(errno));
}

void Analytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    if (!m_enabled) return;
    if (!IsValidName(name)) {
        engine::Log::Warning("[Analytics] event dropped, invalid name: " + std::string(name));
        return;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const Parameter& p : parameters) {
        if (!IsValidName(p.name)) {
            engine::Log::Warning("[Analytics] parameter left out of " + std::string(name) +
                                 ", invalid name: " + p.name);
            continue;
        }
        // Stores whichever alternative the variant holds, so a number needn't become text. When
        // two parameters share a name, the later value replaces the earlier one.
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    nlohmann::ordered_json line = {
        {"ts", UnixMillis()}, {"type", "event"}, {"name", name}, {"params", params}};
    if (!m_userId.empty()) line["userId"] = m_userId;
    Append(line.dump());
    engine::Trace::Emit("analytics", {{"name", name}, {"params", params}});
}

void Analytics::SetUserProperty(std::string_view name, std::string_view value) {
    if (!m_enabled) return;
    // User properties have a tighter limit than events: 24 characters instead of 40.
    if (!IsValidName(name) || name.size() > 24) {
        engine::Log::Warning("[Analytics] user property dropped, invalid name: " +
                             std::string(name));
        return;
    }
    nlohmann::ordered_json line = {
        {"ts", UnixMillis()}, {"type", "user_property"}, {"name", name}, {"value", value}};
    // An empty value is written as null, which tells a cleared property from one that holds text.
    if (value.empty()) line["value"] = nullptr;
    Append(line.dump());
}

void Analytics::SetUserId(std::string_view id) {
    // Kept even while collection is off, so events logged after it is turned on carry the right
    // user.
    m_userId = std::string(id);
    if (!m_enabled) return;
    nlohmann::ordered_json line = {{"ts", UnixMillis()}, {"type", "user_id"}, {"value", id}};
    if (id.empty()) line["value"] = nullptr;
    Append(line.dump());
}

void Analytics::Append(const std::string& text) {
    // The line also waits in the device's outbox until the hosted side has taken it.
    try {
        m_core.device->AddOutbox(text);
        // One posted task serves all lines added before it runs: three events in a row schedule a
        // single Send. The task clears the flag first, so later lines can schedule another.
        if (!m_sendScheduled) {
            m_sendScheduled = true;
            m_core.Post([](detail::Core& core) {
                core.analytics->m_sendScheduled = false;
                core.analytics->Send();
            });
        }
    } catch (const detail::SqliteError& e) {
        engine::Log::Error(std::string("[Analytics] ") + e.what());
    }
    if (m_fd < 0) return;
    std::string line = text + "\n";
    // One write with O_APPEND keeps a line whole even when another process appends too.
    const char* data = line.data();
    std::size_t left = line.size();
    // A write may take only part of the line. If 60 of 100 bytes go out, the next pass writes the
    // remaining 40 from there; an interrupted call is simply repeated.
    while (left > 0) {
        ssize_t n = ::write(m_fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            engine::Log::Error("[Analytics] cannot write " + m_path + ": " + std::strerror(errno));
            return;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // A written line already survives the process being killed; the sync that guards against
    // power loss comes at most once a second (and at close), so events in play cost no disk
    // flush each.
    m_unsynced = true;
    if (std::chrono::steady_clock::now() - m_lastSync >= kSyncInterval) Sync();
}

void Analytics::Send() {
    // Only one batch is under way at a time. Without m_sending a second Send would load the same
    // lines again, since they stay in the outbox until the reply.
    if (m_sending || !m_core.reachable) return;
    std::vector<std::pair<std::int64_t, std::string>> lines;
    try {
        lines = m_core.device->LoadOutbox(kBatchSize);
    } catch (const detail::SqliteError& e) {
        engine::Log::Error(std::string("[Analytics] ") + e.what());
        return;
    }
    if (lines.empty()) return;
    nlohmann::json events = nlohmann::json::array();
    for (const auto& [seq, line] : lines) {
        auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object()) events.push_back(std::move(event));
    }
    const std::int64_t last = lines.back().first;
    const auto user = m_core.auth ? m_core.auth->CurrentUser() : nullptr;
    m_sending = true;
    m_core.CallAs(
        user ? user->UserId() : std::string(), "analytics/ingest", {{"events", std::move(events)}},
        [this, last](const detail::HostedReply& reply) {
            m_sending = false;
            if (reply.Unreachable()) return;  // sent again with the next line or start
            // A refusal is logged but still falls through to the removal, so a refused batch
            // doesn't hold up the lines behind it.
            if (!reply.ok())
                engine::Log::Error("[Analytics] the backend refused events: " + reply.Message());
            try {
                m_core.device->RemoveOutboxUpTo(last);
            } catch (const detail::SqliteError& e) {
                engine::Log::Error(std::string("[Analytics] ") + e.what());
                return;
            }
            // Goes on with the next batch until the outbox is empty. A failed removal returns
            // before this, which keeps the same lines from being sent in an endless loop.
            m_core.Post([](detail::Core& core) { core.analytics->Send(); });
        });
}

}  // namespace sdk::backend
