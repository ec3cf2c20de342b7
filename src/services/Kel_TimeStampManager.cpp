#include "services/Kel_TimeStampManager.h"

#include <exception>
#include <string>

#include "engine/Object.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "services/DeviceClock.h"
#include "services/TimeStamp.h"

void Kel_TimeStampManager::TryUpdatingServerTime(std::function<void()> onCompleted) {
    kel_DateTime.reset();
    if (!Kel_Utils::IsNetworkConnected()) {
        kel_DateTime =
            std::make_shared<Kel_DateTime>(Platform::DeviceClock::Now(), Kel_DateTime::kOffline);
        if (onCompleted) onCompleted();
        return;
    }
    engine::Ref<Kel_TimeStampManager> self(this);
    try {
        // The answer's status is not looked at: the tag says the device had a network when
        // the update started, even when the time is the device's fallback.
        Platform::TimeStamp::Instance().GetPSTAsync(
            [self, onCompleted](const Platform::PSTResult& answer) {
                if (!self) return;
                self->kel_DateTime =
                    std::make_shared<Kel_DateTime>(answer.dateTime, Kel_DateTime::kOnline);
                if (onCompleted) onCompleted();
            });
    } catch (const std::exception& e) {
        // A wiring error (no address set). The game still goes on: with no reading, the next
        // GetCurrentTime makes an "Offline" one from the device clock.
        MnDebug::LogError(std::string("[Kel_TimeStampManager] ") + e.what());
        if (onCompleted) onCompleted();
    }
}

std::shared_ptr<Kel_DateTime> Kel_TimeStampManager::GetCurrentTime() {
    const DateTime now = Platform::DeviceClock::Now();
    if (kel_DateTime && now >= kel_DateTime->dateTime) {
        kel_DateTime->dateTime = now;
        return kel_DateTime;
    }
    kel_DateTime = std::make_shared<Kel_DateTime>(now, Kel_DateTime::kOffline);
    return kel_DateTime;
}
