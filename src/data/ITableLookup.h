#pragma once
// The table lookups that the account, the configuration and the balance formulas need. The
// table manager installs an implementation once the tables are read; until then (and in tests
// that install nothing) every lookup answers "no row".
#include <optional>
#include <string>
#include <vector>

#include "data/tables/TblCharacter.h"
#include "data/tables/TblLevelDesign.h"
#include "data/tables/TblMath.h"

class ITableLookup {
public:
    virtual ~ITableLookup() = default;

    // nullptr when the cannon has no row.
    virtual const TblCharacter* GetTblCharacter(int characterIndex) const = 0;
    // Every cannon row in file order.
    virtual const std::vector<TblCharacter>& GetAllTblCharacters() const = 0;
    // The level-design row in force for a level (see TblLevelDesignReader); nullptr when none.
    virtual const TblLevelDesign* GetTblLevelDesign(int level) const = 0;
    // nullptr when no math row has exactly that gravity percent.
    virtual const TblMath* GetTblMath(float gravityPercent) const = 0;
    // The games-service achievement key of a progress group for the player's current progress;
    // nullopt when no tier is reached or the group has no rows.
    virtual std::optional<std::string> GetAchievementkey(int group) const = 0;

    static const ITableLookup& Instance();
    // Installs the lookup used from now on; nullptr goes back to "no tables". The lookup must
    // outlive its installation.
    static void SetInstance(const ITableLookup* lookup);
};
