#pragma once
// Ball colour by remaining health (table "t_ballcolor", listed from the highest threshold
// down), and its reader: rows in file order and the largest `maxValue`.
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblBallColor {
    int index = 0;  // row number, not a key
    std::string colorFront;
    std::string colorBack1;
    std::string colorBack2;
    std::string colorBack3;
    float healthPer = 0;  // percent of the starting health, for balls above every maxValue
    int minValue = 0;     // remaining health, for the others
    int maxValue = 0;

    static constexpr auto Fields() {
        using R = TblBallColor;
        using JsonFields::Field;
        return std::tuple{
            Field{"index", &R::index},           Field{"colorFront", &R::colorFront},
            Field{"colorBack1", &R::colorBack1}, Field{"colorBack2", &R::colorBack2},
            Field{"colorBack3", &R::colorBack3}, Field{"healthPer", &R::healthPer},
            Field{"minValue", &R::minValue},     Field{"maxValue", &R::maxValue},
        };
    }
};

class TblBallColorReader : public TableReader<TblBallColor> {
public:
    static constexpr const char* kTableName = "t_ballcolor";
    TblBallColorReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // The first row whose threshold the current health reaches: an absolute one (`minValue`)
    // when the starting health is at most the largest maxValue, else a share of the starting
    // health (`healthPer`). The last row when none is reached; nullptr for an empty table.
    const TblBallColor* GetTblBallColor(int originalHealth, int currentHealth) const;
    int GetMaxValue() const { return maxValue; }

protected:
    void OnTableLoaded(std::vector<TblBallColor> tableDatas) override;

private:
    std::vector<TblBallColor> _rows;
    int maxValue = 0;
};
