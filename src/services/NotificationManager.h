#pragma once
// The game's local notifications, over the device's notification service
// (sdk/notifications/LocalNotifications.h). The game schedules at most one: the return
// notification under Defines::notificationIdentifier. Main thread only.
#include <cstdint>
#include <string>

#include "framework/MnSingleton.h"

class NotificationManager : public MnSingleton<NotificationManager> {
public:
    // The accent colour of the game's notifications.
    static constexpr std::uint8_t kColorR = 255, kColorG = 68, kColorB = 68, kColorA = 255;
    static constexpr const char* kChannel = "default";

    // Persistent; whatever an earlier run left scheduled is removed, the game's own
    // notification explicitly too.
    void Kel_OnAwake() override;

    // Cancels the scheduled notification with that identifier (nothing when there is none).
    void Stop(int identifier);
    // Schedules one notification `delayTime` milliseconds from now: the accent colour above,
    // sound, vibration and light on, no large icon, the default sound, the channel "default",
    // no action buttons. An earlier one under the same identifier is replaced.
    void OneTime(int identifier, std::int64_t delayTime, const std::string& title,
                 const std::string& message);
};
