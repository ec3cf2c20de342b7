#include "sdk/notifications/LocalNotifications.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/Trace.h"
#include "engine/replay/Tape.h"
#include "sdk/identity/DurableFile.h"

namespace sdk::notifications {

namespace {

// An empty folder gives an empty path, which UseStorage and Save take as memory only.
std::string StoragePathFor(const std::string& dataDir) {
    return dataDir.empty() ? std::string() : dataDir + "/notifications/pending.json";
}

// The keys must match those FromJson reads; a renamed key would make it reject the entry.
nlohmann::ordered_json ToJson(const LocalNotification& n) {
    return {{"id", n.id},
            {"title", n.title},
            {"message", n.message},
            {"color", {n.color.r, n.color.g, n.color.b, n.color.a}},
            {"sound", n.sound},
            {"vibrate", n.vibrate},
            {"lights", n.lights},
            {"largeIcon", n.largeIcon},
            {"soundName", n.soundName},
            {"channel", n.channel},
            {"actions", n.actions},
            {"fireAt", n.fireAtMs}};
}

// A damaged entry is skipped rather than failing the whole list.
std::optional<LocalNotification> FromJson(const nlohmann::json& j) {
    // at() throws on a missing key and get() on a wrong type, and no field has a fallback. A new
    // field read the same way would therefore drop the entries saved before it existed.
    try {
        LocalNotification n;
        n.id = j.at("id").get<int>();
        n.title = j.at("title").get<std::string>();
        n.message = j.at("message").get<std::string>();
        const auto& c = j.at("color");
        n.color = {c.at(0).get<std::uint8_t>(), c.at(1).get<std::uint8_t>(),
                   c.at(2).get<std::uint8_t>(), c.at(3).get<std::uint8_t>()};
        n.sound = j.at("sound").get<bool>();
        n.vibrate = j.at("vibrate").get<bool>();
        n.lights = j.at("lights").get<bool>();
        n.largeIcon = j.at("largeIcon").get<std::string>();
        n.soundName = j.at("soundName").get<std::string>();
        n.channel = j.at("channel").get<std::string>();
        n.actions = j.at("actions").get<std::vector<std::string>>();
        n.fireAtMs = j.at("fireAt").get<std::int64_t>();
        return n;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

LocalNotifications& LocalNotifications::Instance() {
    static LocalNotifications service{std::string()};
    const std::string path = StoragePathFor(engine::RunSettings::Current().dataDir);
    // The file is read only when the path differs from the one in use, so ordinary calls keep the
    // list in memory.
    if (path != service.m_path) service.UseStorage(path);
    return service;
}

LocalNotifications::LocalNotifications(std::string storagePath) {
    UseStorage(storagePath);
}

std::int64_t LocalNotifications::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               engine::replay::Tape::SystemNow().time_since_epoch())
        .count();
}

void LocalNotifications::UseStorage(const std::string& path) {
    m_path = path;
    // Cleared before any early return, so entries of the previous folder don't carry over when the
    // new one has no file or a damaged one.
    m_pending.clear();
    if (m_path.empty()) return;
    std::optional<std::string> text = identity::ReadWholeFile(m_path);
    if (!text) return;  // nothing scheduled yet
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception. That value is no array, so broken JSON and JSON of another shape both end in the
    // warning below.
    nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
    if (!list.is_array()) {
        engine::Log::Warning("[Notifications] " + m_path + " is damaged; nothing is pending.");
        return;
    }
    // Entries that came due while the app was closed are loaded too; the DropDelivered of the next
    // call removes them.
    for (const auto& entry : list)
        if (std::optional<LocalNotification> n = FromJson(entry)) m_pending.push_back(*n);
}

void LocalNotifications::DropDelivered() {
    // One clock reading serves the whole pass. An entry due exactly now counts as delivered: with
    // now at 5000, a fireAtMs of 5000 goes and 5001 stays.
    const std::int64_t now = NowMs();
    const auto delivered =
        std::remove_if(m_pending.begin(), m_pending.end(),
                       [now](const LocalNotification& n) { return n.fireAtMs <= now; });
    // Without this return, even Pending and Find would rewrite the file at each call.
    if (delivered == m_pending.end()) return;
    m_pending.erase(delivered, m_pending.end());
    Save();
}

void LocalNotifications::Save() {
    if (m_path.empty()) return;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LocalNotification& n : m_pending) list.push_back(ToJson(n));
    std::string error;
    // A failed write leaves m_pending as it is; the run goes on from memory and the next Save
    // tries the whole list again.
    if (!identity::ReplaceFile(m_path, list.dump() + "\n", 0600, &error))
        engine::Log::Warning("[Notifications] what is scheduled can't be kept: " + error);
}

void LocalNotifications::Send(LocalNotification notification, std::int64_t delayMs) {
    DropDelivered();
    // A delay of -500 becomes 0, so fireAtMs is the current time and the next call drops the entry
    // as delivered, unless the clock was set back.
    delayMs = std::max<std::int64_t>(delayMs, 0);
    notification.fireAtMs = NowMs() + delayMs;
    // The earlier entry is erased rather than overwritten, so a rescheduled notification moves to
    // the end of the order.
    std::erase_if(m_pending, [&](const LocalNotification& n) { return n.id == notification.id; });
    engine::Trace::Emit("notification", {{"op", "schedule"},
                                         {"id", notification.id},
                                         {"delayMs", delayMs},
                                         {"fireAt", notification.fireAtMs},
                                         {"title", notification.title},
                                         {"message", notification.message},
                                         {"channel", notification.channel}});
    // The move comes after the trace, which still reads the fields.
    m_pending.push_back(std::move(notification));
    Save();
}

bool LocalNotifications::Cancel(int id) {
    // A notification whose time has come is dropped first, so cancelling it reports false.
    DropDelivered();
    const bool found =
        std::erase_if(m_pending, [id](const LocalNotification& n) { return n.id == id; }) > 0;
    engine::Trace::Emit("notification", {{"op", "cancel"}, {"id", id}, {"found", found}});
    if (found) Save();
    return found;
}

int LocalNotifications::CancelAll() {
    DropDelivered();
    const int count = static_cast<int>(m_pending.size());
    m_pending.clear();
    engine::Trace::Emit("notification", {{"op", "clear"}, {"count", count}});
    // Nothing is lost by skipping the write at 0: DropDelivered has already saved if it removed
    // something.
    if (count > 0) Save();
    return count;
}

std::vector<LocalNotification> LocalNotifications::Pending() {
    DropDelivered();
    return m_pending;
}

std::optional<LocalNotification> LocalNotifications::Find(int id) {
    DropDelivered();
    for (const LocalNotification& n : m_pending)
        if (n.id == id) return n;
    return std::nullopt;
}

}  // namespace sdk::notifications
