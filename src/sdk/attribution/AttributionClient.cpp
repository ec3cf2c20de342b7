/*
 * Turns tracked events into durable log lines, holding them in m_pending until a Start succeeds.
 * Start checks the key and the data folder, readies libsodium, loads or makes the install record,
 * and only then sets m_started and flushes. From there TrackEvent queues an event and Flush passes
 * the queue front by front to Send, which appends to the log. The install id and time read by
 * Start are shared state: each sent event carries the id, and the conversion data carries both.
 */
#include "sdk/attribution/AttributionClient.h"

#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/Trace.h"
#include "engine/replay/Tape.h"
#include "sdk/identity/DurableFile.h"

namespace sdk::attribution {

namespace {

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               engine::replay::Tape::SystemNow().time_since_epoch())
        .count();
}

// The caller must have run sodium_init first, as Start does. Two bytes are then partly overwritten
// to mark the UUID kind: a random b[6] of 0xAB becomes 0x4B, and a b[8] of 0xFF becomes 0xBF.
std::string NewUuid() {
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

struct InstallRecord {
    std::string id;
    std::int64_t time = 0;
    bool firstLaunch = false;
};

// Parsing runs with exceptions off, so broken text gives a discarded value, which fails the
// is_object test. An empty id counts as damage too.
bool ParseInstall(const std::string& text, InstallRecord* out) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("install_id") || !j["install_id"].is_string() ||
        !j.contains("install_time") || !j["install_time"].is_number_integer())
        return false;
    out->id = j["install_id"].get<std::string>();
    out->time = j["install_time"].get<std::int64_t>();
    return !out->id.empty();
}

// Reads the install record, making it first if there is none (atomically, also against
// another process starting at the same moment).
bool LoadOrCreateInstall(const std::string& dataDir, InstallRecord* out, std::string* error) {
    const std::string path = dataDir + "/attribution/install.json";
    // Made on each call, even when a record exists, since only the file creation below decides
    // whether it is used. The time is cut to whole seconds: 1700000000123 ms is stored as
    // 1700000000.
    const InstallRecord fresh{NewUuid(), NowMs() / 1000, true};
    const std::string text =
        nlohmann::ordered_json{{"install_id", fresh.id}, {"install_time", fresh.time}}.dump() +
        "\n";
    auto stored = identity::CreateFileOnce(path, text, 0600, error);
    if (!stored) return false;
    // The text holds a fresh random UUID, so getting the same text back means this call created
    // the file. Anything else is an earlier record or that of a process that got there first, and
    // firstLaunch stays false.
    if (*stored == text) {
        *out = fresh;
        return true;
    }
    if (ParseInstall(*stored, out)) return true;
    *error = "the install record " + path + " is damaged";
    return false;
}

}  // namespace

AttributionClient::AttributionClient() = default;
AttributionClient::~AttributionClient() = default;

void AttributionClient::Init(AttributionSettings settings) {
    m_settings = std::move(settings);
}

std::string AttributionClient::DataDir() const {
    return m_settings.dataDir.empty() ? engine::RunSettings::Current().dataDir : m_settings.dataDir;
}

std::string AttributionClient::LogPath() const {
    return AttributionLog::PathIn(DataDir());
}

bool AttributionClient::Start(ConversionListener onConversionData) {
    if (m_settings.devKey.empty()) {
        engine::Log::Error("[Attribution] not started: no developer key");
        return false;
    }
    const std::string dataDir = DataDir();
    if (dataDir.empty()) {
        engine::Log::Error("[Attribution] not started: no data folder");
        return false;
    }
    // sodium_init returns 1 when it has already run, so only a negative result is a failure. It
    // must come before the install record, whose id needs random bytes.
    if (sodium_init() < 0) {
        engine::Log::Error("[Attribution] not started: libsodium failed to start");
        return false;
    }
    // Stays false when the client was already started, so a repeated Start reports "false" even in
    // the process that made the install record.
    bool firstLaunch = false;
    if (!m_started) {
        InstallRecord install;
        std::string error;
        if (!LoadOrCreateInstall(dataDir, &install, &error)) {
            engine::Log::Error("[Attribution] not started: " + error);
            return false;
        }
        m_installId = install.id;
        m_installTime = install.time;
        firstLaunch = install.firstLaunch;
        m_started = true;
        // Has to follow setting m_started, because Flush does nothing before that.
        Flush();
    }
    if (onConversionData) {
        ConversionData data = {{"status", "organic"},
                               {"first_launch", firstLaunch ? "true" : "false"},
                               {"install_time", std::to_string(m_installTime)},
                               {"install_id", m_installId}};
        std::weak_ptr<int> alive = m_alive;
        engine::Engine::Current().GetMainThreadQueue().Post(
            [alive, data = std::move(data), listener = std::move(onConversionData)] {
                if (alive.lock()) listener(data);
            });
    }
    return true;
}

void AttributionClient::TrackEvent(const std::string& name, const EventValues& values) {
    if (name.empty() || name.size() > kMaxNameLength) {
        engine::Log::Warning("[Attribution] event dropped: its name is empty or longer than " +
                             std::to_string(kMaxNameLength) + " characters");
        return;
    }
    // The time is taken when the event is tracked, so one that waits for Start or for a retry
    // keeps its original moment.
    m_pending.push_back({NowMs(), name, values});
    if (m_started) Flush();
}

void AttributionClient::Flush() {
    if (!m_started) return;
    while (!m_pending.empty()) {
        // An event leaves the queue only after its write succeeded. Stopping at the first failure
        // keeps the order: if B fails in A, B, C, then B and C both wait.
        if (!Send(m_pending.front())) return;
        m_pending.pop_front();
    }
}

bool AttributionClient::Send(const Pending& event) {
    LoggedEvent logged{event.timeMs, m_installId, m_settings.appId, event.name, event.values};
    std::string error;
    if (!AttributionLog::Append(LogPath(), logged, &error)) {
        engine::Log::Warning("[Attribution] event kept for later: " + error);
        return false;
    }
    engine::Trace::Emit("attribution", {{"name", event.name}, {"values", event.values}});
    if (m_settings.debug) {
        std::string line = "[Attribution] sent " + event.name;
        for (const auto& [key, value] : event.values) line += " " + key + "=" + value;
        engine::Log::Info(line);
    }
    return true;
}

}  // namespace sdk::attribution
