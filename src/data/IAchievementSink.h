#pragma once
// Where the account sends its games-service achievement unlocks. The online services install
// the real games service; until then each unlock is written to the run's trace as
// {"kind":"achievement","op":"unlock","key":…}.
#include <string>

class IAchievementSink {
public:
    virtual ~IAchievementSink() = default;
    // Asks for the achievement to be unlocked; fire-and-forget, repeats are harmless.
    virtual void UnlockAchievement(const std::string& achievementKey) = 0;

    static IAchievementSink& Instance();
    // Installs the sink used from now on; nullptr goes back to the trace. The sink must outlive
    // its installation.
    static void SetInstance(IAchievementSink* sink);
};
