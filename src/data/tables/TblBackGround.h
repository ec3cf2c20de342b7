/*
 * Maps named table columns onto typed members and keeps the loaded rows for lookup and listing.
 * Fields() ties column names to members, and the base reader gets the directory and table name at
 * construction. Loading hands finished rows to OnTableLoaded, and both getters answer from the
 * same row store, so the table has to be loaded before they are of use.
 */
#pragma once
// One background (table "t_background"), and its reader: rows by `index` and in file order.
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblBackGround {
    int index = 0;
    std::string resourcesPath;
    std::string resourcesName;
    std::string uiResourcesName;
    std::string backGroundName;  // not read
    int bulletBrightness = 0;    // 2: bullets use their bullet_main_Color_true colour
    // Ball images, face images and destroy sounds share the same four suffixes, so a further
    // variant needs a member and a Fields() entry in all three groups.
    std::string ballImage_s;
    std::string ballImage_m;
    std::string ballImage_l;
    std::string ballImage_x;
    std::string faceImage_s;
    std::string faceImage_m;
    std::string faceImage_l;
    std::string faceImage_x;
    int colorType = 0;  // ball colour column: 0 colorFront, 1–3 colorBack1–3
    std::string scoreColor;
    std::string destroySound_s;
    std::string destroySound_m;
    std::string destroySound_l;
    std::string destroySound_x;

    // Needs no instance, since it holds only names and member pointers. The return type is auto
    // because the tuple's type changes with each entry.
    static constexpr auto Fields() {
        using R = TblBackGround;
        using JsonFields::Field;
        return std::tuple{
            Field{"index", &R::index},
            Field{"resourcesPath", &R::resourcesPath},
            Field{"resourcesName", &R::resourcesName},
            Field{"uiResourcesName", &R::uiResourcesName},
            Field{"backGroundName", &R::backGroundName},
            Field{"bulletBrightness", &R::bulletBrightness},
            Field{"ballImage_s", &R::ballImage_s},
            Field{"ballImage_m", &R::ballImage_m},
            Field{"ballImage_l", &R::ballImage_l},
            Field{"ballImage_x", &R::ballImage_x},
            Field{"faceImage_s", &R::faceImage_s},
            Field{"faceImage_m", &R::faceImage_m},
            Field{"faceImage_l", &R::faceImage_l},
            Field{"faceImage_x", &R::faceImage_x},
            Field{"colorType", &R::colorType},
            Field{"scoreColor", &R::scoreColor},
            Field{"destroySound_s", &R::destroySound_s},
            Field{"destroySound_m", &R::destroySound_m},
            Field{"destroySound_l", &R::destroySound_l},
            Field{"destroySound_x", &R::destroySound_x},
        };
    }
};

class TblBackGroundReader : public TableReader<TblBackGround> {
public:
    // Static, so it can be passed to the base constructor before this object's own members exist.
    static constexpr const char* kTableName = "t_background";
    TblBackGroundReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // nullptr, with a diagnostic, when no background has that index.
    const TblBackGround* GetTblBackGround(int backGroundIndex) const;
    // Gives a reference into the reader, not a copy; a later load changes what it shows.
    const std::vector<TblBackGround>& GetAllTblBackGround() const { return _rows.Rows(); }

protected:
    void OnTableLoaded(std::vector<TblBackGround> tableDatas) override;

private:
    KeyedRows<int, TblBackGround> _rows;
};
