/*
 * Maps a configuration id to its table name, and keeps the loaded rows by order together with the
 * largest order.
 */
#include "data/tables/TblHealthConfig.h"

#include <algorithm>

#include "framework/MnDebug.h"

std::string TblHealthConfigReader::TableNameFor(int idHpConfig) {
    if (idHpConfig < 1 || idHpConfig > 3) return {};
    return "t_healthConfig1_" + std::to_string(idHpConfig);
}

void TblHealthConfigReader::OnTableLoaded(std::vector<TblHealthConfig> tableDatas) {
    _rows.Clear();
    // Starts over so that a shorter table loaded later does not keep the old maximum.
    maxOrder = 0;
    for (TblHealthConfig& row : tableDatas) {
        const int key = row.order;
        if (!_rows.Add(key, row)) {
            MnDebug::LogError("[TblHealthConfig] Duplicate key. order : " + std::to_string(key));
            continue;
        }
        // This is no row count: orders 1, 2 and 5 give 5, yet looking up 3 returns nullptr.
        maxOrder = std::max(maxOrder, key);
    }
}

const TblHealthConfig* TblHealthConfigReader::GetTblHealthConfig(int order) const {
    const TblHealthConfig* row = _rows.Find(order);
    if (!row)
        MnDebug::LogWarning("[TblHealthConfig] Can't found Table. order : " +
                            std::to_string(order));
    return row;
}
