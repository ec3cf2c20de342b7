// Analytics events (names, parameters in order, values read from the account) and attribution
// codes (once-only bookkeeping, counted codes, bands, retention and 24-hour return).
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/DateTime.h"
#include "services/DeviceClock.h"

namespace online_test {
namespace {

using A = Kel_FirebaseAnalyticsManager;

// A local date-time.
DateTime Local(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    // Read in the machine's own zone, so the instant differs between machines while the formatted
    // text stays the same. value() takes for granted that the fields name a real local time. The
    // default hour of noon keeps plain dates well away from midnight.
    return DateTimes::FromLocalFields(year, month, day, hour, minute, second).value();
}

// The order is the order of sending, because ordered_json keeps insertion order. A plain
// nlohmann::json would sort the keys, and the order checks would then prove nothing.
std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

// A signed-in user with a loaded profile and known account values, so each number expected in an
// event can be traced back to SetUp().
class AnalyticsTest : public OnlineTest {
protected:
    void SetUp() override {
        // The base goes first: sign-in and loading need its engine, stores and trace tap.
        OnlineTest::SetUp();
        uid = StartSignedIn();
        // A fatal failure here ends SetUp() and makes GoogleTest skip the test body; TearDown()
        // still runs.
        ASSERT_TRUE(LoadProfile(uid));
        Account& account = GameInfo::account;
        // Set after the load, so that loading can't overwrite them. Level 10 gives special_level
        // "Y", and the best score of 500 lies below the default levelScore of 600, which gives
        // best "Y".
        account.set_level(10);
        account.set_gold(777);
        account.set_bestScore(500);
        // The play_start case expects these levels back as 3, 130, 110 and 140: the first as it
        // is, the others as 100 plus 10 for each level above 1, for example 4 -> 100 + 3 * 10.
        UpgradeInfo(3, 4, 2, 5).LoadNumberGuard();
        // Read at the moment an event is sent, so a test can change levelScore between two events.
        A::SetLevelScoreSource([this] { return levelScore; });
        // Signing in and making the profile leave lines of their own, such as the First_open code;
        // without this they would show up in a test's expected lists.
        trace.clear();
    }
    void TearDown() override {
        // Both sources go before the base tears down. The score source holds this fixture, and the
        // clock sources of some tests hold locals of a test body that has already ended.
        A::SetLevelScoreSource(nullptr);
        Platform::DeviceClock::SetNowSource(nullptr);
        OnlineTest::TearDown();
    }
    A& Analytics() { return *A::Instance(); }
    Kel_AppsFlyer& Attribution() { return *Kel_AppsFlyer::Instance(); }
    // A reference into the live account: tests prepare bookkeeping by writing through it, and
    // after Restart() and a load it shows the newly loaded record.
    AppsFlyerData& Record() { return GameInfo::account.playerInfo.appsFlyerData; }

    std::string uid;
    std::int64_t levelScore = 600;
};

// One row of the event table: the call to make, the exact keys it must send, and those values that
// can be known beforehand.
struct EventCase {
    const char* name;
    std::function<void(A&, const std::string& uid)> send;
    std::vector<std::string> params;  // in order; "C" stands for "reg_date", "date_flag"
    nlohmann::json values;            // some of them
};

// Key order is checked completely for each event, values only where the row lists them. A
// parameter added to, removed from or moved within an event therefore fails here even if its value
// isn't listed.
TEST_F(AnalyticsTest, EveryEventSendsItsParametersInOrder) {
    // An afternoon hour on purpose: 13:05 must come out as 01:05, which a 24-hour format would not
    // give.
    const DateTime start = Local(2024, 5, 6, 13, 5, 0);
    // 150 seconds after the start, while the play_end case passes 150.5 as the play time: the
    // expected value is the argument as passed, not the difference of the two dates.
    const DateTime end = Local(2024, 5, 6, 13, 7, 30);
    // An empty last field is a null json, and iterating that gives nothing, so such a row checks
    // only the keys, the user id and the common dates.
    const std::vector<EventCase> cases = {
        {"sign_up",
         [](A& a, auto& u) { a.LogEventSignUp(u, "Google"); },
         {"user_id", "method", "C"},
         {{"method", "Google"}}},
        {"intro", [](A& a, auto& u) { a.LogEventIntro(u); }, {"user_id", "C"}, {}},
        {"terms_popup", [](A& a, auto& u) { a.LogEventTermsPopup(u); }, {"user_id", "C"}, {}},
        {"account_check",
         [](A& a, auto& u) { a.LogEventAccountCheck(u, A::UserType::New); },
         {"user_id", "C", "User_type"},
         {{"User_type", "New"}}},
        {"gamecenter_auto",
         [](A& a, auto& u) { a.LogEventGameCenterAuto(u, A::GameCenterEvent::N); },
         {"userID", "event", "C"},
         {{"event", "N"}}},
        {"account_permission",
         [](A& a, auto& u) { a.LogEventAccountPermission(u, "TRUE"); },
         {"userID", "event", "C"},
         {{"event", "TRUE"}}},
        {"loading_complete",
         [](A& a, auto& u) { a.LogEventLoadingComplete(u); },
         {"userID", "C"},
         {}},
        {"play_start",
         [&](A& a, auto& u) {
             // The instant is passed twice, as the start date and as the play key. Cannon 4 and
             // skin 2 become "cannon4" and "skin2"; the level and the four upgrade values aren't
             // arguments but come from the account prepared in SetUp().
             a.LogEventPlayStart(u, start, A::DateFlag::Offline, A::StartType::retry, start, 4, 2);
         },
         {"userID", "start_date", "date_flag", "start_type", "play_key", "special_level",
          "user_level", "fire_speed", "fire_power", "coins", "offline_earnings", "cannon", "skin"},
         {{"start_date", "2024-05-06 01:05:00"},
          {"date_flag", "Offline"},
          {"start_type", "retry"},
          {"play_key", "2024-05-06 01:05:00"},
          {"special_level", "Y"},
          {"user_level", 10},
          {"fire_speed", 3},
          {"fire_power", 130},
          {"coins", 110},
          {"offline_earnings", 140},
          {"cannon", "cannon4"},
          {"skin", "skin2"}}},
        {"play_end",
         [&](A& a, auto& u) {
             // Score and best aren't passed: 600 comes from the installed score source, and "Y"
             // from comparing it with the account's best score of 500.
             a.LogEventPlayEnd(u, start, end, 150.5, A::DateFlag::Online, A::EndType::pause_clear,
                               start, 40);
         },
         {"userID", "start_date", "end_date", "date_flag", "end_type", "play_time", "play_key",
          "user_level", "bonus_coin", "fire_speed", "fire_power", "coins", "offline_earnings",
          "score", "best"},
         {{"end_date", "2024-05-06 01:07:30"},
          {"end_type", "pause_clear"},
          {"play_time", 150.5},
          {"bonus_coin", 40},
          {"score", 600},
          {"best", "Y"}}},
        {"Upgrade",
         [](A& a, auto& u) { a.LogEventUpgrade(u, A::UpgradeType::ad, 250, "fire_power"); },
         {"userID", "C", "fire_speed", "fire_power", "coins", "offline_earnings", "buy", "count",
          "upgrade_tab", "usercoin", "user_level"},
         {{"buy", "ad"}, {"count", 250}, {"upgrade_tab", "fire_power"}, {"usercoin", 777}}},
        {"Upgrade_tab_ad",
         [](A& a, auto& u) { a.LogEventUpgradeTabAds(u, 2); },
         {"userID", "C", "fire_speed", "fire_power", "coins", "offline_earnings"},
         {{"fire_speed", "N"}, {"fire_power", "N"}, {"coins", "Y"}, {"offline_earnings", "N"}}},
        {"currency_inout",
         [](A& a, auto& u) {
             // cur_currency is the account's gold as it stands, 777; the event neither subtracts
             // the 300 nor changes the account.
             a.LogEventCurrencyInOut(u, A::TansType::use, A::CurrencyInOutlogType::cannon,
                                     "cannon7", 300);
         },
         {"user_id", "C", "currency_type", "trans_type", "log_type", "sub_log_type", "cur_currency",
          "delta_currency", "user_level"},
         {{"currency_type", "coin"},
          {"trans_type", "use"},
          {"log_type", "cannon"},
          {"sub_log_type", "cannon7"},
          {"cur_currency", 777},
          {"delta_currency", 300}}},
        {"item_inout",
         [](A& a, auto& u) {
             // Unlike the coin balance above, the current item count is taken from the caller: the
             // 4 passed here is the 4 expected.
             a.LogEventItemInOut(u, A::ItemType::extra_life, "life", A::TansType::get,
                                 A::FreeType::free_ad, 4, 1, "N");
         },
         {"user_id", "C", "item_type", "item_sub_type", "trans_type", "log_type", "cur_item",
          "delta_item", "rand", "user_level"},
         {{"item_type", "extra_life"}, {"log_type", "free_ad"}, {"cur_item", 4}, {"rand", "N"}}},
        {"ads_imps",
         [](A& a, auto& u) {
             // The caller picks the ad type here, whereas ads_start and ads_end report "reward"
             // without being given one.
             a.LogEventAdsImps(u, A::AdsType::intersitial, A::AdsLogType::ingame);
         },
         {"user_id", "C", "ad_type", "log_type", "user_level"},
         {{"ad_type", "intersitial"}, {"log_type", "ingame"}}},
        {"ads_start",
         [](A& a, auto& u) { a.LogEventAdsStart(u, A::AdsStartLogType::offline_earnings); },
         {"user_id", "C", "ad_type", "log_type", "user_level"},
         {{"ad_type", "reward"}, {"log_type", "offline_earnings"}}},
        {"ads_end",
         [](A& a, auto& u) { a.LogEventAdsEnd(u, A::AdsStartLogType::bonus_coin); },
         {"user_id", "C", "ad_type", "log_type", "user_level"},
         {{"ad_type", "reward"}, {"log_type", "bonus_coin"}}},
        {"User_group",
         [](A& a, auto& u) { a.LogEventUserGroup(u, "group_C"); },
         {"user_id", "group"},
         {{"group", "group_C"}}},
        {"first_start", [](A& a, auto& u) { a.LogEventFirstGamePlay(u); }, {"user_id", "C"}, {}},
        {"first_upgrade", [](A& a, auto& u) { a.LogEventFirstUpgrade(u); }, {"user_id", "C"}, {}},
        {"first_2lv", [](A& a, auto& u) { a.LogEventFirst2Lv(u); }, {"user_id", "C"}, {}},
        {"first_5lv", [](A& a, auto& u) { a.LogEventFirst5Lv(u); }, {"user_id", "C"}, {}},
        {"first_10lv", [](A& a, auto& u) { a.LogEventFirst10Lv(u); }, {"user_id", "C"}, {}},
    };
    // Accepts hours 01 to 12 only, so "00:30:00" or "13:05:00" fails. The registration date is
    // checked by its form because the test doesn't fix its moment.
    const std::regex twelveHour(R"(\d{4}-\d\d-\d\d (0[1-9]|1[0-2]):[0-5]\d:[0-5]\d)");
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row so that the next check sees this row's event alone.
        trace.clear();
        c.send(Analytics(), uid);
        // Exactly one event of this name, no extras. It asserts because the parameter checks below
        // have nothing to read without it.
        ASSERT_EQ(EventNames(), std::vector<std::string>{c.name});
        const nlohmann::ordered_json params = LastEvent(c.name)["params"];
        std::vector<std::string> expected;
        for (const std::string& p : c.params) {
            // For example "user_id", "C", "User_type" becomes user_id, reg_date, date_flag,
            // User_type: the pair is put in at its place, which differs between events.
            if (p == "C") {
                expected.push_back("reg_date");
                expected.push_back("date_flag");
            } else {
                expected.push_back(p);
            }
        }
        EXPECT_EQ(Keys(params), expected);
        // The events don't agree on the spelling of this key; whichever one is present must hold
        // the signed-in user's id.
        const std::string idKey = params.contains("user_id") ? "user_id" : "userID";
        EXPECT_EQ(params[idKey], uid);
        // Only for rows with the common pair. play_start and play_end have a date_flag too, but
        // theirs is an argument and they send no reg_date.
        if (std::find(c.params.begin(), c.params.end(), "C") != c.params.end()) {
            EXPECT_TRUE(std::regex_match(params["reg_date"].get<std::string>(), twelveHour))
                << params["reg_date"];
            // Either flag passes, as this test doesn't settle which one applies.
            const std::string flag = params["date_flag"];
            EXPECT_TRUE(flag == "Online" || flag == "Offline") << flag;
        }
        for (auto it = c.values.begin(); it != c.values.end(); ++it)
            EXPECT_EQ(params[it.key()], it.value()) << it.key();
    }
}

TEST_F(AnalyticsTest, FlagsFollowTheLevelAndTheScore) {
    const DateTime t = Local(2024, 1, 1, 0, 30, 0);
    // Level 7 against the 10 of the event table: the two tests show one level on each side of the
    // special_level flag.
    GameInfo::account.set_level(7);
    // One point under the best score of 500; raised to exactly 500 further down to fix the
    // boundary.
    levelScore = 499;
    Analytics().LogEventPlayStart(uid, t, A::DateFlag::Online, A::StartType::start, t, 1, 1);
    Analytics().LogEventPlayEnd(uid, t, t, 1, A::DateFlag::Online, A::EndType::clear, t, 0);
    EXPECT_EQ(LastEvent("play_start")["params"]["special_level"], "N");
    EXPECT_EQ(LastEvent("play_start")["params"]["start_date"], "2024-01-01 12:30:00")
        << "half past midnight on the 12-hour clock";
    EXPECT_EQ(LastEvent("play_end")["params"]["best"], "N") << "below the best score";
    // The trace isn't cleared in between: LastEvent() returns the latest event of a name, so the
    // second play_end hides the first.
    levelScore = 500;
    Analytics().LogEventPlayEnd(uid, t, t, 1, A::DateFlag::Online, A::EndType::clear, t, 0);
    EXPECT_EQ(LastEvent("play_end")["params"]["best"], "Y") << "equal to the best counts as best";

    // The values just outside 0 to 3 on either side. The event still goes out, but without the
    // four upgrade flags; index 2 in the event table marks coins with "Y".
    for (int index : {-1, 4}) {
        trace.clear();
        Analytics().LogEventUpgradeTabAds(uid, index);
        EXPECT_EQ(Keys(LastEvent("Upgrade_tab_ad")["params"]),
                  (std::vector<std::string>{"userID", "reg_date", "date_flag"}))
            << "index " << index;
    }
    // The text has no morning or evening mark, so 23:59:58 reads like 11:59:58 and the hour can't
    // be recovered from it. Noon stays 12, just as half past midnight becomes 12:30.
    EXPECT_EQ(A::FormatDateTime(Local(2024, 12, 31, 23, 59, 58)), "2024-12-31 11:59:58");
    EXPECT_EQ(A::FormatDateTime(Local(2024, 12, 31, 12, 0, 0)), "2024-12-31 12:00:00");
}

TEST_F(AnalyticsTest, OnceOnlyCodesAreRecordedWrittenAndSentOnce) {
    // Asserted because what follows builds on it: with First_open already in the list, the call
    // below must send nothing.
    ASSERT_EQ(Record().eventCode, std::vector<std::string>{"First_open"})
        << "the new profile made at load sent it";
    Attribution().LogEventFirstOpen();
    Attribution().LogEventFirstAd();
    Attribution().LogEventFirstAd();
    Attribution().LogEventImpsReward();
    Attribution().LogEventImpsReward();
    // First_ad goes out once for two calls, while the reward impression goes out each time and is
    // never added to the recorded codes.
    EXPECT_EQ(EventNames("attribution"),
              (std::vector<std::string>{"First_ad", "Ads_imps_reward", "Ads_imps_reward"}));
    EXPECT_EQ(LastEvent("First_ad", "attribution")["values"],
              nlohmann::json({{"ad_type", "reward"}}));
    // An event without values carries an empty object, not null.
    EXPECT_EQ(LastEvent("Ads_imps_reward", "attribution")["values"], nlohmann::json::object());
    EXPECT_EQ(Record().eventCode, (std::vector<std::string>{"First_open", "First_ad"}));
    // Writes are queued on the device, so the queue has to drain before the admin side can see the
    // codes.
    Flush();
    EXPECT_EQ(OpenAdmin()->GetValue("app/users/" + uid + "/appsFlyerData/eventCode"),
              nlohmann::json({"First_open", "First_ad"}));

    // The next run finds the codes in the profile it loads.
    LocalDataStorage::SavePlayerData(uid);
    // Restart() replaces the account in memory with an empty one, so the codes can only come back
    // from what was stored.
    Restart();
    StartSignedIn();
    ASSERT_TRUE(LoadProfile(uid));
    // Drops what the restart, sign-in and load traced, leaving only the two calls below.
    trace.clear();
    Attribution().LogEventFirstOpen();
    Attribution().LogEventFirstLoading();
    // First_loading is new and goes out; First_open is held back by the code loaded with the
    // profile.
    EXPECT_EQ(EventNames("attribution"), std::vector<std::string>{"First_loading"});
}

TEST_F(AnalyticsTest, CountedCodesAndBands) {
    struct Row {
        // The functions take a number and return a code, "" for none, without looking at the
        // record. Sending a code once is the callers' part, tested separately below.
        std::string (*code)(int);
        int value;
        const char* expected;
    };
    // Two kinds of rule. Play count and level need an exact hit: 5 gives Play5, 15 and 600 give
    // nothing. Play time and rewarded videos use bands that run up to the next threshold, the last
    // one open-ended. Play time is in seconds and its code in minutes: 180 / 60 gives TS3 and
    // 10800 / 60 gives TS180.
    const std::vector<Row> rows = {
        {&Kel_AppsFlyer::GetPlayCountEventCode, 4, ""},
        {&Kel_AppsFlyer::GetPlayCountEventCode, 5, "Play5"},
        {&Kel_AppsFlyer::GetPlayCountEventCode, 15, ""},
        {&Kel_AppsFlyer::GetPlayCountEventCode, 100, "Play100"},
        {&Kel_AppsFlyer::GetPlayCountEventCode, 500, "Play500"},
        {&Kel_AppsFlyer::GetPlayCountEventCode, 600, ""},
        {&Kel_AppsFlyer::GetLevelEventCode, 1, ""},
        {&Kel_AppsFlyer::GetLevelEventCode, 4, "LV4"},
        {&Kel_AppsFlyer::GetLevelEventCode, 6, ""},
        {&Kel_AppsFlyer::GetLevelEventCode, 150, "LV150"},
        {&Kel_AppsFlyer::GetLevelEventCode, 500, "LV500"},
        {&Kel_AppsFlyer::GetPlayTimeEventCode, 179, ""},
        {&Kel_AppsFlyer::GetPlayTimeEventCode, 180, "TS3"},
        {&Kel_AppsFlyer::GetPlayTimeEventCode, 599, "TS3"},
        {&Kel_AppsFlyer::GetPlayTimeEventCode, 600, "TS10"},
        {&Kel_AppsFlyer::GetPlayTimeEventCode, 1800, "TS30"},
        {&Kel_AppsFlyer::GetPlayTimeEventCode, 3599, "TS30"},
        {&Kel_AppsFlyer::GetPlayTimeEventCode, 3600, "TS60"},
        {&Kel_AppsFlyer::GetPlayTimeEventCode, 7200, "TS120"},
        {&Kel_AppsFlyer::GetPlayTimeEventCode, 10800, "TS180"},
        {&Kel_AppsFlyer::GetPlayTimeEventCode, 1000000, "TS180"},
        {&Kel_AppsFlyer::GetRewardedVideoEventCode, 4, ""},
        {&Kel_AppsFlyer::GetRewardedVideoEventCode, 5, "Ad_BU_Light"},
        {&Kel_AppsFlyer::GetRewardedVideoEventCode, 29, "Ad_BU_Light"},
        {&Kel_AppsFlyer::GetRewardedVideoEventCode, 30, "Ad_BU_Mid"},
        {&Kel_AppsFlyer::GetRewardedVideoEventCode, 99, "Ad_BU_Mid"},
        {&Kel_AppsFlyer::GetRewardedVideoEventCode, 100, "Ad_BU_Heavy"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.code(r.value), r.expected) << r.value;
}

TEST_F(AnalyticsTest, PlayCountLevelAndPayoutCodesGoOutOnce) {
    GameInfo::account.playerInfo.gamePlayInfo.playCount = 5;
    Attribution().LogEventPlayCount();
    Attribution().LogEventPlayCount();  // the same count again, as after a save that failed
    // 15 isn't one of the listed counts, so nothing is sent; level 11 below is the same case for
    // levels.
    GameInfo::account.playerInfo.gamePlayInfo.playCount = 15;
    Attribution().LogEventPlayCount();
    GameInfo::account.set_level(10);
    Attribution().LogEventLevel();
    GameInfo::account.set_level(11);
    Attribution().LogEventLevel();
    EXPECT_EQ(EventNames("attribution"), (std::vector<std::string>{"Play5", "LV10"}));

    trace.clear();
    // The first band begins at 5, so the fifth payout is the first with a code.
    for (int i = 0; i < 4; ++i) Attribution().LogEventRewardedVideoCompleted();
    EXPECT_TRUE(EventNames("attribution").empty()) << "four payouts send nothing";
    Attribution().LogEventRewardedVideoCompleted();
    EXPECT_EQ(EventNames("attribution"), std::vector<std::string>{"Ad_BU_Light"});
    EXPECT_EQ(LastEvent("Ad_BU_Light", "attribution")["values"],
              nlohmann::json({{"ad_type", "reward"}}));
    // 5 + 25 = 30. Payouts 6 to 29 fall in the Light band, whose code is already recorded, and the
    // 30th reaches Mid.
    for (int i = 0; i < 25; ++i) Attribution().LogEventRewardedVideoCompleted();
    EXPECT_EQ(Record().rewardedVideoCompletedCount, 30);
    EXPECT_EQ(EventNames("attribution"), (std::vector<std::string>{"Ad_BU_Light", "Ad_BU_Mid"}));
}

TEST_F(AnalyticsTest, PlayTimeAddsWhatTheTimerGainedAndSendsTheHighestBand) {
    double timer = 100.7;
    // Captured by reference, so assigning to the local moves the game's timer on between calls.
    // The base fixture removes the source at teardown.
    Kel_AppsFlyer::SetPlayTimerSource([&timer] { return timer; });
    Attribution().LogEventGamePlayTime();
    EXPECT_EQ(Record().accPlayTime, 100) << "whole seconds";
    EXPECT_TRUE(EventNames("attribution").empty());

    timer = 700.2;
    Attribution().LogEventGamePlayTime();
    // Cutting the fraction off each gain would lose a second: 700.2 - 100.7 = 599.5 becomes 599,
    // and 100 + 599 is 699. The expected 700 shows that fractions don't get lost between calls.
    EXPECT_EQ(Record().accPlayTime, 700) << "the timer runs from the start: only its gain is added";
    // One call jumps from below 180 seconds to above 600; just the band reached is sent, and the
    // one passed over isn't made up for.
    EXPECT_EQ(EventNames("attribution"), std::vector<std::string>{"TS10"}) << "never TS3";

    Attribution().LogEventGamePlayTime();
    EXPECT_EQ(Record().accPlayTime, 700) << "no play since the last clear adds nothing";
    // The total still lies in the TS10 band, but the code is already recorded.
    EXPECT_EQ(CountEvents("TS10", "attribution"), 1);
}

TEST_F(AnalyticsTest, TheRetentionCodeComparesOnlyTheDayOfTheMonth) {
    struct Row {
        DateTime registered, now;
        const char* expected;
    };
    // 31 January to 1 March is 30 days, yet gives D1: the day after the 31st is a 1st, and the
    // month is ignored. 1 March to 2 July gives D1 likewise. The time of day doesn't count either,
    // as two seconds across midnight are a day. An offset of 4 has no code, nor has the same day.
    const std::vector<Row> rows = {
        {Local(2024, 1, 31), Local(2024, 3, 1), "AS_D1_S1"},
        {Local(2024, 1, 31), Local(2024, 3, 2), "AS_D2_S1"},
        {Local(2024, 3, 1, 23, 59, 59), Local(2024, 3, 2, 0, 0, 1), "AS_D1_S1"},
        {Local(2024, 3, 1), Local(2024, 3, 4), "AS_D3_S1"},
        {Local(2024, 3, 1), Local(2024, 3, 5), ""},
        {Local(2024, 3, 1), Local(2024, 3, 6), "AS_D5_S1"},
        {Local(2024, 3, 1), Local(2024, 3, 8), "AS_D7_S1"},
        {Local(2024, 3, 1), Local(2024, 3, 15), "AS_D14_S1"},
        {Local(2024, 3, 1), Local(2024, 3, 31), "AS_D30_S1"},
        {Local(2024, 3, 1), Local(2024, 3, 1), ""},
        {Local(2024, 3, 1), Local(2024, 7, 2), "AS_D1_S1"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Kel_AppsFlyer::GetStartGameEventCode(r.registered, r.now), r.expected)
            << DateTimeText::Format(r.registered) << " -> " << DateTimeText::Format(r.now);
}

TEST_F(AnalyticsTest, ALevelStartSendsTheRetentionCodeAndMarksTheStart) {
    // The clock source reads this local, so assigning to it later moves the device clock to
    // another day.
    DateTime now = Local(2024, 3, 4, 9, 0, 0);
    Platform::DeviceClock::SetNowSource([&now] { return now; });
    // The record keeps the date as text. From the 1st to the 4th is an offset of 3, hence AS_D3_S1
    // below; the second call that day sends nothing more.
    GameInfo::account.playerInfo.registedDate = DateTimeText::Format(Local(2024, 3, 1, 8, 0, 0));
    Attribution().LogEventStartGamePublic();
    Attribution().LogEventStartGamePublic();
    EXPECT_EQ(EventNames("attribution"), std::vector<std::string>{"AS_D3_S1"});
    EXPECT_EQ(Record().lastGameStartDateTime, DateTimeText::Format(now));
    // Checks the stored copy as well as the one in memory, so the queued write must have gone out
    // first.
    Flush();
    EXPECT_EQ(OpenAdmin()->GetValue("app/users/" + uid + "/appsFlyerData/lastGameStartDateTime"),
              DateTimeText::Format(now))
        << "the record written with the code carries the start";

    // The 5th is an offset of 4, which has no code, so this call shows the start being marked
    // independently of any sending.
    now = Local(2024, 3, 5, 9, 0, 0);
    Attribution().LogEventStartGamePublic();
    EXPECT_EQ(Record().lastGameStartDateTime, DateTimeText::Format(now))
        << "every level start is marked, with or without a code";
}

TEST_F(AnalyticsTest, TheReturnWithin24HoursIsSentAfterTheFirstLoading) {
    DateTime now = Local(2024, 6, 10, 20, 0, 0);
    Platform::DeviceClock::SetNowSource([&now] { return now; });
    // The text "null" in place of a date doesn't block the code: the first call sends S1.
    Record().lastGameStartDateTime = "null";
    Attribution().LogEventFirstLoadingCompleted();
    EXPECT_EQ(EventNames("attribution"), std::vector<std::string>{"AS_24H_S1"});

    Record().lastGameStartDateTime = DateTimeText::Format(now - std::chrono::hours(25));
    Attribution().LogEventFirstLoadingCompleted();
    EXPECT_EQ(EventNames("attribution").size(), 1u) << "more than 24 hours since the last start";

    // Exactly 24 hours still counts, while the 25 above didn't. The two calls together add one
    // code, S2, so a further return within the window sends nothing new.
    Record().lastGameStartDateTime = DateTimeText::Format(now - std::chrono::hours(24));
    Attribution().LogEventFirstLoadingCompleted();
    Attribution().LogEventFirstLoadingCompleted();
    EXPECT_EQ(EventNames("attribution"), (std::vector<std::string>{"AS_24H_S1", "AS_24H_S2"}));
}

TEST_F(AnalyticsTest, WithoutABackendEventsAreDroppedQuietly) {
    // The restart makes a new engine and opens the stores but neither starts the backend nor signs
    // in, which undoes the sign-in of SetUp().
    Restart();  // nothing started
    // In place before the event is sent, so that the message about dropping it is caught.
    LogCapture log;
    Analytics().LogEventIntro("u");
    EXPECT_TRUE(EventNames().empty());
    // The drop leaves no line in the trace, so the log message with the event's name is the
    // evidence that the call was handled.
    EXPECT_TRUE(log.Contains("[Kel_FirebaseAnalyticsManager] Dropped, no backend: intro"));
}

}  // namespace
}  // namespace online_test
