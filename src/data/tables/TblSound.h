#pragma once
// Sound variants (table "t_sound"), and its reader: rows by `Type` followed by `index` in
// decimal ("Ball3"), in file order.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblSound {
    std::string Type;  // "Ball", "BGM", …
    int index = 0;
    // Up to three interchangeable sound names; empty when absent.
    std::string audioName1;
    std::string audioName2;
    std::string audioName3;

    std::string Key() const { return Type + std::to_string(index); }

    static constexpr auto Fields() {
        using R = TblSound;
        using JsonFields::Field;
        return std::tuple{Field{"Type", &R::Type}, Field{"index", &R::index},
                          Field{"audioName1", &R::audioName1}, Field{"audioName2", &R::audioName2},
                          Field{"audioName3", &R::audioName3}};
    }
};

class TblSoundReader : public TableReader<TblSound> {
public:
    static constexpr const char* kTableName = "t_sound";
    TblSoundReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // One of the row's sound names for a draw of 0, 1 or 2 (uniform, made by the caller): 0 the
    // first, 1 the second, 2 the third, each falling back to the one before when empty.
    // nullptr, with a diagnostic, when the row is missing.
    const std::string* GetSoundName(SoundType soundType, int index, int draw) const;
    // The same by key, without a diagnostic.
    const std::string* GetSoundName(std::string_view soundName, int draw) const;
    // Every non-empty sound name, row by row in file order, to preload.
    std::vector<std::string> GetAllSoundsName() const;

protected:
    void OnTableLoaded(std::vector<TblSound> tableDatas) override;

private:
    KeyedRows<std::string, TblSound> _rows;
};
