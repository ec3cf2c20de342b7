/*
 * Schedules and cancels the game's local notifications through the device service. Creating the
 * manager clears what is scheduled, so OneTime has to be called after that for a notification to
 * survive.
 */
#include "services/NotificationManager.h"

#include <utility>

#include "data/Defines.h"
#include "sdk/notifications/LocalNotifications.h"

using sdk::notifications::LocalNotification;
using sdk::notifications::LocalNotifications;

void NotificationManager::Kel_OnAwake() {
    DontDestroyOnLoad();
    LocalNotifications::Instance().CancelAll();
    Stop(Defines::notificationIdentifier);
}

void NotificationManager::Stop(int identifier) {
    LocalNotifications::Instance().Cancel(identifier);
}

void NotificationManager::OneTime(int identifier, std::int64_t delayTime, const std::string& title,
                                  const std::string& message) {
    // The sound name, large icon and actions are emptied explicitly, so the result does not depend
    // on LocalNotification's defaults for them.
    LocalNotification notification;
    notification.id = identifier;
    notification.title = title;
    notification.message = message;
    notification.color = {kColorR, kColorG, kColorB, kColorA};
    notification.sound = true;
    notification.vibrate = true;
    notification.lights = true;
    notification.largeIcon.clear();
    notification.soundName.clear();
    notification.channel = kChannel;
    notification.actions.clear();
    LocalNotifications::Instance().Send(std::move(notification), delayTime);
}
