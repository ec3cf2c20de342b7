// The analytics roll-up: what the games send becomes the funnel, the retention by install day and
// the pass rate by level of each configuration group.
#include <fstream>
#include <map>

#include "ConsoleFixture.h"
#include "console/server/AnalyticsRollup.h"

namespace console_test {
namespace {

using nlohmann::json;

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kInstall = 20000 * kDay;  // a midnight, UTC

json Event(const std::string& name, std::int64_t at, json params = json::object()) {
    return {{"ts", at * 1000}, {"type", "event"}, {"name", name}, {"params", std::move(params)}};
}

json PlayEnd(const char* endType, int userLevel, std::int64_t at) {
    return Event("play_end", at, {{"end_type", endType}, {"user_level", userLevel}});
}

class AnalyticsTest : public ConsoleTest {
protected:
    // A player that sends these events with its own token; its uid.
    std::string Send(const std::vector<json>& events) {
        const auto session = backend->Handle("auth/anonymous", "", json::object());
        const std::string uid = session.body["uid"];
        const auto r =
            backend->Handle("analytics/ingest", session.body["idToken"], {{"events", events}});
        EXPECT_TRUE(r.ok()) << r.body.dump();
        return uid;
    }
};

TEST_F(AnalyticsTest, EventsBecomeTheFunnelRetentionAndPassRatesOfEachGroup) {
    const std::int64_t t = kInstall + 3600;
    // B: opened, through the intro and loading, two tries at level 1, then level 1 cleared
    // (logged with the level already raised to 2), and back the next day.
    Send({Event("sign_up", t), Event("intro", t + 1),
          Event("User_group", t + 2, {{"group", "group_B"}}), Event("loading_complete", t + 3),
          Event("play_start", t + 4), PlayEnd("fail", 1, t + 50),
          PlayEnd("pause_clear", 2, t + 100), Event("intro", t + kDay)});
    // C: opened and reached the lobby only; back a week later.
    Send({Event("sign_up", t), Event("User_group", t + 1, {{"group", "group_C"}}),
          Event("loading_complete", t + 2), Event("intro", t + 7 * kDay)});
    // A, installed the next day: cleared levels 1 and 2.
    Send({Event("sign_up", t + kDay), Event("User_group", t + kDay, {{"group", "group_A"}}),
          Event("play_start", t + kDay), PlayEnd("clear", 2, t + kDay + 10),
          PlayEnd("clear", 3, t + kDay + 20)});
    // Events that aren't a user's or aren't events are left out.
    EXPECT_TRUE(backend->Handle("analytics/ingest", "", {{"events", {Event("intro", t)}}}).ok());

    console->CatchUpAnalytics();
    console::ConsoleStore store(dir + "/backend");
    console::AnalyticsRollup rollup(store.Db(), console::BackendEvents(*backend));
    EXPECT_EQ(rollup.CatchUp(), 0);  // the console took everything in already
    const json summary = rollup.Summary();

    // steps: First_open, intro, loading_complete, play_start, level 1, 2, 5, 10 cleared
    const json groups = summary["groups"];
    ASSERT_EQ(groups.size(), 3u) << groups.dump();
    EXPECT_EQ(groups[0]["group"], "group_A");
    EXPECT_EQ(groups[0]["steps"], json({1, 0, 0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(groups[1]["steps"], json({1, 1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(groups[2]["steps"], json({1, 1, 1, 0, 0, 0, 0, 0}));

    ASSERT_EQ(summary["retention"].size(), 2u);
    EXPECT_EQ(summary["retention"][0],
              json({{"day", "2024-10-04"}, {"installs", 2}, {"d1", 1}, {"d7", 1}}));
    EXPECT_EQ(summary["retention"][1]["installs"], 1);
    EXPECT_EQ(summary["retention"][1]["d1"], 0);

    EXPECT_EQ(summary["levels"],
              json::parse(R"([{"group":"group_A","level":1,"attempts":1,"clears":1},
                              {"group":"group_B","level":1,"attempts":2,"clears":1},
                              {"group":"group_A","level":2,"attempts":1,"clears":1}])"));

    // More events later are added to what was counted.
    Send({Event("sign_up", t + kDay), Event("User_group", t + kDay, {{"group", "group_A"}}),
          PlayEnd("fail", 1, t + kDay + 5)});
    EXPECT_EQ(rollup.CatchUp(), 3);
    EXPECT_EQ(rollup.Summary()["levels"][0]["attempts"], 2);

    // A new player's first run names no group; the saved profile does.
    const std::string fresh = Send({Event("sign_up", t), PlayEnd("fail", 1, t + 9)});
    ASSERT_TRUE(Admin("admin/write", {{"path", "app/users/" + fresh},
                                      {"value", {{"configidentifier", "group_B"}}}})
                    .ok());
    rollup.CatchUp();
    rollup.FillGroups();
    const json after = rollup.Summary();
    EXPECT_EQ(after["groups"][1]["group"], "group_B");
    EXPECT_EQ(after["groups"][1]["players"], 2);
    EXPECT_EQ(after["levels"][1],
              json({{"group", "group_B"}, {"level", 1}, {"attempts", 3}, {"clears", 1}}));
}

// Players without a group are asked about once, and again only once more of their events came
// in; a player whose profile names its group by then gets it.
TEST_F(AnalyticsTest, PlayersWithoutAGroupAreAskedAboutOnlyAfterNewEvents) {
    std::vector<console::EventRow> events;
    std::map<std::string, std::string> profiles;
    std::vector<std::string> asked;
    console::EventSource source;
    source.after = [&events](std::int64_t afterId, std::int64_t limit) {
        std::vector<console::EventRow> rows;
        for (const auto& row : events)
            if (row.id > afterId && static_cast<std::int64_t>(rows.size()) < limit)
                rows.push_back(row);
        return rows;
    };
    source.savedGroup = [&](const std::string& uid) {
        asked.push_back(uid);
        return profiles[uid];
    };
    const auto play = [&events](const std::string& uid, int level) {
        const auto id = static_cast<std::int64_t>(events.size()) + 1;
        events.push_back({id, kInstall, uid, PlayEnd("fail", level, kInstall).dump()});
    };
    // Its own folder: the console's own roll-up runs on the one in `dir`.
    std::filesystem::create_directories(dir + "/rollup");
    console::ConsoleStore store(dir + "/rollup");
    console::AnalyticsRollup rollup(store.Db(), source);

    play("u1", 1);
    play("u2", 1);
    rollup.CatchUp();
    rollup.FillGroups();
    EXPECT_EQ(asked, (std::vector<std::string>{"u1", "u2"}));
    asked.clear();
    rollup.FillGroups();  // nothing new: nobody is asked
    rollup.CatchUp();
    rollup.FillGroups();
    EXPECT_TRUE(asked.empty());

    // u2 saves its group and plays again; u1's profile names one too, but it sent nothing.
    profiles["u2"] = "group_B";
    profiles["u1"] = "group_A";
    play("u2", 2);
    rollup.CatchUp();
    rollup.FillGroups();
    EXPECT_EQ(asked, std::vector<std::string>{"u2"});
    const json levels = rollup.Summary()["levels"];
    EXPECT_EQ(levels, json::parse(R"([{"group":"","level":1,"attempts":1,"clears":0},
                                      {"group":"group_B","level":1,"attempts":1,"clears":0},
                                      {"group":"group_B","level":2,"attempts":1,"clears":0}])"));
    asked.clear();
    play("u2", 3);  // grouped players are never asked
    rollup.CatchUp();
    rollup.FillGroups();
    EXPECT_TRUE(asked.empty());

    // A roll-up made before players were marked as asked asks each of them once.
    store.Db().Exec(
        "DROP INDEX rollup_users_unasked; ALTER TABLE rollup_users DROP COLUMN asked;"
        " ALTER TABLE rollup_users DROP COLUMN seen;");
    console::AnalyticsRollup reopened(store.Db(), source);
    reopened.FillGroups();
    EXPECT_EQ(asked, std::vector<std::string>{"u1"});
    EXPECT_EQ(reopened.Summary()["levels"][0]["group"], "group_A");
}

// The simulator's report (game-balance --out): its progression attempts when it has them, else
// its sweep, in the "progression" upgrade state where that was swept.
TEST_F(AnalyticsTest, ThePageChartsTheRealPassRatesBesideTheSimulatorsCurve) {
    const std::int64_t t = kInstall;
    Send({Event("sign_up", t), Event("User_group", t, {{"group", "group_A"}}),
          PlayEnd("clear", 2, t + 1), PlayEnd("fail", 2, t + 2)});
    const std::string reports = dir + "/reports";
    std::filesystem::create_directories(reports);
    EXPECT_EQ(console->AnalyticsPage().find("simulator"), std::string::npos);

    std::ofstream(reports + "/sweep_points.csv")
        << "level,state,bps,power,coin,runs,pass_rate,clear_rate\n"
           "1,new,1,1,1,10,0.5,0.6\n1,progression,3,2,2,10,0.8,0.9\n2,new,1,1,1,10,0.25,0.3\n"
           "bad line\n";
    std::string page = console->AnalyticsPage();
    EXPECT_NE(page.find("<polyline"), std::string::npos);
    EXPECT_NE(page.find("group_A 1: 100 %"), std::string::npos);
    EXPECT_NE(page.find("group_A 2: 0 %"), std::string::npos);
    EXPECT_NE(page.find("simulator, sweep 1: 80 %"), std::string::npos);
    EXPECT_NE(page.find("simulator, sweep 2: 25 %"), std::string::npos);

    std::ofstream(reports + "/progression_attempts.csv")
        << "seed,n,level,result,continues,start_s,play_s\n1,1,1,clear,0,0,30\n1,2,2,fail,0,30,20\n"
           "1,3,2,clear,1,50,40\n2,1,1,clear,0,0,28\n2,2,2,fail,0,28,10\n";
    page = console->AnalyticsPage();
    EXPECT_NE(page.find("simulator, progression 1: 100 %"), std::string::npos);
    EXPECT_NE(page.find("simulator, progression 2: 33.3 %"), std::string::npos);
    EXPECT_EQ(page.find("simulator, sweep"), std::string::npos);
}

}  // namespace
}  // namespace console_test
