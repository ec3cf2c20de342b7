#pragma once
// Games-service achievement tiers (table "t_google"), and its reader: the rows of each progress
// group in file order, and the largest group.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

class Account;

struct GoogleAchievement {
    int index = 0;      // row number
    int group = 0;      // progress measure (TblGoogleAchievementReader::GetGroupValue)
    int condition = 0;  // value to reach
    std::string achievementKey;

    static constexpr auto Fields() {
        using R = GoogleAchievement;
        using JsonFields::Field;
        return std::tuple{Field{"index", &R::index}, Field{"group", &R::group},
                          Field{"condition", &R::condition},
                          Field{"achievementKey", &R::achievementKey}};
    }
};

class TblGoogleAchievementReader : public TableReader<GoogleAchievement> {
public:
    static constexpr const char* kTableName = "t_google";
    TblGoogleAchievementReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // The player's progress in a group: games played (1), best score (2), level (3), balls
    // destroyed (4), coins picked up (5), coins spent (6), whole seconds played (7), fire-rate
    // level (8), power, coin-value and offline-earnings percents (9–11), owned backgrounds (12)
    // and cannons (13); 1 for groups 14–18 and 0 for any other.
    static std::int64_t GetGroupValue(const Account& account, int group);

    // The key of the highest tier of `group` that `value` reaches (the last row, scanning from
    // the end, whose condition is at most value); nullopt when none is reached, and with a
    // warning when the group has no rows.
    std::optional<std::string> GetAchievementkey(int group, std::int64_t value) const;
    // Every key reached, group 1 to the largest group, rows in order; `valueOf` gives a group's
    // progress. A group without rows is reported and skipped.
    std::vector<std::string> GetAchievementKeys(
        const std::function<std::int64_t(int)>& valueOf) const;
    int GetMaxGroup() const { return maxGroup; }

protected:
    void OnTableLoaded(std::vector<GoogleAchievement> tableDatas) override;

private:
    std::map<int, std::vector<GoogleAchievement>> _groups;
    int maxGroup = 0;
};
