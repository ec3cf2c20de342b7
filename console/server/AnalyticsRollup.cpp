/*
 * Turns the raw events into small SQLite tables and answers the analytics page from those. CatchUp
 * reads the events behind a stored cursor, sums up in memory what they change for each player, day
 * and level, and writes the sums together with the new cursor in one transaction. Attempts of a
 * player without a known group wait in rollup_pending until an event or FillGroups names the
 * group, and MovePending then adds them to the group's totals. Summary only reads these tables, so
 * it is as fresh as the last CatchUp and FillGroups.
 */
#include "console/server/AnalyticsRollup.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

#include "backend/core/Service.h"

namespace console {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Summary subtracts one less than this, so the window holds the newest install day and the 29 days
// before it.
constexpr int kRetentionDays = 30;  // install days shown

// What one batch of events changes for one player.
struct PlayerDelta {
    // Earliest day seen in the batch, counted in whole UTC days since 1970. It becomes the install
    // day only when the batch holds no sign-up.
    std::int64_t firstDay = 0;
    // Set only when the batch holds a sign-up event; it then goes before firstDay, even if other
    // events are older.
    std::optional<std::int64_t> signUpDay;
    // The last group the batch names. Empty means that none was named, and the upsert then keeps
    // the stored one.
    std::string group;
    // Bit mask, ORed into the stored one, so a step once reached is never lost.
    std::int64_t steps = 0;
    std::int64_t maxCleared = 0;
};

// Works in UTC, as the day numbers do: day 0 gives 1970-01-01 and day 31 gives 1970-02-01.
std::string DayText(std::int64_t day) {
    const std::time_t t = static_cast<std::time_t>(day * kSecondsPerDay);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

// A missing or non-numeric value gives 0, and a fraction is cut off (3.9 gives 3). CatchUp relies
// on the 0: it drops play_end events whose level comes out below 1.
std::int64_t IntParam(const nlohmann::json& params, const char* name) {
    const auto it = params.find(name);
    if (it == params.end()) return 0;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number()) return static_cast<std::int64_t>(it->get<double>());
    return 0;
}

std::string TextParam(const nlohmann::json& params, const char* name) {
    const auto it = params.find(name);
    return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Both functions keep a reference to the backend, so it must outlive the source and the roll-up
// that holds it.
EventSource BackendEvents(hosted::Service& backend) {
    EventSource source;
    source.after = [&backend](std::int64_t afterId, std::int64_t limit) {
        const hosted::Reply r =
            backend.HandleTrusted("admin/analyticsAfter", {{"after", afterId}, {"limit", limit}});
        // A failed read has to throw: CatchUp takes an empty list as the end of the events. The
        // exception leaves CatchUp before it has written anything, so the next call starts from
        // the same cursor.
        if (!r.ok())
            throw std::runtime_error("[Console] the events could not be read: " + r.body.dump());
        std::vector<EventRow> rows;
        for (const auto& row : r.body["rows"])
            rows.push_back({row["id"].get<std::int64_t>(), row["receivedAt"].get<std::int64_t>(),
                            row["uid"].get<std::string>(), row["line"].get<std::string>()});
        return rows;
    };
    source.savedGroup = [&backend](const std::string& uid) {
        const hosted::Reply r = backend.HandleTrusted(
            "admin/get", {{"path", "app/users/" + uid + "/configidentifier"}});
        // A failed call looks the same as a profile without a group. FillGroups marks the player
        // as asked either way and comes back after more of its events.
        const auto value = r.ok() ? r.body.value("value", nlohmann::json()) : nlohmann::json();
        return value.is_string() ? value.get<std::string>() : std::string();
    };
    return source;
}

// Can run again on an existing file: tables and indexes are made only if absent, and the columns
// are added only if `seen` is not there yet. The order matters. Old tables go before new ones are
// made, and the columns must exist before the index that names them.
AnalyticsRollup::AnalyticsRollup(hosted::Connection& rollupDb, EventSource events)
    : m_db(rollupDb), m_events(std::move(events)) {
    // The roll-up is derived data: one of an older layout is dropped and counted again.
    if (!m_db.Prepare("SELECT 1 FROM sqlite_master WHERE name = 'rollup_pending'").Step())
        m_db.Exec(
            "DROP TABLE IF EXISTS rollup_levels; DROP TABLE IF EXISTS rollup_users;"
            " DROP TABLE IF EXISTS rollup_active; DROP TABLE IF EXISTS rollup_cursor;");
    // Dropping an older layout drops its cursor too, so the insert here starts again at id 0 and
    // every event is counted anew. On a current file OR IGNORE keeps the saved position. The CHECK
    // on k allows one cursor row only.
    m_db.Exec(
        "CREATE TABLE IF NOT EXISTS rollup_cursor(k INTEGER PRIMARY KEY CHECK(k = 1),"
        " last_id INTEGER NOT NULL);"
        "INSERT OR IGNORE INTO rollup_cursor(k, last_id) VALUES(1, 0);"
        "CREATE TABLE IF NOT EXISTS rollup_users(uid TEXT PRIMARY KEY,"
        " install_day INTEGER NOT NULL, signed_up INTEGER NOT NULL, grp TEXT NOT NULL,"
        " steps INTEGER NOT NULL, max_cleared INTEGER NOT NULL) WITHOUT ROWID;"
        "CREATE INDEX IF NOT EXISTS rollup_users_day ON rollup_users(install_day);"
        "CREATE INDEX IF NOT EXISTS rollup_users_grp ON rollup_users(grp);"
        "CREATE TABLE IF NOT EXISTS rollup_active(uid TEXT NOT NULL, day INTEGER NOT NULL,"
        " PRIMARY KEY(uid, day)) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS rollup_levels(grp TEXT NOT NULL, level INTEGER NOT NULL,"
        " attempts INTEGER NOT NULL, clears INTEGER NOT NULL, PRIMARY KEY(grp, level))"
        " WITHOUT ROWID;"
        // Attempts of players whose group is not known yet; moved to their group's totals once
        // it is.
        "CREATE TABLE IF NOT EXISTS rollup_pending(uid TEXT NOT NULL, level INTEGER NOT NULL,"
        " attempts INTEGER NOT NULL, clears INTEGER NOT NULL, PRIMARY KEY(uid, level))"
        " WITHOUT ROWID;");
    // A player without a group is asked about again only once more of its events came in:
    // `seen` counts the batches that held its events, `asked` is the `seen` last asked about.
    // Players counted before these columns existed are asked once.
    if (!m_db.Prepare("SELECT 1 FROM pragma_table_info('rollup_users') WHERE name = 'seen'").Step())
        m_db.Exec(
            "ALTER TABLE rollup_users ADD COLUMN seen INTEGER NOT NULL DEFAULT 1;"
            "ALTER TABLE rollup_users ADD COLUMN asked INTEGER NOT NULL DEFAULT 0;");
    // Holds just the players FillGroups looks for. SQLite can use such a partial index only when
    // the query's condition implies the index's own, so the two must be changed together.
    m_db.Exec(
        "CREATE INDEX IF NOT EXISTS rollup_users_unasked ON rollup_users(uid)"
        " WHERE grp = '' AND asked < seen;");
}

// Adds the player's waiting attempts to the group's totals, then deletes them. With 2 attempts and
// 1 clear waiting for level 3 and totals of 10 and 4, the group ends at 12 and 5. Both statements
// must run inside the caller's transaction: a stop between them would let the same attempts be
// added twice. A player with nothing waiting changes nothing.
void AnalyticsRollup::MovePending(const std::string& uid, const std::string& group) {
    auto move = m_db.Prepare(
        "INSERT INTO rollup_levels(grp, level, attempts, clears) SELECT ?2, level, attempts,"
        " clears FROM rollup_pending WHERE uid = ?1 ORDER BY level ON CONFLICT(grp, level) DO"
        " UPDATE SET attempts = attempts + excluded.attempts, clears = clears + excluded.clears");
    move.Bind(1, uid).Bind(2, group).Run();
    m_db.Prepare("DELETE FROM rollup_pending WHERE uid = ?1").Bind(1, uid).Run();
}

// Returns the number of rows read, including those skipped as unusable, so a caller can repeat it
// until it gives 0. All reading and summing comes first; the tables are written only after the
// whole batch has been gone through.
std::int64_t AnalyticsRollup::CatchUp(std::int64_t limit) {
    // The cursor is read under the write lock: another console on the same file (another
    // server instance) takes in a batch wholly before or after this one, never the same one.
    hosted::SqliteTransaction t(m_db);
    std::int64_t last = 0;
    {
        auto s = m_db.Prepare("SELECT last_id FROM rollup_cursor WHERE k = 1");
        if (s.Step()) last = s.Int(0);
    }
    std::map<std::string, PlayerDelta> players;
    // A set, since a player's many events of one day make a single active-day row.
    std::set<std::pair<std::string, std::int64_t>> active;
    // From player and level to attempts and clears. The map's order keeps one player's levels next
    // to each other, which the writing loop below needs to look up each group once.
    std::map<std::pair<std::string, std::int64_t>, std::pair<std::int64_t, std::int64_t>> levels;

    std::int64_t taken = 0;
    std::int64_t newLast = last;
    for (const EventRow& row : m_events.after(last, limit)) {
        ++taken;
        // Moved on before any check can skip the row, so an unusable line is not read again. The
        // last row's id is kept as it is, which needs the rows in rising id order.
        newLast = row.id;
        // With exceptions turned off a broken line gives a discarded value, which is not an object
        // and is skipped below.
        const auto event = nlohmann::json::parse(row.line, nullptr, false);
        if (!event.is_object() || event.value("type", std::string("event")) != "event") continue;
        std::string uid = row.uid;
        // The uid stored with the row goes first; the one inside the event's text is only a
        // fallback.
        if (uid.empty()) uid = event.value("userId", std::string());
        if (uid.empty()) continue;
        const auto ts = event.find("ts");
        // The event's own time is in milliseconds, receivedAt in seconds. A ts of 172800500 gives
        // 172800 seconds and so day 2.
        const std::int64_t seconds = ts != event.end() && ts->is_number_integer()
                                         ? ts->get<std::int64_t>() / 1000
                                         : row.receivedAt;
        const std::int64_t day = seconds >= 0 ? seconds / kSecondsPerDay : 0;
        const std::string name = event.value("name", std::string());
        const auto paramsIt = event.find("params");
        const nlohmann::json params =
            paramsIt != event.end() && paramsIt->is_object() ? *paramsIt : nlohmann::json::object();

        auto [it, fresh] = players.try_emplace(uid);
        PlayerDelta& p = it->second;
        // A new entry starts with firstDay 0, which is earlier than any real day. Without the
        // `fresh` test that 0 would stay.
        if (fresh || day < p.firstDay) p.firstDay = day;
        active.emplace(uid, day);
        // A new profile is made when the game is first opened; its sign-up event marks it.
        if (name == "sign_up") {
            p.steps |= 1;
            p.signUpDay = std::min(p.signUpDay.value_or(day), day);
        }
        // Starts at 1 because bit 0 comes from the sign-up above. "play_start" has index 3 and
        // sets bit value 8, which Summary tests as steps & 8.
        for (int i = 1; i < 4; ++i)
            if (name == kFunnelSteps[i]) p.steps |= std::int64_t{1} << i;
        if (name == "User_group") {
            const std::string group = TextParam(params, "group");
            if (!group.empty()) p.group = group;
        }
        if (name == "play_end") {
            const std::string end = TextParam(params, "end_type");
            const bool cleared = end == "clear" || end == "pause_clear";
            // A clear is logged after the level went up: the level played is one less.
            const std::int64_t level = IntParam(params, "user_level") - (cleared ? 1 : 0);
            // A clear logged with user_level 6 counts for level 5, a loss logged with 6 counts for
            // level 6. A missing user_level gives 0 or -1 and is dropped here.
            if (level >= 1) {
                auto& counts = levels[{uid, level}];
                ++counts.first;
                if (cleared) {
                    ++counts.second;
                    p.maxCleared = std::max(p.maxCleared, level);
                }
            }
        }
    }
    if (taken == 0) return 0;

    // Players whose group this batch names for the first time: their waiting attempts move.
    std::vector<std::string> named;
    {
        // Has to run before the upsert, which stores the new group and so hides who had none. A
        // player who already had a group is not listed: attempts counted earlier stay with the
        // group they were counted for.
        auto known = m_db.Prepare("SELECT grp FROM rollup_users WHERE uid = ?1");
        for (const auto& [uid, p] : players) {
            if (p.group.empty()) continue;
            known.Reset().Bind(1, uid);
            if (!known.Step() || known.Text(0).empty()) named.push_back(uid);
        }
    }
    // A sign-up day beats any day guessed from other events; between two of the same kind the
    // earlier wins. Stored day 10 without a sign-up and a batch with a sign-up on day 12 give 12,
    // and a later batch with plain events of day 9 leaves it at 12. SQLite reads the old row on
    // every right-hand side, so setting signed_up does not disturb the CASE.
    auto upsert = m_db.Prepare(
        "INSERT INTO rollup_users(uid, install_day, signed_up, grp, steps, max_cleared, seen,"
        " asked) VALUES(?1, ?2, ?3, ?4, ?5, ?6, 1, 0) ON CONFLICT(uid) DO UPDATE SET"
        " seen = seen + 1, install_day = CASE"
        " WHEN excluded.signed_up > signed_up THEN excluded.install_day"
        " WHEN signed_up > excluded.signed_up THEN install_day"
        " ELSE min(install_day, excluded.install_day) END,"
        " signed_up = max(signed_up, excluded.signed_up),"
        " grp = CASE WHEN excluded.grp <> '' THEN excluded.grp ELSE grp END,"
        " steps = steps | excluded.steps, max_cleared = max(max_cleared, excluded.max_cleared)");
    for (const auto& [uid, p] : players) {
        upsert.Reset()
            .Bind(1, uid)
            .Bind(2, p.signUpDay.value_or(p.firstDay))
            .Bind(3, std::int64_t{p.signUpDay ? 1 : 0})
            .Bind(4, p.group)
            .Bind(5, p.steps)
            .Bind(6, p.maxCleared)
            .Run();
    }
    // IGNORE because an earlier batch may have stored the same player and day.
    auto day = m_db.Prepare("INSERT OR IGNORE INTO rollup_active(uid, day) VALUES(?1, ?2)");
    for (const auto& [uid, d] : active) day.Reset().Bind(1, uid).Bind(2, d).Run();
    // Each player's attempts go to their group's totals, or wait while the group is unknown.
    auto groupOf = m_db.Prepare("SELECT grp FROM rollup_users WHERE uid = ?1");
    auto toGroup = m_db.Prepare(
        "INSERT INTO rollup_levels(grp, level, attempts, clears) VALUES(?1, ?2, ?3, ?4)"
        " ON CONFLICT(grp, level) DO UPDATE SET attempts = attempts + excluded.attempts,"
        " clears = clears + excluded.clears");
    auto toPending = m_db.Prepare(
        "INSERT INTO rollup_pending(uid, level, attempts, clears) VALUES(?1, ?2, ?3, ?4)"
        " ON CONFLICT(uid, level) DO UPDATE SET attempts = attempts + excluded.attempts,"
        " clears = clears + excluded.clears");
    std::string lastUid;
    std::string lastGroup;
    for (const auto& [key, counts] : levels) {
        // Empty uids were skipped above, so the first entry always differs from the empty lastUid
        // and is looked up. The lookup runs after the upsert and therefore sees a group named in
        // this very batch.
        if (key.first != lastUid) {
            lastUid = key.first;
            groupOf.Reset().Bind(1, lastUid);
            lastGroup = groupOf.Step() ? groupOf.Text(0) : std::string();
        }
        // Both statements take their values in the same places, and only the first differs (uid or
        // group), so one chain of binds serves either.
        auto& into = lastGroup.empty() ? toPending : toGroup;
        into.Reset()
            .Bind(1, lastGroup.empty() ? lastUid : lastGroup)
            .Bind(2, key.second)
            .Bind(3, counts.first)
            .Bind(4, counts.second)
            .Run();
    }
    // This batch's attempts of these players already went to the group above; what moves here was
    // waiting from earlier batches.
    for (const auto& uid : named) MovePending(uid, players[uid].group);
    // Saved in the same transaction as the sums. Saved apart, a stop in between would count the
    // batch twice or lose it.
    m_db.Prepare("UPDATE rollup_cursor SET last_id = ?1 WHERE k = 1").Bind(1, newLast).Run();
    t.Commit();
    return taken;
}

// Works in two steps: up to 1000 saved profiles are read first, and only then does the writing
// transaction begin, so it is not held open during the backend calls. Players beyond the 1000 keep
// asked < seen and come up in a later call.
void AnalyticsRollup::FillGroups() {
    // A new player's group is drawn before the game reports it (it does from the next start on);
    // until then the saved profile tells.
    // Only players not asked about since their last events: a profile is saved as the game is
    // played, so one that named no group then is looked at again once the player plays again.
    struct Asked {
        std::string uid;
        std::int64_t seen;
        std::string group;
    };
    std::vector<Asked> asked;
    {
        auto missing = m_db.Prepare(
            "SELECT uid, seen FROM rollup_users WHERE grp = '' AND asked < seen LIMIT 1000");
        while (missing.Step()) {
            Asked a{missing.Text(0), missing.Int(1), {}};
            a.group = m_events.savedGroup(a.uid);
            asked.push_back(std::move(a));
        }
    }
    if (asked.empty()) return;
    hosted::SqliteTransaction t(m_db);
    // `seen` may have moved meanwhile (another console on this file took in more events): then
    // the player stays to be asked again.
    auto mark = m_db.Prepare("UPDATE rollup_users SET asked = max(asked, ?2) WHERE uid = ?1");
    // The condition on grp keeps a group that the player's own events have named in the meantime.
    auto set = m_db.Prepare("UPDATE rollup_users SET grp = ?2 WHERE uid = ?1 AND grp = ''");
    for (const Asked& a : asked) {
        mark.Reset().Bind(1, a.uid).Bind(2, a.seen).Run();
        // Any other text counts as no group. The player is already marked, so it is asked about
        // again only after new events.
        if (a.group.rfind("group_", 0) != 0) continue;
        set.Reset().Bind(1, a.uid).Bind(2, a.group).Run();
        MovePending(a.uid, a.group);
    }
    t.Commit();
}

// Players and attempts without a known group are reported under the empty group name instead of
// being left out.
nlohmann::json AnalyticsRollup::Summary() {
    nlohmann::json out = {{"groups", nlohmann::json::array()},
                          {"retention", nlohmann::json::array()},
                          {"levels", nlohmann::json::array()}};
    // A comparison is 0 or 1 in SQLite, so each sum counts players; & binds tighter than <> there,
    // unlike in C++. A player with steps 5 counts for the first and third step. The eight sums
    // follow the order of kFunnelSteps and then kFunnelLevels, and must change with them.
    auto funnel = m_db.Prepare(
        "SELECT grp, count(*), sum(steps & 1 <> 0), sum(steps & 2 <> 0), sum(steps & 4 <> 0),"
        " sum(steps & 8 <> 0), sum(max_cleared >= 1), sum(max_cleared >= 2),"
        " sum(max_cleared >= 5), sum(max_cleared >= 10) FROM rollup_users GROUP BY grp"
        " ORDER BY grp");
    while (funnel.Step()) {
        nlohmann::json steps = nlohmann::json::array();
        for (int c = 2; c <= 9; ++c) steps.push_back(funnel.Int(c));
        out["groups"].push_back(
            {{"group", funnel.Text(0)}, {"players", funnel.Int(1)}, {"steps", steps}});
    }
    // Each returning player is one primary-key probe of rollup_active.
    auto retention = m_db.Prepare(
        "SELECT u.install_day, count(*),"
        " sum(EXISTS(SELECT 1 FROM rollup_active a WHERE a.uid = u.uid AND"
        " a.day = u.install_day + 1)),"
        " sum(EXISTS(SELECT 1 FROM rollup_active a WHERE a.uid = u.uid AND"
        " a.day = u.install_day + 7))"
        " FROM rollup_users u WHERE u.install_day >= (SELECT max(install_day) FROM rollup_users)"
        " - ?1 GROUP BY u.install_day ORDER BY u.install_day");
    // With 100 as the newest install day, days 71 to 100 are shown. d1 and d7 count players active
    // on exactly that day after the install, not up to it. An empty table has no newest day and
    // gives no rows.
    retention.Bind(1, std::int64_t{kRetentionDays - 1});
    while (retention.Step())
        out["retention"].push_back({{"day", DayText(retention.Int(0))},
                                    {"installs", retention.Int(1)},
                                    {"d1", retention.Int(2)},
                                    {"d7", retention.Int(3)}});
    // UNION ALL keeps equal rows: two waiting players with the same level and counts must both be
    // added.
    auto levels = m_db.Prepare(
        "SELECT grp, level, sum(attempts), sum(clears) FROM (SELECT grp, level, attempts, clears"
        " FROM rollup_levels UNION ALL SELECT '', level, attempts, clears FROM rollup_pending)"
        " GROUP BY grp, level ORDER BY level, grp");
    while (levels.Step())
        out["levels"].push_back({{"group", levels.Text(0)},
                                 {"level", levels.Int(1)},
                                 {"attempts", levels.Int(2)},
                                 {"clears", levels.Int(3)}});
    return out;
}

}  // namespace console
