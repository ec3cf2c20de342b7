/*
 * Keeps the rows of the latest load by backgroundIndex and looks them up; before any load every
 * lookup is reported and gives nullptr.
 */
#include "data/tables/TblBgAchievement.h"

#include "framework/MnDebug.h"

void TblBgAchievementReader::OnTableLoaded(std::vector<TblBgAchievement> tableDatas) {
    _rows.Clear();
    for (TblBgAchievement& row : tableDatas) {
        const int key = row.backgroundIndex;
        if (!_rows.Add(key, row))
            MnDebug::LogError("[TblBgAchievementReader] Duplicate key. backgroundIndex : " +
                              std::to_string(key));
    }
}

// The pointer aims into _rows, so it holds only until the next load clears them.
const TblBgAchievement* TblBgAchievementReader::GetTblBgAchievement(int backgroundIndex) const {
    const TblBgAchievement* row = _rows.Find(backgroundIndex);
    if (!row)
        MnDebug::LogError("[TblBgAchievementReader] Can't found TblBgAchievement. type : " +
                          std::to_string(backgroundIndex));
    return row;
}
