#pragma once
// Spawn order of ball health (tables "t_healthConfig1_1" to "t_healthConfig1_3"), and its
// reader: rows by `order` and the largest order.
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblHealthConfig {
    int order = 0;      // position in the spawn sequence
    int minHealth = 0;  // percent range of the level's base health
    int maxHealth = 0;
    int spawnPoint = 0;  // spawn points that must not yet be reached for this ball to spawn

    static constexpr auto Fields() {
        using R = TblHealthConfig;
        using JsonFields::Field;
        return std::tuple{Field{"order", &R::order}, Field{"minHealth", &R::minHealth},
                          Field{"maxHealth", &R::maxHealth}, Field{"spawnPoint", &R::spawnPoint}};
    }
};

class TblHealthConfigReader : public TableReader<TblHealthConfig> {
public:
    // The table of a health configuration id (1–3, "t_healthConfig1_<id>"); empty for any other.
    static std::string TableNameFor(int idHpConfig);
    explicit TblHealthConfigReader(std::string tableName)
        : TableReader(std::string(Defines::PATH_TableDatas), std::move(tableName)) {}

    // nullptr, with a warning, when the order has no row.
    const TblHealthConfig* GetTblHealthConfig(int order) const;
    // The largest order read; 0 before any table is read.
    int GetMaxOrder() const { return maxOrder; }

protected:
    void OnTableLoaded(std::vector<TblHealthConfig> tableDatas) override;

private:
    KeyedRows<int, TblHealthConfig> _rows;
    int maxOrder = 0;
};
