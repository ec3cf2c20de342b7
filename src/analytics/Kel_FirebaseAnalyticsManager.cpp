/*
 * Turns game moments such as sign-up, a level's start and end, upgrades and ads into named
 * analytics events. A LogEvent method puts the user id first, adds values from its arguments and
 * often from GameInfo::account, and passes the list to Send, the one place that reaches the
 * backend. The current clock reading goes in too, except for the play events, whose dates come
 * from the caller, and the user group event. Enum arguments become text through the ToString
 * overloads. The only state kept here is the level score source, which has to be installed before
 * a play end is logged if its real score is to be sent.
 */
#include "analytics/Kel_FirebaseAnalyticsManager.h"

#include <array>

#include "data/GameInfo.h"
#include "framework/MnDebug.h"
#include "services/FirebaseManager.h"
#include "services/Kel_TimeStampManager.h"

namespace {

using Manager = Kel_FirebaseAnalyticsManager;
using sdk::backend::Parameter;

// Hands out a reference to one function-local static, so SetLevelScoreSource writes the same
// object that LogEventPlayEnd calls. It is built on first use, which makes it usable even while
// other statics are still being initialised. Until something is installed it is empty, and calling
// it in that state would throw.
std::function<std::int64_t()>& LevelScoreSource() {
    static std::function<std::int64_t()> source;
    return source;
}

// Uses the enumerator's number as an index, so each table must list its names in the enum's
// declared order. Inserting an enumerator in the middle without moving the names would silently
// send wrong text. The tables passed in are temporaries, but the returned view stays valid because
// it points at string literals.
template <class E, std::size_t N>
std::string_view NameOf(E value, const std::array<std::string_view, N>& names) {
    // A negative value wraps to a huge unsigned number here, so the single test below catches both
    // ends. With a table of 2, the value 1 gives the second name, while 2 and -1 both give
    // "unknown".
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : std::string_view("unknown");
}

// Makes an owning string from a view, since a view doesn't promise a terminating zero.
std::string Text(std::string_view s) {
    return std::string(s);
}

const char* YesNo(bool yes) {
    return yes ? "Y" : "N";
}

}  // namespace

// --- enum names ---

std::string_view Manager::ToString(UserType v) {
    return NameOf(v, std::array<std::string_view, 2>{"Existing", "New"});
}
// Y is the first enumerator, so its number is 0 and not 1; casting a bool to this enum would swap
// the answers.
std::string_view Manager::ToString(GameCenterEvent v) {
    return NameOf(v, std::array<std::string_view, 2>{"Y", "N"});
}
std::string_view Manager::ToString(DateFlag v) {
    return NameOf(v, std::array<std::string_view, 2>{"Online", "Offline"});
}
std::string_view Manager::ToString(StartType v) {
    return NameOf(v, std::array<std::string_view, 4>{"start", "retry", "extra_ad", "extra_life"});
}
std::string_view Manager::ToString(EndType v) {
    return NameOf(v, std::array<std::string_view, 5>{"clear", "fail", "pause_clear", "pause_fail",
                                                     "pause_home"});
}
std::string_view Manager::ToString(UpgradeType v) {
    return NameOf(v, std::array<std::string_view, 2>{"coin", "ad"});
}
std::string_view Manager::ToString(AdsType v) {
    return NameOf(
        v, std::array<std::string_view, 4>{"reward", "intersitial", "bannerbar", "bannermiddle"});
}
std::string_view Manager::ToString(AdsLogType v) {
    return NameOf(v, std::array<std::string_view, 4>{"bonuscoin", "offline", "ingame", "outgame"});
}
// These names are not interchangeable with those of AdsLogType, though both go out under
// "log_type": this table has "bonus_coin" where the other has "bonuscoin".
std::string_view Manager::ToString(AdsStartLogType v) {
    return NameOf(v, std::array<std::string_view, 6>{"bonus_coin", "offline", "fire_speed",
                                                     "fire_power", "coins", "offline_earnings"});
}
std::string_view Manager::ToString(TansType v) {
    return NameOf(v, std::array<std::string_view, 2>{"get", "use"});
}
std::string_view Manager::ToString(CurrencyInOutlogType v) {
    return NameOf(v, std::array<std::string_view, 4>{"collect", "ad", "cannon", "upgrade"});
}
std::string_view Manager::ToString(ItemType v) {
    return NameOf(v, std::array<std::string_view, 4>{"skin", "cannon", "extra_life", "upgrade"});
}
std::string_view Manager::ToString(FreeType v) {
    return NameOf(
        v, std::array<std::string_view, 8>{"free_ad", "free_event", "free_mission", "paid_coin",
                                           "skin", "cannon", "extra_life", "upgrade"});
}

// --- helpers ---

void Manager::SetLevelScoreSource(std::function<std::int64_t()> source) {
    // Replaces any earlier source; installing an empty function brings back the score of 0.
    // Whatever the callable captures must stay alive until it is replaced, because it is called at
    // a later play end.
    LevelScoreSource() = std::move(source);
}

std::string Manager::FormatDateTime(DateTime time) {
    // For example, 15:04:05 becomes 03:04:05 and half past midnight becomes 12:30:00, so the text
    // alone can't tell morning from afternoon.
    return DateTimeText::FormatTwelveHour(time);
}

Manager::Parameters Manager::CreateDataParameterList() {
    // Both parameters come from this one reading, so the date and the flag describe the same
    // moment.
    const auto reading = Kel_TimeStampManager::Instance()->GetCurrentTime();
    return {Parameter("reg_date", FormatDateTime(reading->dateTime)),
            Parameter("date_flag", reading->dateTypeCode)};
}

// Appends to the list, so the caller's position for this call decides where the four land. The
// first value is the account's bps, the other three are its percent figures.
void Manager::AddUpgradeValues(Parameters& params) {
    const Account& account = GameInfo::account;
    params.emplace_back("fire_speed", account.bps());
    params.emplace_back("fire_power", account.GetPowerPercent());
    params.emplace_back("coins", account.GetGoldUpgradePercent());
    params.emplace_back("offline_earnings", account.GetTimePercent());
}

void Manager::Send(std::string_view name, const Parameters& params) {
    FirebaseManager* firebase = FirebaseManager::ExistingInstance();
    // A missing manager and a manager without analytics end in the same null, so one test covers
    // both.
    sdk::backend::Analytics* analytics = firebase ? firebase->GetAnalytics() : nullptr;
    if (!analytics) {
        MnDebug::LogWarning("[Kel_FirebaseAnalyticsManager] Dropped, no backend: " +
                            std::string(name));
        return;
    }
    analytics->LogEvent(name, params);
}

// Sends exactly three parameters: the id, then "reg_date" and "date_flag". The key is an argument
// because the events differ in it: "intro" uses "user_id", "loading_complete" uses "userID".
void Manager::LogUserEvent(std::string_view name, const char* idName, const std::string& uid) {
    Parameters params{Parameter(idName, uid)};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    Send(name, params);
}

// --- events ---

void Manager::LogEventSignUp(const std::string& uid, const std::string& platform) {
    Parameters params{Parameter("user_id", uid), Parameter("method", platform)};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    Send("sign_up", params);
}

void Manager::LogEventIntro(const std::string& uid) {
    LogUserEvent("intro", "user_id", uid);
}

void Manager::LogEventTermsPopup(const std::string& uid) {
    LogUserEvent("terms_popup", "user_id", uid);
}

// The user type follows the clock values here, while the sign-up event places its method before
// them.
void Manager::LogEventAccountCheck(const std::string& uid, UserType userType) {
    Parameters params{Parameter("user_id", uid)};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    params.emplace_back("User_type", Text(ToString(userType)));
    Send("account_check", params);
}

void Manager::LogEventGameCenterAuto(const std::string& uid, GameCenterEvent event) {
    Parameters params{Parameter("userID", uid), Parameter("event", Text(ToString(event)))};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    Send("gamecenter_auto", params);
}

void Manager::LogEventAccountPermission(const std::string& uid, const std::string& value) {
    Parameters params{Parameter("userID", uid), Parameter("event", value)};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    Send("account_permission", params);
}

void Manager::LogEventLoadingComplete(const std::string& uid) {
    LogUserEvent("loading_complete", "userID", uid);
}

// The clock isn't read here; dates and flag are the caller's. "special_level" is "Y" when the
// level divides by 5: 10 gives "Y", 12 leaves 2 and gives "N". Indexes are joined on unchecked, so
// cannon 3 is sent as "cannon3".
void Manager::LogEventPlayStart(const std::string& uid, DateTime start_date, DateFlag date_flag,
                                StartType startType, DateTime play_key, int cannonIndex,
                                int skinIndex) {
    const Account& account = GameInfo::account;
    Parameters params{Parameter("userID", uid),
                      Parameter("start_date", FormatDateTime(start_date)),
                      Parameter("date_flag", Text(ToString(date_flag))),
                      Parameter("start_type", Text(ToString(startType))),
                      Parameter("play_key", FormatDateTime(play_key)),
                      Parameter("special_level", YesNo(account.level() % 5 == 0)),
                      Parameter("user_level", account.level())};
    AddUpgradeValues(params);
    params.emplace_back("cannon", "cannon" + std::to_string(cannonIndex));
    params.emplace_back("skin", "skin" + std::to_string(skinIndex));
    Send("play_start", params);
}

// Passing the same play_key as at the start yields the same text in both events, which lets them
// be paired. The level is the account's at this moment, so a caller that raises it first sends the
// new one.
void Manager::LogEventPlayEnd(const std::string& uid, DateTime start_date, DateTime end_date,
                              double playTime, DateFlag date_flag, EndType end_type,
                              DateTime play_key, std::int64_t bonusGold) {
    const Account& account = GameInfo::account;
    // Read once, so "score" and "best" below agree. Equalling the best counts as "Y": with a best
    // of 1200, a score of 1200 gives "Y" and 1199 gives "N". A new record therefore gives "Y"
    // whether or not the account has already stored it.
    const std::int64_t score = LevelScoreSource() ? LevelScoreSource()() : 0;
    Parameters params{Parameter("userID", uid),
                      Parameter("start_date", FormatDateTime(start_date)),
                      Parameter("end_date", FormatDateTime(end_date)),
                      Parameter("date_flag", Text(ToString(date_flag))),
                      Parameter("end_type", Text(ToString(end_type))),
                      Parameter("play_time", playTime),
                      Parameter("play_key", FormatDateTime(play_key)),
                      Parameter("user_level", account.level()),
                      Parameter("bonus_coin", bonusGold)};
    AddUpgradeValues(params);
    params.emplace_back("score", score);
    params.emplace_back("best", YesNo(score >= account.bestScore()));
    Send("play_end", params);
}

// The upgrade values, coins and level are those of the account when this runs, so calling it
// before or after the purchase is applied changes what is sent. The price goes out as "count".
void Manager::LogEventUpgrade(const std::string& uid, UpgradeType upgradeType,
                              std::int64_t requiredGold, const std::string& upgradeTap) {
    const Account& account = GameInfo::account;
    Parameters params{Parameter("userID", uid)};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    AddUpgradeValues(params);
    params.emplace_back("buy", Text(ToString(upgradeType)));
    params.emplace_back("count", requiredGold);
    params.emplace_back("upgrade_tab", upgradeTap);
    params.emplace_back("usercoin", account.gold());
    params.emplace_back("user_level", account.level());
    Send("Upgrade", params);
}

// Uses the same four keys as AddUpgradeValues, but with "Y" or "N" instead of numbers.
void Manager::LogEventUpgradeTabAds(const std::string& uid, int index) {
    static constexpr std::array<const char*, 4> kTabs = {"fire_speed", "fire_power", "coins",
                                                         "offline_earnings"};
    Parameters params{Parameter("userID", uid)};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    // Index 2 sends N, N, Y, N. For -1 or 4 the loop is skipped, yet the event still goes out with
    // the id and clock values.
    if (index >= 0 && index < static_cast<int>(kTabs.size()))
        for (int i = 0; i < static_cast<int>(kTabs.size()); ++i)
            params.emplace_back(kTabs[i], YesNo(i == index));
    Send("Upgrade_tab_ad", params);
}

// The delta is sent as given, with no sign derived from the transaction type. The balance comes
// from the account, so it includes the change only if the caller has applied it already.
void Manager::LogEventCurrencyInOut(const std::string& uid, TansType transType,
                                    CurrencyInOutlogType logType, const std::string& sub_log_type,
                                    std::int64_t delta_currency) {
    const Account& account = GameInfo::account;
    Parameters params{Parameter("user_id", uid)};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    params.emplace_back("currency_type", "coin");
    params.emplace_back("trans_type", Text(ToString(transType)));
    params.emplace_back("log_type", Text(ToString(logType)));
    params.emplace_back("sub_log_type", sub_log_type);
    params.emplace_back("cur_currency", account.gold());
    params.emplace_back("delta_currency", delta_currency);
    params.emplace_back("user_level", account.level());
    Send("currency_inout", params);
}

// Unlike the currency event, the current amount comes from the caller. The free_type argument
// travels under the key "log_type".
void Manager::LogEventItemInOut(const std::string& uid, ItemType itemType,
                                const std::string& item_sub_type, TansType transType,
                                FreeType free_type, std::int64_t cur_item, std::int64_t delta_item,
                                const std::string& rand) {
    Parameters params{Parameter("user_id", uid)};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    params.emplace_back("item_type", Text(ToString(itemType)));
    params.emplace_back("item_sub_type", item_sub_type);
    params.emplace_back("trans_type", Text(ToString(transType)));
    params.emplace_back("log_type", Text(ToString(free_type)));
    params.emplace_back("cur_item", cur_item);
    params.emplace_back("delta_item", delta_item);
    params.emplace_back("rand", rand);
    params.emplace_back("user_level", GameInfo::account.level());
    Send("item_inout", params);
}

// Takes the ad type from the caller, whereas the start and end events below fix it to "reward".
void Manager::LogEventAdsImps(const std::string& uid, AdsType adsType, AdsLogType adsLogType) {
    Parameters params{Parameter("user_id", uid)};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    params.emplace_back("ad_type", Text(ToString(adsType)));
    params.emplace_back("log_type", Text(ToString(adsLogType)));
    params.emplace_back("user_level", GameInfo::account.level());
    Send("ads_imps", params);
}

void Manager::LogEventAdsStart(const std::string& uid, AdsStartLogType logType) {
    Parameters params{Parameter("user_id", uid)};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    params.emplace_back("ad_type", "reward");
    params.emplace_back("log_type", Text(ToString(logType)));
    params.emplace_back("user_level", GameInfo::account.level());
    Send("ads_start", params);
}

// Keeps the same parameters in the same order as LogEventAdsStart, so change the two together.
void Manager::LogEventAdsEnd(const std::string& uid, AdsStartLogType logType) {
    Parameters params{Parameter("user_id", uid)};
    for (Parameter& p : CreateDataParameterList()) params.push_back(std::move(p));
    params.emplace_back("ad_type", "reward");
    params.emplace_back("log_type", Text(ToString(logType)));
    params.emplace_back("user_level", GameInfo::account.level());
    Send("ads_end", params);
}

// Carries no date, level or other account value.
void Manager::LogEventUserGroup(const std::string& uid, const std::string& group) {
    Send("User_group", {Parameter("user_id", uid), Parameter("group", group)});
}

// Nothing here remembers an earlier call, so sending this and the other "first" events only once
// is up to the caller.
void Manager::LogEventFirstGamePlay(const std::string& uid) {
    LogUserEvent("first_start", "user_id", uid);
}

void Manager::LogEventFirstUpgrade(const std::string& uid) {
    LogUserEvent("first_upgrade", "user_id", uid);
}

// The level is only part of the event's name; it isn't compared with the account's level, here or
// in the two events below.
void Manager::LogEventFirst2Lv(const std::string& uid) {
    LogUserEvent("first_2lv", "user_id", uid);
}

void Manager::LogEventFirst5Lv(const std::string& uid) {
    LogUserEvent("first_5lv", "user_id", uid);
}

void Manager::LogEventFirst10Lv(const std::string& uid) {
    LogUserEvent("first_10lv", "user_id", uid);
}
