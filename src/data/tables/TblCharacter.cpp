/*
 * Stores cannons by index, then serves single lookups and a filtered list from that one store.
 */
#include "data/tables/TblCharacter.h"

#include "framework/MnDebug.h"

void TblCharacterReader::OnTableLoaded(std::vector<TblCharacter> tableDatas) {
    _rows.Clear();
    for (TblCharacter& row : tableDatas) {
        // Saved for the error text, since the row is moved from on the next step.
        const int key = row.index;
        if (!_rows.Add(key, std::move(row)))
            MnDebug::LogError("[TblCharacterReader] Duplicate key. index : " + std::to_string(key));
    }
}

const TblCharacter* TblCharacterReader::GetTblCharacter(int characterIndex) const {
    const TblCharacter* row = _rows.Find(characterIndex);
    if (!row)
        MnDebug::LogError("[TblCharacterReader] Can't found character. characterIndex : " +
                          std::to_string(characterIndex));
    return row;
}

std::vector<int> TblCharacterReader::GetCashCannon() const {
    std::vector<int> cash;
    // Scans on each call and returns a new vector, which is empty when no row has flag 2; callers
    // may change it freely.
    for (const TblCharacter& row : _rows.Rows())
        if (row.flag == 2) cash.push_back(row.index);
    return cash;
}
