#pragma once
// The device's local-notification service, stand-in for the desktop build: the app schedules
// notifications that the system shows at a set time even when the app is not running, cancels
// one by identifier or removes them all. Nothing pops up here; every call is recorded in the
// trace as
//   {"kind":"notification","op":"schedule","id":…,"delayMs":…,"fireAt":…,"title":…,"message":…,
//    "channel":…}
//   {"kind":"notification","op":"cancel","id":…,"found":true|false}
//   {"kind":"notification","op":"clear","count":…}
// and what is scheduled is kept, as the system keeps it across runs of the app, in
// <dataDir>/notifications/pending.json (written whole or not at all). A notification whose
// time has come counts as delivered and is no longer pending. One identifier holds at most one
// notification: scheduling it again replaces the earlier one. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sdk::notifications {

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color32&) const = default;
};

struct LocalNotification {
    int id = 0;
    std::string title;
    std::string message;
    Color32 color;  // the accent of the notification's icon
    bool sound = true;
    bool vibrate = true;
    bool lights = true;
    std::string largeIcon;  // empty: none
    std::string soundName;  // empty: the system's default sound
    std::string channel = "default";
    std::vector<std::string> actions;  // button labels; empty: none
    std::int64_t fireAtMs = 0;         // Unix time in milliseconds
};

class LocalNotifications {
public:
    // The service of the running app, stored in the data folder of the run's settings (memory
    // only when there is none); it follows a change of that folder (tests).
    static LocalNotifications& Instance();

    // `storagePath` empty: kept in memory only.
    explicit LocalNotifications(std::string storagePath);

    // Schedules `notification` `delayMs` milliseconds from now (a negative delay counts as 0);
    // its fireAtMs is set here.
    void Send(LocalNotification notification, std::int64_t delayMs);
    // True when a pending notification with that identifier was removed.
    bool Cancel(int id);
    // Removes every pending notification; returns how many there were.
    int CancelAll();

    // What is still to come, in the order it was scheduled.
    std::vector<LocalNotification> Pending();
    std::optional<LocalNotification> Find(int id);

    // The clock the service delivers by: the system clock, in Unix milliseconds.
    static std::int64_t NowMs();

private:
    void UseStorage(const std::string& path);
    void DropDelivered();
    void Save();

    std::string m_path;
    std::vector<LocalNotification> m_pending;
};

}  // namespace sdk::notifications
