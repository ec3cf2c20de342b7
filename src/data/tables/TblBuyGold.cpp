/*
 * Keeps the prices of the latest load by index along with the highest one, which answers for an
 * index without a row.
 */
#include "data/tables/TblBuyGold.h"

#include <algorithm>

#include "framework/MnDebug.h"

void TblBuyGoldReader::OnTableLoaded(std::vector<TblBuyGold> tableDatas) {
    _rows.Clear();
    maxGold = 0;
    for (TblBuyGold& row : tableDatas) {
        const int key = row.index;
        const int gold = row.gold;
        if (!_rows.Add(key, row)) {
            MnDebug::LogError("[TblBuyGoldReader] Duplicate key. index : " + std::to_string(key));
            continue;
        }
        // Only kept rows count: if index 1 comes with 100 and again with 900, maxGold stays 100.
        maxGold = std::max(maxGold, gold);
    }
}

int TblBuyGoldReader::GetTblBuyGold(int index) const {
    if (const TblBuyGold* row = _rows.Find(index)) return row->gold;
    MnDebug::LogError("[TblBuyGoldReader] Can't found buyGold. index : " + std::to_string(index));
    return maxGold;
}
