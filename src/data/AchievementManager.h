#pragma once
// The background-achievement check: which locked backgrounds the player has earned. Earned
// indexes wait on a stack until the event-popup chain hands them out one at a time. Games-
// service achievements are not unlocked here; the account and the screens ask for those.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "data/tables/TblBgAchievement.h"
#include "framework/MnSingleton.h"

class AchievementManager : public MnSingleton<AchievementManager> {
public:
    // The backgrounds that can be earned; 1 is every player's from the start.
    static constexpr int kFirstEarnedBackground = 2;
    static constexpr int kLastEarnedBackground = 15;

    // The background-achievement row of a background, nullptr when it has none. The table
    // manager installs it once the tables are read; until then no background can be earned.
    using BgAchievementLookup = std::function<const TblBgAchievement*(int backgroundIndex)>;
    static void SetBgAchievementLookup(BgAchievementLookup lookup);
    // The score of the level being played (the battle record's), nullopt while there is no
    // battle record. The battle layer installs it at start-up.
    using LevelScoreSource = std::function<std::optional<std::int64_t>()>;
    static void SetLevelScoreSource(LevelScoreSource source);

    // Raises the best score to the running level's score when that is at least as high, then
    // pushes every background 2–15 the player doesn't own whose goal is reached. The stack is
    // not cleared first, so a second call pushes the same backgrounds again.
    void Initialize();
    // Initialize(), then whether a background is waiting.
    bool CanSkinInfoPopupOpen();
    // Takes the last pushed background (the highest earned first); 0, reported, when none
    // is waiting.
    int GetBackgroundIndex();
    // Drops every waiting background.
    void Reset();
    // The waiting backgrounds, first pushed first.
    const std::vector<int>& GetWaiting() const { return _earned; }

private:
    static inline BgAchievementLookup s_lookup;
    static inline LevelScoreSource s_levelScore;
    std::vector<int> _earned;
};
