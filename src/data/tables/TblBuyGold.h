#pragma once
// Cannon prices (table "t_buygold": the price of the next coin cannon by how many the player
// owns), and its reader: prices by `index` and the highest price.
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblBuyGold {
    int index = 0;
    int gold = 0;

    static constexpr auto Fields() {
        using R = TblBuyGold;
        using JsonFields::Field;
        return std::tuple{Field{"index", &R::index}, Field{"gold", &R::gold}};
    }
};

class TblBuyGoldReader : public TableReader<TblBuyGold> {
public:
    static constexpr const char* kTableName = "t_buygold";
    TblBuyGoldReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // The price of row `index`; the highest price, with a diagnostic, when there is no row.
    int GetTblBuyGold(int index) const;
    int GetMaxGold() const { return maxGold; }

protected:
    void OnTableLoaded(std::vector<TblBuyGold> tableDatas) override;

private:
    KeyedRows<int, TblBuyGold> _rows;
    int maxGold = 0;
};
