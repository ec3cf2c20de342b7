/*
 * Keeps the background rows by unique index and reports repeated indexes on load as well as failed
 * lookups.
 */
#include "data/tables/TblBackGround.h"

#include "framework/MnDebug.h"

void TblBackGroundReader::OnTableLoaded(std::vector<TblBackGround> tableDatas) {
    _rows.Clear();
    for (TblBackGround& row : tableDatas) {
        // Copied first because the row is moved into Add() even when it is refused, and the
        // message still needs the index.
        const int key = row.index;
        if (!_rows.Add(key, std::move(row)))
            MnDebug::LogError("[TblBackGroundReader] Duplicate key. index : " +
                              std::to_string(key));
    }
}

const TblBackGround* TblBackGroundReader::GetTblBackGround(int backGroundIndex) const {
    const TblBackGround* row = _rows.Find(backGroundIndex);
    if (!row)
        MnDebug::LogError("[TblBackGroundReader] Can't found backGround. backGroundIndex : " +
                          std::to_string(backGroundIndex));
    return row;
}
