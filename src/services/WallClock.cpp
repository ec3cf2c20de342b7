#include "services/WallClock.h"

#include "data/DateTimeFields.h"

namespace WallClock {

DateTime PacificStandardReading(DateTime now) {
    const auto whole = std::chrono::floor<std::chrono::seconds>(now);
    const auto fraction = now - whole;
    const DateFields::Fields pacific =
        DateFields::FromUnixSeconds(whole.time_since_epoch().count(), -8 * 60);
    const std::optional<DateTime> reading = FromLocalFields(
        pacific.year, pacific.month, pacific.day, pacific.hour, pacific.minute, pacific.second);
    // A reading that falls into the local clock's spring-forward gap has no instant; the
    // nearest one mktime picks is as good as any.
    return reading ? DateTimes::Plus(*reading, fraction) : now;
}

}  // namespace WallClock
