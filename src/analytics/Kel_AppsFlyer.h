#pragma once
// Attribution events: installs, retention, play counts, levels, play time and ad engagement.
// Once-only codes are remembered in the profile's AppsFlyerData (its eventCode list); a code
// that is due is recorded, the record is written on its own to the cloud, and only then the
// event is sent, so a code is never sent twice by one profile.
//
// The attribution client is started by PlatformManager (InitlizeAppsFlyer) before this manager
// exists; events tracked before it starts wait in order and are sent by its start.
#include <functional>
#include <string>

#include "data/AppsFlyerData.h"
#include "data/DateTime.h"
#include "framework/MnSingleton.h"
#include "sdk/attribution/AttributionClient.h"

class Kel_AppsFlyer : public MnSingleton<Kel_AppsFlyer> {
public:
    // The app id given to the attribution service (the app's package identifier).
    static constexpr const char* kAppId = "org.local.game";

    void Kel_OnAwake() override { DontDestroyOnLoad(); }

    // Makes (or remakes) the attribution client with the developer key, the debug flag of the
    // build and the app id, and starts it; the conversion data it reports is only logged.
    static void InitlizeAppsFlyer();
    // The client in use; made, unstarted, on first use.
    static sdk::attribution::AttributionClient& Client();

    // MainFrame's foreground play timer in seconds since start; the flow layer installs it.
    static void SetPlayTimerSource(std::function<double()> source);

    void LogEventImpsReward();
    void LogEventRewardCount();
    void LogEventFirstOpen();
    void LogEventFirstLoading();
    void LogEventFirstGame();
    void LogEventFirstClear();
    void LogEventFirstAd();
    // One more payout; the band code it reaches, once each.
    void LogEventRewardedVideoCompleted();
    void LogEventPlayCount();
    void LogEventLevel();
    // Adds the play time since the last call to accPlayTime, then the band code it reaches.
    void LogEventGamePlayTime();
    // The retention code of today, then the last start time becomes the device's time now.
    void LogEventStartGamePublic();
    void LogEventFirstLoadingCompleted();

    // "AS_D<N>_S1" for the first N of 1, 2, 3, 5, 7, 14, 30 whose (registered + N days) has the
    // day of the month of `now` (local calendar); "" when none does.
    static std::string GetStartGameEventCode(DateTime registered, DateTime now);
    // The codes of the counted events for a value; "" when the value has none.
    static std::string GetPlayCountEventCode(int playCount);
    static std::string GetLevelEventCode(int level);
    static std::string GetPlayTimeEventCode(int accPlayTimeSeconds);
    static std::string GetRewardedVideoEventCode(int completedCount);

private:
    // Records, writes and sends `code` unless it is empty or already sent; true when sent.
    bool LogOnce(const std::string& code, const sdk::attribution::EventValues& values = {});
    static void Track(const std::string& name, const sdk::attribution::EventValues& values = {});

    // Whole seconds of the play timer already added to accPlayTime in this run.
    long long _countedPlaySeconds = 0;
};
