/*
 * Fills the keyed rows when the table loads and answers level lookups from them, falling back to
 * flagged rows past the highest loaded level.
 */
#include "data/tables/TblLevelDesign.h"

#include <algorithm>

#include "framework/MnDebug.h"

void TblLevelDesignReader::OnTableLoaded(std::vector<TblLevelDesign> tableDatas) {
    _rows.Clear();
    _maxLevel = 0;
    for (TblLevelDesign& row : tableDatas) {
        const int key = row.level;
        if (!_rows.Add(key, row)) {
            MnDebug::LogError("[TblLevelDesignReader] Duplicate key. level : " +
                              std::to_string(key));
            continue;
        }
        _maxLevel = std::max(_maxLevel, key);
    }
}

const TblLevelDesign* TblLevelDesignReader::GetTblLevelDesign(int level) const {
    const bool designed = level <= _maxLevel;
    // With a last level of 100, level 237 looks up row 37 and level 300 looks up row 0.
    const TblLevelDesign* row = _rows.Find(designed ? level : level % 100);
    if (row && (designed || row->flag != 0)) return row;
    return nullptr;
}
