/*
 * Picks a colour row by health, scanning from the top, so the rows must stay in descending
 * threshold order.
 */
#include "data/tables/TblBallColor.h"

#include <algorithm>

void TblBallColorReader::OnTableLoaded(std::vector<TblBallColor> tableDatas) {
    _rows = std::move(tableDatas);
    maxValue = 0;
    for (const TblBallColor& row : _rows) maxValue = std::max(maxValue, row.maxValue);
}

const TblBallColor* TblBallColorReader::GetTblBallColor(int originalHealth,
                                                        int currentHealth) const {
    if (_rows.empty()) return nullptr;
    const bool absolute = originalHealth <= maxValue;
    for (const TblBallColor& row : _rows) {
        // With a starting health of 200, a largest maxValue of 100 and healthPer 50, the threshold
        // is 100; the cast drops any fraction.
        const int threshold =
            absolute ? row.minValue
                     : static_cast<int>(row.healthPer * 0.01f * static_cast<float>(originalHealth));
        if (currentHealth >= threshold) return &row;
    }
    return &_rows.back();
}
