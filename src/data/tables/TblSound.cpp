/*
 * Picks one of a row's sound names from a draw supplied by the caller. Loading rebuilds the rows
 * under their composed keys, and both lookups find a row by such a key, then pass it to the same
 * fallback choice.
 */
#include "data/tables/TblSound.h"

#include "framework/MnDebug.h"

namespace {

// A draw outside 1 and 2 gives the first name, and if that is empty the result is an empty string,
// not a missing one.
const std::string& Choose(const TblSound& row, int draw) {
    if (draw == 1) return row.audioName2.empty() ? row.audioName1 : row.audioName2;
    if (draw == 2) {
        if (!row.audioName3.empty()) return row.audioName3;
        return row.audioName2.empty() ? row.audioName1 : row.audioName2;
    }
    return row.audioName1;
}

}  // namespace

void TblSoundReader::OnTableLoaded(std::vector<TblSound> tableDatas) {
    _rows.Clear();
    for (TblSound& row : tableDatas) {
        std::string key = row.Key();
        if (!_rows.Add(key, std::move(row)))
            MnDebug::LogError("[TblSoundReader] Duplicate key. key : " + key);
    }
}

const std::string* TblSoundReader::GetSoundName(SoundType soundType, int index, int draw) const {
    // Must compose the key just as TblSound::Key() does, or no row matches.
    const TblSound* row = _rows.Find(MnEnumName(soundType) + std::to_string(index));
    if (!row) {
        MnDebug::LogError("[TblSoundReader] Can't found TblSound. soundType : " +
                          MnEnumName(soundType));
        return nullptr;
    }
    return &Choose(*row, draw);
}

const std::string* TblSoundReader::GetSoundName(std::string_view soundName, int draw) const {
    const TblSound* row = _rows.Find(std::string(soundName));
    return row ? &Choose(*row, draw) : nullptr;
}

std::vector<std::string> TblSoundReader::GetAllSoundsName() const {
    std::vector<std::string> names;
    for (const TblSound& row : _rows.Rows())
        for (const std::string* name : {&row.audioName1, &row.audioName2, &row.audioName3})
            if (!name->empty()) names.push_back(*name);
    return names;
}
