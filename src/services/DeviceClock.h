#pragma once
// The device's clock as the time services read it. Tests and tools put another clock in its
// place, so that a device clock ahead of or behind the service can be played through.
#include <functional>

#include "data/DateTime.h"
#include "data/GameInfo.h"

namespace Platform {

class DeviceClock {
public:
    // The device's time now (GameInfo::GetNowTime unless a source is set).
    static DateTime Now() { return Source() ? Source()() : GameInfo::GetNowTime(); }
    // nullptr goes back to the device's own clock.
    static void SetNowSource(std::function<DateTime()> source) { Source() = std::move(source); }

private:
    static std::function<DateTime()>& Source() {
        static std::function<DateTime()> source;
        return source;
    }
};

}  // namespace Platform
