#pragma once
// The first manager to wake: wires the outside services that need no sign-in. The HTTP client,
// the location and time-stamp addresses and the inbox's addresses are set here; the attribution
// service and push messaging belong to the backend work, which installs them as hooks before
// the manager is created.
#include <functional>

#include "framework/MnSingleton.h"

class PlatformManager : public MnSingleton<PlatformManager> {
public:
    // The app's frame loop already paces itself to this; the engine has no setting for it.
    static constexpr int kTargetFrameRate = 60;

    // Steps of creation owned elsewhere; an empty one is skipped.
    struct Hooks {
        std::function<void()> InitlizeAppsFlyer;         // attribution SDK start
        std::function<void()> InitlizePushNotification;  // push token and message handlers
    };
    static void SetHooks(Hooks hooks);

    // In order: attribution hook, HTTP, location, time stamp, push hook, inbox.
    void Kel_OnAwake() override;

    // The services' client becomes Http::Instance().
    void InitlizeHttp();
    // Location's address becomes Defines::LocationRequestUrl().
    void InitlizeLocation();
    // TimeStamp's address becomes Defines::TimeRequestUrl().
    void InitlizeTimeStamp();
    // The inbox's four addresses from Defines and its base path "app/inbox".
    void InitlizeInbox();

private:
    static Hooks& Installed();
};
