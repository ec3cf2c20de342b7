/*
 * Indexes the math rows by their float key on load, and logs both a repeated key and a failed
 * lookup.
 */
#include "data/tables/TblMath.h"

#include <fmt/format.h>

#include "framework/MnDebug.h"

void TblMathReader::OnTableLoaded(std::vector<TblMath> tableDatas) {
    _rows.Clear();
    for (TblMath& row : tableDatas) {
        const float key = row.gravityPercent;
        // A repeated key is only logged; loading goes on with the next row.
        if (!_rows.Add(key, row))
            MnDebug::LogError(
                fmt::format("[TblMathReader] Duplicate key. gravityPercent : {}", key));
    }
}

const TblMath* TblMathReader::GetTblMath(float gravityPercent) const {
    const TblMath* row = _rows.Find(gravityPercent);
    if (!row)
        MnDebug::LogError(
            fmt::format("[TblMathReader] Can't found table. gravityPercent : {}", gravityPercent));
    return row;
}
