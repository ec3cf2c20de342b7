/*
 * Sorts achievement rows into groups and picks the keys that a player's progress has reached.
 * OnTableLoaded fills the groups and the largest group number; both lookups then compare row
 * conditions with a progress value that the caller supplies, directly or through a callback.
 * GetGroupValue derives such a value from an account and uses no table data, so it does not depend
 * on a load.
 */
#include "data/tables/GoogleAchievement.h"

#include <algorithm>

#include "data/Account.h"
#include "framework/MnDebug.h"

std::int64_t TblGoogleAchievementReader::GetGroupValue(const Account& account, int group) {
    const PlayerInfo& info = account.playerInfo;
    switch (group) {
        case 1:
            return account.GetPlayCount();
        case 2:
            return account.bestScore();
        case 3:
            return account.level();
        case 4:
            return account.GetBallDestroyCount();
        case 5:
            return account.dropCoinAccumulated();
        case 6:
            return account.accumulatedCoins();
        case 7:
            return static_cast<std::int64_t>(info.accTime);
        case 8:
            return account.bps();
        case 9:
            return account.GetPowerPercent();
        case 10:
            return account.GetGoldUpgradePercent();
        case 11:
            return account.GetTimePercent();
        case 12:
            return static_cast<std::int64_t>(info.skins.size());
        case 13:
            return static_cast<std::int64_t>(info.cannons.size());
        default:
            // With 1, a tier in groups 14 to 18 counts as reached when its condition is 1 or less.
            return group >= 14 && group <= 18 ? 1 : 0;
    }
}

void TblGoogleAchievementReader::OnTableLoaded(std::vector<GoogleAchievement> tableDatas) {
    _groups.clear();
    maxGroup = 0;
    // Consecutive rows of one group form its list; a group that comes back later starts over.
    std::vector<GoogleAchievement>* current = nullptr;
    int currentGroup = 0;
    for (GoogleAchievement& row : tableDatas) {
        // The null test opens a list for the first row even if its group is 0, the starting value
        // of currentGroup.
        if (!current || row.group != currentGroup) {
            currentGroup = row.group;
            current = &_groups[currentGroup];
            // Rows of groups 1, 1, 2, 1 leave group 1 with its last row alone.
            current->clear();
        }
        maxGroup = std::max(maxGroup, row.group);
        current->push_back(std::move(row));
    }
}

std::optional<std::string> TblGoogleAchievementReader::GetAchievementkey(int group,
                                                                         std::int64_t value) const {
    const auto it = _groups.find(group);
    if (it == _groups.end() || it->second.empty()) {
        MnDebug::LogWarning("[TblGoogleAchievementReader] Can't find a table. group : " +
                            std::to_string(group));
        return std::nullopt;
    }
    const auto& rows = it->second;
    // With conditions 10, 50, 100 and value 60, 100 fails and the key of 50 is returned. This is
    // the highest tier only while rows stand in rising order of condition.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (row->condition <= value) return row->achievementKey;
    return std::nullopt;
}

std::vector<std::string> TblGoogleAchievementReader::GetAchievementKeys(
    const std::function<std::int64_t(int)>& valueOf) const {
    std::vector<std::string> keys;
    for (int group = 1; group <= maxGroup; ++group) {
        const auto it = _groups.find(group);
        if (it == _groups.end()) {
            MnDebug::LogWarning("[TblGoogleAchievementReader] Can't find a table. group : " +
                                std::to_string(group));
            continue;
        }
        // Asked once per group, then tested against each row: 60 against 10, 50, 100 yields the
        // first two keys.
        const std::int64_t value = valueOf(group);
        for (const GoogleAchievement& row : it->second)
            if (row.condition <= value) keys.push_back(row.achievementKey);
    }
    return keys;
}
