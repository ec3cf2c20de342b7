/*
 * Compares the player's progress with the goal of each background not yet owned and stacks the
 * ones reached. Both sources are installed from outside as functions, and the check copes with
 * either being absent.
 */
#include "data/AchievementManager.h"

#include <algorithm>
#include <utility>

#include "data/GameInfo.h"
#include "framework/MnDebug.h"

void AchievementManager::SetBgAchievementLookup(BgAchievementLookup lookup) {
    s_lookup = std::move(lookup);
}

void AchievementManager::SetLevelScoreSource(LevelScoreSource source) {
    s_levelScore = std::move(source);
}

void AchievementManager::Initialize() {
    Account& account = GameInfo::account;
    if (s_levelScore) {
        // Runs before the loop because goals of type 2 are measured against the best score, which
        // must already include the current level.
        if (const std::optional<std::int64_t> score = s_levelScore();
            score && *score >= account.bestScore())
            account.set_bestScore(*score);
    }
    if (!s_lookup) return;
    const std::vector<int>& owned = account.playerInfo.skins;
    for (int i = kFirstEarnedBackground; i <= kLastEarnedBackground; ++i) {
        if (std::find(owned.begin(), owned.end(), i) != owned.end()) continue;
        const TblBgAchievement* row = s_lookup(i);
        if (!row) continue;
        if (account.GetAchievementForRewardBackground(row->type) >= row->condition)
            _earned.push_back(i);
    }
}

bool AchievementManager::CanSkinInfoPopupOpen() {
    Initialize();
    return !_earned.empty();
}

// The 0 for an empty stack cannot be mistaken for an earned background, since those start at 2.
int AchievementManager::GetBackgroundIndex() {
    if (_earned.empty()) {
        MnDebug::LogError("[AchievementManager] No earned background is waiting.");
        return 0;
    }
    const int index = _earned.back();
    _earned.pop_back();
    return index;
}

void AchievementManager::Reset() {
    _earned.clear();
}
