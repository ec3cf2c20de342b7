/*
 * Ties the destroy, hit and floor-hit effects of a background to its index, filling rows through
 * Fields() and serving them through a keyed lookup.
 */
#pragma once
// Effects per background (table "t_effect"), and its reader: rows by `backgroundIndex`.
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblEffect {
    // The row's key, so a background can have one row at most.
    int backgroundIndex = 0;
    std::string destroyEffectRscPath;
    std::string destroyEffectRscName;
    std::string hitEffectRscPath;
    std::string hitEffectRscName;
    std::string floorHitEffectRscPath;
    std::string floorHitEffectRscName;
    float floorHitHeight = 0;

    // Links column names to members; a member without an entry cannot be reached through this
    // list.
    static constexpr auto Fields() {
        using R = TblEffect;
        using JsonFields::Field;
        return std::tuple{
            Field{"backgroundIndex", &R::backgroundIndex},
            Field{"destroyEffectRscPath", &R::destroyEffectRscPath},
            Field{"destroyEffectRscName", &R::destroyEffectRscName},
            Field{"hitEffectRscPath", &R::hitEffectRscPath},
            Field{"hitEffectRscName", &R::hitEffectRscName},
            Field{"floorHitEffectRscPath", &R::floorHitEffectRscPath},
            Field{"floorHitEffectRscName", &R::floorHitEffectRscName},
            Field{"floorHitHeight", &R::floorHitHeight},
        };
    }
};

class TblEffectReader : public TableReader<TblEffect> {
public:
    // Available without an object, as the base constructor call requires.
    static constexpr const char* kTableName = "t_effect";
    TblEffectReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // nullptr, with a diagnostic, when the background has no effect row.
    const TblEffect* GetTblEffect(int backgroundIndex) const;

protected:
    // Owns the rows it is given and may move their strings out.
    void OnTableLoaded(std::vector<TblEffect> tableDatas) override;

private:
    // Replaced as a whole on each load, so row pointers should not be kept across one.
    KeyedRows<int, TblEffect> _rows;
};
