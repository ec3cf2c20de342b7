/*
 * Counts the shop's cannon slots and converts the configuration to and from JSON through
 * JsonHelper.
 */
#include "data/ConfigInfo.h"

#include <algorithm>

#include "data/ITableLookup.h"
#include "data/JsonHelper.h"

// For viewCannons 3, 0, 7 the result is 2.
int ConfigInfo::GetViewCannonCount() const {
    return static_cast<int>(std::count_if(update.viewCannons.begin(), update.viewCannons.end(),
                                          [](int index) { return index != 0; }));
}

// An index without a table row is left out, so this count can be lower than GetViewCannonCount.
int ConfigInfo::GetViewCannonForNoneCashCannon() const {
    const ITableLookup& tables = ITableLookup::Instance();
    int count = 0;
    for (int index : update.viewCannons) {
        if (index == 0) continue;
        const TblCharacter* row = tables.GetTblCharacter(index);
        if (row && row->flag == 1) ++count;
    }
    return count;
}

std::string ConfigInfo::ToJson() const {
    return JsonHelper::ToJson(*this);
}

std::optional<ConfigInfo> ConfigInfo::FromJson(std::string_view json) {
    return JsonHelper::RecordFromJson<ConfigInfo>(json, "ConfigInfo");
}
