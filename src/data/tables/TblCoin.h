#pragma once
// One coin denomination (table "t_coin", rows ascending by `index` from 1), and its reader:
// rows by index and in file order, and the index range.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblCoin {
    int index = 0;
    std::string resourcesPath;
    std::string resourcesName;
    float gravity = 0;
    float spreadWidthForce = 0;
    float spreadHeightForce = 0;
    int coinAcquisition = 0;  // coins this piece is worth

    static constexpr auto Fields() {
        using R = TblCoin;
        using JsonFields::Field;
        return std::tuple{
            Field{"index", &R::index},
            Field{"resourcesPath", &R::resourcesPath},
            Field{"resourcesName", &R::resourcesName},
            Field{"gravity", &R::gravity},
            Field{"spreadWidthForce", &R::spreadWidthForce},
            Field{"spreadHeightForce", &R::spreadHeightForce},
            Field{"coinAcquisition", &R::coinAcquisition},
        };
    }
};

class TblCoinReader : public TableReader<TblCoin> {
public:
    static constexpr const char* kTableName = "t_coin";
    TblCoinReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // nullptr, with a diagnostic, when no coin has that index.
    const TblCoin* GetTblCoin(int coinIndex) const;
    // The largest denomination worth at most `coins`, from the row at position index − 1 for
    // each index from the largest down; nullptr when none is.
    const TblCoin* GeTblCoinForCoins(std::int64_t coins) const;
    int GetTblCoinMinIndex() const { return _minIndex; }
    int GetTblCoinMaxIndex() const { return _maxIndex; }

protected:
    void OnTableLoaded(std::vector<TblCoin> tableDatas) override;

private:
    KeyedRows<int, TblCoin> _rows;
    int _minIndex = 1;
    int _maxIndex = 1;
};
