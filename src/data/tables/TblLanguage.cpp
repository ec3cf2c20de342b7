/*
 * Finds a text row by number, then selects the language column within it. A missing number and an
 * unsupported language end differently: the first gives null, the second English text.
 */
#include "data/tables/TblLanguage.h"

#include "framework/MnDebug.h"

// Returns a reference into the row, so the row must outlive it. The codes have gaps: 23 gives ko,
// while 24 reaches the default and gives en.
const std::string& TblLanguage::Column(int languageCode) const {
    switch (languageCode) {
        case 1:
            return ar;
        case 10:
            return en;
        case 14:
            return fr;
        case 15:
            return de;
        case 20:
            return id;
        case 21:
            return it;
        case 22:
            return ja;
        case 23:
            return ko;
        case 28:
            return pt;
        case 30:
            return ru;
        case 34:
            return es;
        case 36:
            return th;
        case 37:
            return tr;
        case 39:
            return vn;
        case 40:
            return cn;
        case 41:
            return tw;
        default:
            return en;
    }
}

void TblLanguageReader::OnTableLoaded(std::vector<TblLanguage> tableDatas) {
    _rows.Clear();
    for (TblLanguage& row : tableDatas) {
        const int key = row.no;
        if (!_rows.Add(key, std::move(row)))
            MnDebug::LogError("[TblLanguageReader] Duplicate key. no : " + std::to_string(key));
    }
}

const std::string* TblLanguageReader::GetString(int no, int languageCode) const {
    const TblLanguage* row = _rows.Find(no);
    if (!row) {
        MnDebug::LogError("[TblLanguageReader] Can't found text. number : " + std::to_string(no));
        return nullptr;
    }
    // A blank cell still yields a valid pointer to an empty string, so null means only that the
    // number is absent.
    return &row->Column(languageCode);
}
