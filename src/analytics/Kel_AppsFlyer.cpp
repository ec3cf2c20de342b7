/*
 * Turns game milestones into attribution events. Most log methods read the account, derive a code
 * from a count, a band or a date, and pass it to LogOnce, which drops empty and already recorded
 * codes, saves the record and sends the rest through Track. The client and the play timer source
 * sit in function-local statics, so the static methods work without a manager instance. An empty
 * code means that nothing is due.
 */
#include "analytics/Kel_AppsFlyer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "framework/MnDebug.h"
#include "services/DeviceClock.h"
#include "services/Kel_TimeStampManager.h"

namespace {

using sdk::attribution::EventValues;

std::unique_ptr<sdk::attribution::AttributionClient>& ClientSlot() {
    static std::unique_ptr<sdk::attribution::AttributionClient> client;
    return client;
}

std::function<double()>& PlayTimerSource() {
    static std::function<double()> source;
    return source;
}

const EventValues kRewardValues = {{"ad_type", "reward"}};

using DateTimes::LocalDate;

// The code of the highest threshold reached: `bands` from the highest down.
template <std::size_t N>
std::string Band(long long value, const std::array<std::pair<long long, const char*>, N>& bands) {
    // The first match wins, so the bands must run from high to low: 4000 seconds fails 10800 and
    // 7200 and gives "TS60". In ascending order any value past the lowest threshold would get the
    // lowest code.
    for (const auto& [threshold, code] : bands)
        if (value >= threshold) return code;
    return "";
}

// Only an exact hit gives a code: with prefix "Play", 10 gives "Play10" and 11 gives "". A value
// that jumps over a listed number never gets that number's code.
template <std::size_t N>
std::string Exact(int value, const char* prefix, const std::array<int, N>& counts) {
    return std::find(counts.begin(), counts.end(), value) != counts.end()
               ? prefix + std::to_string(value)
               : "";
}

// A reference into the live account, so changes show there at once. This class saves them only
// when LogOnce has a new code to record.
AppsFlyerData& Record() {
    return GameInfo::account.playerInfo.appsFlyerData;
}

bool IsNoTime(const std::string& text) {
    return text.empty() || text == "null";
}

}  // namespace

void Kel_AppsFlyer::InitlizeAppsFlyer() {
    sdk::attribution::AttributionSettings settings;
    settings.devKey = Defines::APPSFLYER_DEV_KEY();
    settings.appId = kAppId;
#ifndef NDEBUG
    settings.debug = true;
#endif
    // Remaking the client destroys the one before it, so do not keep the reference that Client()
    // returns across this call.
    auto& slot = ClientSlot();
    slot = std::make_unique<sdk::attribution::AttributionClient>();
    slot->Init(std::move(settings));
    // The developer key is the client's alone: neither it nor the settings are logged here.
    const bool started = slot->Start([](const sdk::attribution::ConversionData& data) {
        const auto status = data.find("status");
        MnDebug::Log("[Kel_AppsFlyer] Conversion data : " +
                     (status != data.end() ? status->second : std::string("unknown")));
    });
    if (!started) MnDebug::LogError("[Kel_AppsFlyer] The attribution service did not start.");
}

sdk::attribution::AttributionClient& Kel_AppsFlyer::Client() {
    auto& slot = ClientSlot();
    if (!slot) slot = std::make_unique<sdk::attribution::AttributionClient>();
    return *slot;
}

void Kel_AppsFlyer::SetPlayTimerSource(std::function<double()> source) {
    PlayTimerSource() = std::move(source);
}

void Kel_AppsFlyer::Track(const std::string& name, const EventValues& values) {
    Client().TrackEvent(name, values);
}

bool Kel_AppsFlyer::LogOnce(const std::string& code, const EventValues& values) {
    if (code.empty()) return false;
    AppsFlyerData& data = Record();
    if (std::find(data.eventCode.begin(), data.eventCode.end(), code) != data.eventCode.end())
        return false;
    // The whole record is saved, including counters and times changed just before. Because the
    // save comes before the send, a stop between the two loses the event instead of repeating it.
    data.eventCode.push_back(code);
    LocalDataStorage::SaveAppsFlyerData(GameInfo::account.uid, data);
    Track(code, values);
    return true;
}

// --- codes ---

std::string Kel_AppsFlyer::GetStartGameEventCode(DateTime registered, DateTime now) {
    static constexpr std::array<int, 7> kDays = {1, 2, 3, 5, 7, 14, 30};
    const std::chrono::sys_days start{LocalDate(registered)};
    const std::chrono::day today = LocalDate(now).day();
    // Adding days to a sys_days value rolls over month ends. Registered on 28 January, a start on
    // 4 February matches n = 7 and gives "AS_D7_S1"; on 1 February no n matches and the result is
    // "".
    for (int n : kDays)
        if (std::chrono::year_month_day{start + std::chrono::days{n}}.day() == today)
            return "AS_D" + std::to_string(n) + "_S1";
    return "";
}

std::string Kel_AppsFlyer::GetPlayCountEventCode(int playCount) {
    static constexpr std::array<int, 15> kCounts = {5,  10, 20,  30,  40,  50,  60, 70,
                                                    80, 90, 100, 200, 300, 400, 500};
    return Exact(playCount, "Play", kCounts);
}

std::string Kel_AppsFlyer::GetLevelEventCode(int level) {
    static constexpr std::array<int, 19> kLevels = {2,  3,  4,  5,   10,  20,  30,  40,  50, 60,
                                                    70, 80, 90, 100, 150, 200, 300, 400, 500};
    return Exact(level, "LV", kLevels);
}

std::string Kel_AppsFlyer::GetPlayTimeEventCode(int accPlayTimeSeconds) {
    static constexpr std::array<std::pair<long long, const char*>, 6> kBands = {{
        {10800, "TS180"},
        {7200, "TS120"},
        {3600, "TS60"},
        {1800, "TS30"},
        {600, "TS10"},
        {180, "TS3"},
    }};
    // A long stretch can skip bands: going from 100 to 700 seconds gives "TS10", and "TS3" is then
    // never sent.
    return Band(accPlayTimeSeconds, kBands);
}

std::string Kel_AppsFlyer::GetRewardedVideoEventCode(int completedCount) {
    static constexpr std::array<std::pair<long long, const char*>, 3> kBands = {{
        {100, "Ad_BU_Heavy"},
        {30, "Ad_BU_Mid"},
        {5, "Ad_BU_Light"},
    }};
    // Counts 5 to 29 all give "Ad_BU_Light"; LogOnce lets only the first through.
    return Band(completedCount, kBands);
}

// --- events ---

void Kel_AppsFlyer::LogEventImpsReward() {
    // Goes straight to Track, so it is sent on every call, unlike the once-only codes.
    Track("Ads_imps_reward");
}

void Kel_AppsFlyer::LogEventRewardCount() {
    Track("Ads_end_reward");
}

void Kel_AppsFlyer::LogEventFirstOpen() {
    LogOnce("First_open");
}

void Kel_AppsFlyer::LogEventFirstLoading() {
    LogOnce("First_loading");
}

void Kel_AppsFlyer::LogEventFirstGame() {
    LogOnce("First_game");
}

void Kel_AppsFlyer::LogEventFirstClear() {
    LogOnce("First_clear");
}

void Kel_AppsFlyer::LogEventFirstAd() {
    LogOnce("First_ad", kRewardValues);
}

void Kel_AppsFlyer::LogEventRewardedVideoCompleted() {
    AppsFlyerData& data = Record();
    ++data.rewardedVideoCompletedCount;
    LogOnce(GetRewardedVideoEventCode(data.rewardedVideoCompletedCount), kRewardValues);
}

void Kel_AppsFlyer::LogEventPlayCount() {
    LogOnce(GetPlayCountEventCode(GameInfo::account.GetPlayCount()));
}

void Kel_AppsFlyer::LogEventLevel() {
    LogOnce(GetLevelEventCode(GameInfo::account.level()));
}

void Kel_AppsFlyer::LogEventGamePlayTime() {
    const double timer = PlayTimerSource() ? PlayTimerSource()() : 0.0;
    const long long whole = static_cast<long long>(std::floor(std::max(timer, 0.0)));
    // The timer counts from the start of the run, so only what it gained since the last
    // cleared level is new play time; a timer that went back (a new run) counts from zero.
    const long long added = whole >= _countedPlaySeconds ? whole - _countedPlaySeconds : whole;
    // Remembering whole seconds loses no fractions between calls: readings of 250.9 and 400.2 add
    // 250 and 150. A later reading of 30 is lower than 400, so it adds all 30.
    _countedPlaySeconds = whole;
    AppsFlyerData& data = Record();
    // Summed as long long and capped, because an int sum could overflow.
    data.accPlayTime = static_cast<int>(std::min<long long>(
        static_cast<long long>(data.accPlayTime) + added, std::numeric_limits<int>::max()));
    LogOnce(GetPlayTimeEventCode(data.accPlayTime));
}

void Kel_AppsFlyer::LogEventStartGamePublic() {
    // An unreadable registration date gives no code, but the last start time below is still
    // updated.
    const std::string code = [] {
        const auto registered = DateTimeText::Parse(GameInfo::account.playerInfo.registedDate);
        if (!registered) return std::string();
        return GetStartGameEventCode(*registered,
                                     Kel_TimeStampManager::Instance()->GetCurrentTime()->dateTime);
    }();
    // Set first, so the record written with the code carries it.
    Record().lastGameStartDateTime = DateTimeText::Format(Platform::DeviceClock::Now());
    LogOnce(code);
}

void Kel_AppsFlyer::LogEventFirstLoadingCompleted() {
    const AppsFlyerData& data = Record();
    // The fallback when no last start is stored or its text cannot be parsed.
    DateTime last = Kel_TimeStampManager::Instance()->GetCurrentTime()->dateTime;
    if (!IsNoTime(data.lastGameStartDateTime)) {
        if (auto parsed = DateTimeText::Parse(data.lastGameStartDateTime)) last = *parsed;
    }
    const bool firstSent = std::find(data.eventCode.begin(), data.eventCode.end(), "AS_24H_S1") !=
                           data.eventCode.end();
    std::string code;
    // The first call sends "AS_24H_S1" whatever the time. Later calls give "AS_24H_S2" up to 24
    // hours after the last recorded start: 23 hours qualifies, 25 gives no code.
    // LogEventStartGamePublic overwrites that start, so a call made after it measures from the new
    // one.
    if (!firstSent)
        code = "AS_24H_S1";
    else if (Platform::DeviceClock::Now() - last <= std::chrono::hours(24))
        code = "AS_24H_S2";
    LogOnce(code);
}
