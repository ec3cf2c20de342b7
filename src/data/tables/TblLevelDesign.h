#pragma once
// Per-level tuning (table "t_leveldesign"), and its reader: rows by `level`, the last designed
// level, and the reuse of flagged rows beyond it.
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblLevelDesign {
    int level = 0;
    // Non-zero: reused beyond the last designed level; the level gauge is drawn in "8054ff".
    int flag = 0;
    int gravityPercent = 0;  // bounce strength in percent; the key into the math table
    int baseHealthPercent = 0;
    int smallSpawnPercent = 0;
    int middleSpawnPercent = 0;
    int bigSpawnPercent = 0;
    int biggestSpawnPercent = 0;
    int spawnPos1Rate = 0;
    int spawnPos2Rate = 0;
    int spawnPos3Rate = 0;
    int spawnPos4Rate = 0;
    int spawnPos5Rate = 0;
    int spawnPos6Rate = 0;

    static constexpr auto Fields() {
        using R = TblLevelDesign;
        using JsonFields::Field;
        return std::tuple{
            Field{"level", &R::level},
            Field{"flag", &R::flag},
            Field{"gravityPercent", &R::gravityPercent},
            Field{"baseHealthPercent", &R::baseHealthPercent},
            Field{"smallSpawnPercent", &R::smallSpawnPercent},
            Field{"middleSpawnPercent", &R::middleSpawnPercent},
            Field{"bigSpawnPercent", &R::bigSpawnPercent},
            Field{"biggestSpawnPercent", &R::biggestSpawnPercent},
            Field{"spawnPos1Rate", &R::spawnPos1Rate},
            Field{"spawnPos2Rate", &R::spawnPos2Rate},
            Field{"spawnPos3Rate", &R::spawnPos3Rate},
            Field{"spawnPos4Rate", &R::spawnPos4Rate},
            Field{"spawnPos5Rate", &R::spawnPos5Rate},
            Field{"spawnPos6Rate", &R::spawnPos6Rate},
        };
    }
};

class TblLevelDesignReader : public TableReader<TblLevelDesign> {
public:
    static constexpr const char* kTableName = "t_leveldesign";
    TblLevelDesignReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // The row of a level up to the last designed level; beyond it the row of level mod 100, but
    // only when that row is flagged. nullptr (no diagnostic) when there is none: callers fall
    // back to common values.
    const TblLevelDesign* GetTblLevelDesign(int level) const;
    int GetTblLevelDesignToMaxLevel() const { return _maxLevel; }

protected:
    void OnTableLoaded(std::vector<TblLevelDesign> tableDatas) override;

private:
    KeyedRows<int, TblLevelDesign> _rows;
    int _maxLevel = 0;
};
