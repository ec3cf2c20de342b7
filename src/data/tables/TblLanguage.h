#pragma once
// One text in every language (table "t_language"), and its reader: rows by text number `no`.
// Languages are the platform's system-language codes (10 English, 23 Korean, …).
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblLanguage {
    int no = 0;
    std::string ko;
    std::string en;
    std::string ja;
    std::string ru;
    std::string de;
    std::string fr;
    std::string it;
    std::string es;
    std::string pt;
    std::string cn;
    std::string tw;
    std::string id;
    std::string th;
    std::string vn;
    std::string tr;
    std::string ar;

    // The column of a language code; English for a code the table has no column for.
    const std::string& Column(int languageCode) const;

    static constexpr int kEnglish = 10;
    static constexpr int kKorean = 23;

    static constexpr auto Fields() {
        using R = TblLanguage;
        using JsonFields::Field;
        return std::tuple{
            Field{"no", &R::no}, Field{"ko", &R::ko}, Field{"en", &R::en}, Field{"ja", &R::ja},
            Field{"ru", &R::ru}, Field{"de", &R::de}, Field{"fr", &R::fr}, Field{"it", &R::it},
            Field{"es", &R::es}, Field{"pt", &R::pt}, Field{"cn", &R::cn}, Field{"tw", &R::tw},
            Field{"id", &R::id}, Field{"th", &R::th}, Field{"vn", &R::vn}, Field{"tr", &R::tr},
            Field{"ar", &R::ar},
        };
    }
};

class TblLanguageReader : public TableReader<TblLanguage> {
public:
    static constexpr const char* kTableName = "t_language";
    // The row holding every language's own name.
    static constexpr int kLanguageNamesNo = 88;
    TblLanguageReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // Text `no` in a language; nullptr, with a diagnostic, when there is no such text.
    const std::string* GetString(int no, int languageCode) const;
    // The name of a language in that language.
    const std::string* GetLanguage(int languageIndex) const {
        return GetString(kLanguageNamesNo, languageIndex);
    }
    const TblLanguage* GetRow(int no) const { return _rows.Find(no); }

protected:
    void OnTableLoaded(std::vector<TblLanguage> tableDatas) override;

private:
    KeyedRows<int, TblLanguage> _rows;
};
