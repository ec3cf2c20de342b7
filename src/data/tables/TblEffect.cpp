/*
 * Stores effect rows under their background index and looks them up, logging duplicates and
 * misses.
 */
#include "data/tables/TblEffect.h"

#include "framework/MnDebug.h"

void TblEffectReader::OnTableLoaded(std::vector<TblEffect> tableDatas) {
    _rows.Clear();
    for (TblEffect& row : tableDatas) {
        // Read out before the move so that the duplicate message does not touch a moved-from row.
        const int key = row.backgroundIndex;
        if (!_rows.Add(key, std::move(row)))
            MnDebug::LogError("[TblEffectReader] Duplicate key. backgroundIndex : " +
                              std::to_string(key));
    }
}

const TblEffect* TblEffectReader::GetTblEffect(int backgroundIndex) const {
    const TblEffect* row = _rows.Find(backgroundIndex);
    if (!row)
        MnDebug::LogError("[TblEffectReader] Can't found effect. backgroundIndex : " +
                          std::to_string(backgroundIndex));
    // Null after a miss; no other background's effects are substituted.
    return row;
}
