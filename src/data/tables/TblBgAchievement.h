#pragma once
// How a background is earned (table "t_bg"), and its reader: rows by `backgroundIndex`.
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblBgAchievement {
    int backgroundIndex = 0;
    int type = 0;       // progress measure (Account::GetAchievementForRewardBackground)
    int condition = 0;  // value to reach
    int text = 0;       // text number of the description

    static constexpr auto Fields() {
        using R = TblBgAchievement;
        using JsonFields::Field;
        return std::tuple{Field{"backgroundIndex", &R::backgroundIndex}, Field{"type", &R::type},
                          Field{"condition", &R::condition}, Field{"text", &R::text}};
    }
};

class TblBgAchievementReader : public TableReader<TblBgAchievement> {
public:
    static constexpr const char* kTableName = "t_bg";
    TblBgAchievementReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // nullptr, with a diagnostic, when the background has no row.
    const TblBgAchievement* GetTblBgAchievement(int backgroundIndex) const;

protected:
    void OnTableLoaded(std::vector<TblBgAchievement> tableDatas) override;

private:
    KeyedRows<int, TblBgAchievement> _rows;
};
