/*
 * Fills a store of balls keyed by index and answers lookups from it, logging duplicates and misses
 * instead of stopping.
 */
#include "data/tables/TblBall.h"

#include "framework/MnDebug.h"

void TblBallReader::OnTableLoaded(std::vector<TblBall> tableDatas) {
    _rows.Clear();
    for (TblBall& row : tableDatas) {
        // Copied before the row is handed over as an rvalue, because the duplicate message still
        // needs it.
        const int key = row.index;
        if (!_rows.Add(key, std::move(row)))
            MnDebug::LogError("[TblBallReader] Duplicate key. index : " + std::to_string(key));
    }
}

const TblBall* TblBallReader::GetTblBall(int ballIndex) const {
    const TblBall* row = _rows.Find(ballIndex);
    if (!row)
        MnDebug::LogError("[TblBallReader] Can't found ball. ballIndex : " +
                          std::to_string(ballIndex));
    return row;
}
