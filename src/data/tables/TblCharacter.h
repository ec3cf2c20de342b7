/*
 * Describes a cannon as one flat record and keeps the loaded records for lookup, listing and
 * counting. Fields() connects column names to members, the constructor tells the base reader which
 * table to use, and OnTableLoaded receives the resulting rows. The getters all read the same
 * store, so they agree with each other after a load, and pointers or references taken from them
 * should not be kept across another load.
 */
#pragma once
// One cannon (table "t_character"), and its reader: rows by `index` and in file order.
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

// The initialisers make numbers 0 and strings empty, so a member that loading leaves alone still
// has a defined value. A new column takes a member here and a matching entry in Fields().
struct TblCharacter {
    int index = 0;
    std::string resourcesPath;
    std::string resourcesName;
    std::string uiResourcesPath;
    std::string uiResourcesName;
    int characterName = 0;  // text number of the name
    std::string bulletImage;
    std::string bandImage;
    std::string bullet_main_Color_true;   // on a background whose bulletBrightness is 2
    std::string bullet_main_Color_false;  // elsewhere and in the shop
    std::string bullet_Up_Color;
    std::string bullet_Up_Color1;
    std::string bullet_Up_Color2;
    float moveSpeed = 0;
    float bulletPadding = 0;
    float startBulletPadding = 0;
    float fireCooltimeSeconds = 0;
    float startHeightInterval = 0;
    float bulletStartSpeed = 0;
    float bulletSpeed = 0;
    int bps = 0;    // fire-rate levels added to the player's
    int power = 0;  // power levels added to the player's
    // A value of 3 therefore stands for +30 %.
    int coin = 0;   // coin-value bonus, +10 % each
    // GetCashCannon() tests for exactly 2, so a cannon with a new flag value stays out of its list
    // unless that test changes too.
    int flag = 0;   // 1: bought with coins; 2: cash cannon, owned by every player
    float respawn_game = 0;
    float respawn_shop = 0;
    float invincibleTime = 0;
    int bulletColision = 0;
    // An int, not a bool, so its entry in Fields() has the same member type as the other
    // whole-number columns.
    int isGuided = 0;
    int guidedType = 0;
    float guidedCooltime = 0;
    float guidedStartTime = 0;
    float guidedYpos = 0;
    float guidedSpeed = 0;
    float guidedRotationLimitCount = 0;
    float guidedTimeInterval = 0;
    float guidedSight = 0;
    float guidedDamage = 0;
    float guidedScale = 0;
    std::string guidedFrontColor;
    std::string guidedBackColor;
    // Has a meaning together with flag 2; the default 0 selects neither bonus.
    int reward = 0;  // cash cannon bonus: 1 coin value, 2 offline earnings

    // Evaluated without a TblCharacter object: the entries say where a value belongs in a row, not
    // what it is.
    static constexpr auto Fields() {
        using R = TblCharacter;
        using JsonFields::Field;
        // Template arguments are deduced from the entries, so int, float and string members can
        // sit in one list. Changing a member's type needs no edit here, but renaming one does.
        return std::tuple{
            Field{"index", &R::index},
            Field{"resourcesPath", &R::resourcesPath},
            Field{"resourcesName", &R::resourcesName},
            Field{"uiResourcesPath", &R::uiResourcesPath},
            Field{"uiResourcesName", &R::uiResourcesName},
            Field{"characterName", &R::characterName},
            Field{"bulletImage", &R::bulletImage},
            Field{"bandImage", &R::bandImage},
            Field{"bullet_main_Color_true", &R::bullet_main_Color_true},
            Field{"bullet_main_Color_false", &R::bullet_main_Color_false},
            Field{"bullet_Up_Color", &R::bullet_Up_Color},
            Field{"bullet_Up_Color1", &R::bullet_Up_Color1},
            Field{"bullet_Up_Color2", &R::bullet_Up_Color2},
            Field{"moveSpeed", &R::moveSpeed},
            Field{"bulletPadding", &R::bulletPadding},
            Field{"startBulletPadding", &R::startBulletPadding},
            Field{"fireCooltimeSeconds", &R::fireCooltimeSeconds},
            Field{"startHeightInterval", &R::startHeightInterval},
            Field{"bulletStartSpeed", &R::bulletStartSpeed},
            Field{"bulletSpeed", &R::bulletSpeed},
            Field{"bps", &R::bps},
            Field{"power", &R::power},
            Field{"coin", &R::coin},
            Field{"flag", &R::flag},
            Field{"respawn_game", &R::respawn_game},
            Field{"respawn_shop", &R::respawn_shop},
            Field{"invincibleTime", &R::invincibleTime},
            Field{"bulletColision", &R::bulletColision},
            Field{"isGuided", &R::isGuided},
            Field{"guidedType", &R::guidedType},
            Field{"guidedCooltime", &R::guidedCooltime},
            Field{"guidedStartTime", &R::guidedStartTime},
            Field{"guidedYpos", &R::guidedYpos},
            Field{"guidedSpeed", &R::guidedSpeed},
            Field{"guidedRotationLimitCount", &R::guidedRotationLimitCount},
            Field{"guidedTimeInterval", &R::guidedTimeInterval},
            Field{"guidedSight", &R::guidedSight},
            Field{"guidedDamage", &R::guidedDamage},
            Field{"guidedScale", &R::guidedScale},
            Field{"guidedFrontColor", &R::guidedFrontColor},
            Field{"guidedBackColor", &R::guidedBackColor},
            Field{"reward", &R::reward},
        };
    }
};

class TblCharacterReader : public TableReader<TblCharacter> {
public:
    // Being static, it is usable in the constructor's base initialiser, which runs before any
    // member is set up.
    static constexpr const char* kTableName = "t_character";
    TblCharacterReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // nullptr, with a diagnostic, when no cannon has that index.
    const TblCharacter* GetTblCharacter(int characterIndex) const;
    // Refers to the reader's own rows, so iterating costs no copy, but the reader must outlive the
    // reference.
    const std::vector<TblCharacter>& GetAllTblCharacters() const { return _rows.Rows(); }
    // Counts stored rows and is not the highest index: indexes 1, 2 and 5 give 3, so it cannot
    // bound a loop over indexes.
    int GetCharacterCount() const { return static_cast<int>(_rows.Count()); }
    // The index of every cash cannon (flag 2), in file order.
    std::vector<int> GetCashCannon() const;

protected:
    // Takes the vector by value, which lets the implementation move the rows and their many
    // strings into the store.
    void OnTableLoaded(std::vector<TblCharacter> tableDatas) override;

private:
    // The key type has to match TblCharacter::index, which is passed as the key on loading.
    KeyedRows<int, TblCharacter> _rows;
};
