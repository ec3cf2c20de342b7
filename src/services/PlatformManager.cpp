/*
 * Gives the HTTP, location, time-stamp and inbox services what they need as the manager wakes, and
 * runs two optional hooks at fixed points among those steps. The hooks sit in one static table
 * that waking reads once, so SetHooks has to run first; a table set later does not reach a manager
 * that is already awake.
 */
#include "services/PlatformManager.h"

#include "data/Defines.h"
#include "services/Http.h"
#include "services/HttpManager.h"
#include "services/InBox.h"
#include "services/Location.h"
#include "services/TimeStamp.h"

// Built on first use, so hooks can be stored before the manager itself exists.
PlatformManager::Hooks& PlatformManager::Installed() {
    static Hooks hooks;
    return hooks;
}

void PlatformManager::SetHooks(Hooks hooks) {
    Installed() = std::move(hooks);
}

void PlatformManager::Kel_OnAwake() {
    DontDestroyOnLoad();
    const Hooks& hooks = Installed();
    // --- backend work: attribution ---
    if (hooks.InitlizeAppsFlyer) hooks.InitlizeAppsFlyer();
    InitlizeHttp();
    InitlizeLocation();
    InitlizeTimeStamp();
    // --- backend work: push messaging ---
    if (hooks.InitlizePushNotification) hooks.InitlizePushNotification();
    InitlizeInbox();
}

void PlatformManager::InitlizeHttp() {
    Platform::HttpManager::SetHttpClient(&Platform::Http::Instance());
}

void PlatformManager::InitlizeLocation() {
    Platform::Location::Instance().SetRequestURL(Defines::LocationRequestUrl());
}

void PlatformManager::InitlizeTimeStamp() {
    Platform::TimeStamp::Instance().SetRequestURL(Defines::TimeRequestUrl());
}

void PlatformManager::InitlizeInbox() {
    Platform::InBox::Instance()
        .SetAllUsersInBoxURL(Defines::INBOX_ALL_USER_URL())
        .SetAllUsersInBoxConsumeURL(Defines::INBOX_ALL_USER_CONSUME_URL())
        .SetUserInBoxURL(Defines::INBOX_USER_URL())
        .SetUserInBoxConsumeURL(Defines::INBOX_USER_CONSUME_URL())
        .SetBasePath(Platform::InBox::kDefaultBasePath);
}
