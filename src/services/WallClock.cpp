#include "services/WallClock.h"

#include <ctime>

namespace WallClock {

DateTime PacificStandardReading(DateTime now) {
    const auto whole = std::chrono::floor<std::chrono::seconds>(now);
    const auto fraction = now - whole;
    const std::time_t pacific =
        static_cast<std::time_t>(whole.time_since_epoch().count() - 8 * 3600);
    std::tm utc{};
    gmtime_r(&pacific, &utc);
    const std::optional<DateTime> reading = FromLocalFields(
        utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    // A reading that falls into the local clock's spring-forward gap has no instant; the
    // nearest one mktime picks is as good as any.
    return reading ? DateTimes::Plus(*reading, fraction) : now;
}

}  // namespace WallClock
