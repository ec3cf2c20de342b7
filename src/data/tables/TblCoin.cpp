/*
 * Stores coins by index, records the index range, and uses that range to search from the largest
 * denomination down.
 */
#include "data/tables/TblCoin.h"

#include <algorithm>

#include "framework/MnDebug.h"

void TblCoinReader::OnTableLoaded(std::vector<TblCoin> tableDatas) {
    _rows.Clear();
    // Both bounds start at 1, so an empty table gives the range 1 to 1, and a table starting at 3
    // still reports a minimum of 1.
    _minIndex = 1;
    _maxIndex = 1;
    for (TblCoin& row : tableDatas) {
        const int key = row.index;
        if (!_rows.Add(key, std::move(row))) {
            MnDebug::LogError("[TblCoinReader] Duplicate key. index : " + std::to_string(key));
            continue;
        }
        _minIndex = std::min(_minIndex, key);
        _maxIndex = std::max(_maxIndex, key);
    }
}

const TblCoin* TblCoinReader::GetTblCoin(int coinIndex) const {
    const TblCoin* row = _rows.Find(coinIndex);
    if (!row)
        MnDebug::LogError("[TblCoinReader] Can't found coin. coinIndex : " +
                          std::to_string(coinIndex));
    return row;
}

const TblCoin* TblCoinReader::GeTblCoinForCoins(std::int64_t coins) const {
    const auto& rows = _rows.Rows();
    for (int i = _maxIndex; i >= _minIndex; --i) {
        // A table that does not run 1, 2, 3, … has holes here; those positions are skipped.
        const long long position = static_cast<long long>(i) - 1;
        // Keeps the array access in bounds, also for an empty table.
        if (position < 0 || position >= static_cast<long long>(rows.size())) continue;
        // With rows 1, 2, 3 worth 1, 5, 10 and coins = 7, row 3 fails and row 2 is returned.
        if (coins >= rows[position].coinAcquisition) return &rows[position];
    }
    return nullptr;
}
