#pragma once
// Date-times read from the service are wall-clock readings without a zone (the service's
// UTC−8). The game keeps them as the instant at which the device's local clock shows that
// reading, so comparing one with the local time now compares the two readings, and the
// game's own date text shows it unchanged.
#include "data/DateTime.h"

namespace WallClock {

// The service's readings go through the game's one date module.
using DateTimes::FromLocalFields;
using DateTimeText::ParseIso8601;

// What a clock at UTC−8 reads at `now`, as such a local reading.
DateTime PacificStandardReading(DateTime now);

}  // namespace WallClock
