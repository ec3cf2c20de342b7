#pragma once
// The game's clock: one reading tagged "Online" or "Offline", refreshed from the service at
// start and on every resume and following the device clock in between. Main thread only.
#include <functional>
#include <memory>

#include "framework/MnSingleton.h"
#include "services/Kel_DateTime.h"

class Kel_TimeStampManager : public MnSingleton<Kel_TimeStampManager> {
public:
    // Drops the reading and asks for a new one; returns at once. Without network reachability
    // the reading becomes (device time now, "Offline") and `onCompleted` runs before this
    // returns; otherwise the service's answer (or its fallback, see TimeStamp) becomes the
    // reading tagged "Online" and `onCompleted` runs on a later frame. Overlapping updates
    // are not guarded against: the last answer wins.
    void TryUpdatingServerTime(std::function<void()> onCompleted);

    // The reading moved to the device time now, when that is not behind it; otherwise (none,
    // or a device clock behind the reading) a new (device time now, "Offline") reading.
    // Never null; it is the manager's own record, to be read at once.
    std::shared_ptr<Kel_DateTime> GetCurrentTime();

    std::shared_ptr<Kel_DateTime> kel_DateTime;

    void Kel_OnAwake() override { DontDestroyOnLoad(); }
};
