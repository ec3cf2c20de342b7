#pragma once
// The analytics events of the game: each operation builds its parameter list in a fixed order,
// reading the account's values at the moment of sending, and hands it to the backend's
// analytics. Nothing is awaited and nothing fails towards the game; without a started backend
// an event is dropped with a warning. Enum values are sent as the text of their names.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DateTime.h"
#include "framework/MnSingleton.h"
#include "sdk/backend/Analytics.h"

class Kel_FirebaseAnalyticsManager : public MnSingleton<Kel_FirebaseAnalyticsManager> {
public:
    enum class UserType { Existing, New };
    enum class GameCenterEvent { Y, N };
    enum class DateFlag { Online, Offline };
    enum class StartType { start, retry, extra_ad, extra_life };
    enum class EndType { clear, fail, pause_clear, pause_fail, pause_home };
    enum class UpgradeType { coin, ad };
    enum class AdsType { reward, intersitial, bannerbar, bannermiddle };
    enum class AdsLogType { bonuscoin, offline, ingame, outgame };
    enum class AdsStartLogType {
        bonus_coin,
        offline,
        fire_speed,
        fire_power,
        coins,
        offline_earnings
    };
    enum class TansType { get, use };
    enum class CurrencyInOutlogType { collect, ad, cannon, upgrade };
    enum class ItemType { skin, cannon, extra_life, upgrade };
    enum class FreeType {
        free_ad,
        free_event,
        free_mission,
        paid_coin,
        skin,
        cannon,
        extra_life,
        upgrade
    };

    using Parameters = std::vector<sdk::backend::Parameter>;

    void Kel_OnAwake() override { DontDestroyOnLoad(); }

    // The score of the level being played (the battle record's); the battle layer installs it.
    // Without one the score is 0.
    static void SetLevelScoreSource(std::function<std::int64_t()> source);

    // "yyyy-MM-dd hh:mm:ss" in local time, hh the 12-hour clock hour (01–12, no AM/PM).
    static std::string FormatDateTime(DateTime time);
    // "reg_date" and "date_flag" of the game's clock reading now.
    static Parameters CreateDataParameterList();

    void LogEventSignUp(const std::string& uid, const std::string& platform);
    void LogEventIntro(const std::string& uid);
    void LogEventTermsPopup(const std::string& uid);
    void LogEventAccountCheck(const std::string& uid, UserType userType);
    void LogEventGameCenterAuto(const std::string& uid, GameCenterEvent event);
    void LogEventAccountPermission(const std::string& uid, const std::string& value);
    void LogEventLoadingComplete(const std::string& uid);
    void LogEventPlayStart(const std::string& uid, DateTime start_date, DateFlag date_flag,
                           StartType startType, DateTime play_key, int cannonIndex, int skinIndex);
    void LogEventPlayEnd(const std::string& uid, DateTime start_date, DateTime end_date,
                         double playTime, DateFlag date_flag, EndType end_type, DateTime play_key,
                         std::int64_t bonusGold);
    void LogEventUpgrade(const std::string& uid, UpgradeType upgradeType, std::int64_t requiredGold,
                         const std::string& upgradeTap);
    // Index 0 fire speed, 1 fire power, 2 coins, 3 offline earnings; any other index marks
    // no tab and adds none of the four.
    void LogEventUpgradeTabAds(const std::string& uid, int index);
    void LogEventCurrencyInOut(const std::string& uid, TansType transType,
                               CurrencyInOutlogType logType, const std::string& sub_log_type,
                               std::int64_t delta_currency);
    void LogEventItemInOut(const std::string& uid, ItemType itemType,
                           const std::string& item_sub_type, TansType transType, FreeType free_type,
                           std::int64_t cur_item, std::int64_t delta_item, const std::string& rand);
    void LogEventAdsImps(const std::string& uid, AdsType adsType, AdsLogType adsLogType);
    void LogEventAdsStart(const std::string& uid, AdsStartLogType logType);
    void LogEventAdsEnd(const std::string& uid, AdsStartLogType logType);
    void LogEventUserGroup(const std::string& uid, const std::string& group);
    void LogEventFirstGamePlay(const std::string& uid);
    void LogEventFirstUpgrade(const std::string& uid);
    void LogEventFirst2Lv(const std::string& uid);
    void LogEventFirst5Lv(const std::string& uid);
    void LogEventFirst10Lv(const std::string& uid);

    static std::string_view ToString(UserType v);
    static std::string_view ToString(GameCenterEvent v);
    static std::string_view ToString(DateFlag v);
    static std::string_view ToString(StartType v);
    static std::string_view ToString(EndType v);
    static std::string_view ToString(UpgradeType v);
    static std::string_view ToString(AdsType v);
    static std::string_view ToString(AdsLogType v);
    static std::string_view ToString(AdsStartLogType v);
    static std::string_view ToString(TansType v);
    static std::string_view ToString(CurrencyInOutlogType v);
    static std::string_view ToString(ItemType v);
    static std::string_view ToString(FreeType v);

private:
    // An event of "user_id" (or "userID") and the common parameters only.
    void LogUserEvent(std::string_view name, const char* idName, const std::string& uid);
    // The four upgrade values, in their fixed order.
    static void AddUpgradeValues(Parameters& params);
    static void Send(std::string_view name, const Parameters& params);
};
