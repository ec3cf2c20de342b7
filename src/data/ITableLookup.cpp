/*
 * Gives callers a lookup object at all times: the installed one, which is not owned, or a constant
 * one without rows. Callers therefore check the returned rows for null, not the lookup.
 */
#include "data/ITableLookup.h"

namespace {

class NoTables final : public ITableLookup {
public:
    const TblCharacter* GetTblCharacter(int) const override { return nullptr; }
    const std::vector<TblCharacter>& GetAllTblCharacters() const override { return _none; }
    const TblLevelDesign* GetTblLevelDesign(int) const override { return nullptr; }
    const TblMath* GetTblMath(float) const override { return nullptr; }
    std::optional<std::string> GetAchievementkey(int) const override { return std::nullopt; }

private:
    // A member because GetAllTblCharacters returns a reference, which needs a vector that outlives
    // the call.
    std::vector<TblCharacter> _none;
};

const ITableLookup* g_installed = nullptr;

}  // namespace

const ITableLookup& ITableLookup::Instance() {
    static const NoTables none;
    return g_installed ? *g_installed : none;
}

void ITableLookup::SetInstance(const ITableLookup* lookup) {
    g_installed = lookup;
}
