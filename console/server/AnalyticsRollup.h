#pragma once
// The console's analytics are answered from roll-ups, not from the raw events: one row per
// player (install day, configuration group, the funnel steps reached, the highest level
// cleared), one per player and active day, and one per group and level (attempts, clears). They
// are brought up to date from the backend's event table by following its row ids, so a page
// reads a few thousand rows however many million events are stored.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backend/core/Sqlite.h"

namespace hosted {
class Service;
}

namespace console {

struct EventRow {
    std::int64_t id = 0;  // grows with every event stored
    std::int64_t receivedAt = 0;
    std::string uid;
    std::string line;  // the event's JSON text
};

// Where the events and the players' saved groups come from.
struct EventSource {
    std::function<std::vector<EventRow>(std::int64_t afterId, std::int64_t limit)> after;
    // The group of the player's saved profile ("group_A" …), or empty.
    std::function<std::string(const std::string& uid)> savedGroup;
};

// The backend's admin calls, made in this process.
EventSource BackendEvents(hosted::Service& backend);

// Funnel steps, in order; the bit of step i is 1 << i.
inline constexpr const char* kFunnelSteps[] = {"First_open", "intro", "loading_complete",
                                               "play_start"};
// Levels whose first clear the funnel counts after its steps.
inline constexpr int kFunnelLevels[] = {1, 2, 5, 10};

class AnalyticsRollup {
public:
    // rollupDb: the console's database (tables made here).
    AnalyticsRollup(hosted::Connection& rollupDb, EventSource events);

    // Takes in the events stored since the last call, at most `limit` of them. How many it took.
    std::int64_t CatchUp(std::int64_t limit = 20000);
    // Gives players whose events named no group the group of their saved profile.
    void FillGroups();

    // {"groups": [{"group", "players", "steps": [n per funnel step and level]}],
    //  "retention": [{"day": "yyyy-mm-dd", "installs", "d1", "d7"}],
    //  "levels": [{"group", "level", "attempts", "clears"}]}
    nlohmann::json Summary();

private:
    void MovePending(const std::string& uid, const std::string& group);

    hosted::Connection& m_db;
    EventSource m_events;
};

}  // namespace console
