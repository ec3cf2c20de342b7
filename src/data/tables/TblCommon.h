#pragma once
// Named tuning values (table "t_common"; the names are Defines::CommonName_…), and its reader:
// value by name.
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblCommon {
    std::string CommonName;
    float value = 0;

    static constexpr auto Fields() {
        using R = TblCommon;
        using JsonFields::Field;
        return std::tuple{Field{"CommonName", &R::CommonName}, Field{"value", &R::value}};
    }
};

class TblCommonReader : public TableReader<TblCommon> {
public:
    static constexpr const char* kTableName = "t_common";
    TblCommonReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // The value of a name; a name the table lacks is a data error: reported, and 0.
    float GetValue(std::string_view commonName) const;

protected:
    void OnTableLoaded(std::vector<TblCommon> tableDatas) override;

private:
    std::unordered_map<std::string, float> _values;
};
