#pragma once
// Offline earnings: how long the player was away and what that earned. Main thread only.
#include <functional>
#include <optional>

#include "data/DateTime.h"
#include "framework/MnSingleton.h"

class OfflineGetCoinManager : public MnSingleton<OfflineGetCoinManager> {
public:
    static constexpr int minMinutes = 15;   // more than this opens the popup
    static constexpr int maxMinutes = 480;  // minutes that earn at most

    // When a resume has completed since the last check (the root object's isPaused flag),
    // clears that flag and answers the battle record's userPauseDateTime; otherwise nullopt.
    // The flow layer installs it at start-up; without one no resume is ever pending.
    using PauseReferenceSource = std::function<std::optional<DateTime>()>;
    static void SetPauseReferenceSource(PauseReferenceSource source);

    // Whole minutes (cut toward zero) from the reference time to GameInfo::GetServerTime(),
    // stored in totalMinutes. The reference is the pause time after a resume, else the
    // profile's lastPlayDate; a lastPlayDate that does not parse counts as no time away (0).
    int GetTotalMinutes();
    // Without network reachability false, totalMinutes untouched. Otherwise true when
    // GetTotalMinutes() is more than minMinutes; else totalMinutes becomes 0 and false.
    bool CanOfflineGetCoinPopupOpen();
    // The coins for totalMinutes as last stored (at most maxMinutes, never below 0): coins per
    // minute × minutes × (the account's offline percent + the cash cannon's bonus) ÷ 100, in
    // single precision, cut toward zero.
    int GetOfflineGold() const;

    void Initialize() {}
    void Reset() {}

    int totalMinutes = 0;

    void Kel_OnAwake() override { DontDestroyOnLoad(); }

private:
    static PauseReferenceSource& PauseReference();
};
