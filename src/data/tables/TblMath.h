#pragma once
// Bounce tuning by gravity percent (table "t_math"), and its reader: rows by the exact float
// `gravityPercent`.
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblMath {
    float gravityPercent = 0;
    float tansungValue = 0;  // bounce factor of the height force
    float moveValue = 0;     // horizontal speed factor

    static constexpr auto Fields() {
        using R = TblMath;
        using JsonFields::Field;
        return std::tuple{Field{"gravityPercent", &R::gravityPercent},
                          Field{"tansungValue", &R::tansungValue},
                          Field{"moveValue", &R::moveValue}};
    }
};

class TblMathReader : public TableReader<TblMath> {
public:
    static constexpr const char* kTableName = "t_math";
    TblMathReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // nullptr, with a diagnostic, when no row has exactly that gravity percent.
    const TblMath* GetTblMath(float gravityPercent) const;

protected:
    void OnTableLoaded(std::vector<TblMath> tableDatas) override;

private:
    KeyedRows<float, TblMath> _rows;
};
