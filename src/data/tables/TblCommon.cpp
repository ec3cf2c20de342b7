/*
 * Copies name and value pairs into a hash map and reads them back by name.
 */
#include "data/tables/TblCommon.h"

#include "framework/MnDebug.h"

void TblCommonReader::OnTableLoaded(std::vector<TblCommon> tableDatas) {
    _values.clear();
    // emplace leaves an existing entry untouched, so the first value of a repeated name wins.
    for (const TblCommon& row : tableDatas)
        if (!_values.emplace(row.CommonName, row.value).second)
            MnDebug::LogError("[TblCommonReader] Duplicate key. CommonName : " + row.CommonName);
}

float TblCommonReader::GetValue(std::string_view commonName) const {
    // The map's default hash takes a std::string, so the view is converted first.
    const auto it = _values.find(std::string(commonName));
    if (it == _values.end()) {
        MnDebug::LogError("[TblCommonReader] Can't found value. commonName : " +
                          std::string(commonName));
        return 0;
    }
    return it->second;
}
