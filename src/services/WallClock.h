#pragma once
// Date-times read from the service are wall-clock readings without a zone (the service's
// UTC−8). The game keeps them as the instant at which the device's local clock shows that
// reading, so comparing one with the local time now compares the two readings, and the
// game's own date text shows it unchanged.
#include <optional>
#include <string_view>

#include "data/DateTime.h"

namespace WallClock {

// The instant at which the local clock reads these fields; nullopt for an impossible date or
// time (month 13, 30 February, hour 24, second 60). Readings beyond what DateTime holds
// (about the years 1678 to 2262) are clamped to its ends.
std::optional<DateTime> FromLocalFields(int year, int month, int day, int hour, int minute,
                                        int second);

// What a clock at UTC−8 reads at `now`, as such a local reading.
DateTime PacificStandardReading(DateTime now);

// ISO 8601 date text: "yyyy-MM-ddTHH:mm:ss" (or a space for the T), optionally with a
// fraction of a second, then optionally "Z" or "+HH:MM"/"-HH:MM". Without a zone it is a
// wall-clock reading as above; with one it is that exact instant.
std::optional<DateTime> ParseIso8601(std::string_view text);

}  // namespace WallClock
