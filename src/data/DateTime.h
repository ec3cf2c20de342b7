#pragma once
// Date-times of the profile and the clocks: the one place that turns instants into the
// device's local calendar and back, and their one text form, the local wall-clock time
// "yyyy-MM-dd HH:mm:ss", written and parsed by the game itself (never by the locale). Parsing
// keeps whole seconds. DateTime holds about the years 1678 to 2262; readings beyond that are
// clamped to its ends, so no conversion overflows.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using DateTime = std::chrono::system_clock::time_point;

namespace DateTimes {

// The instant `unixSeconds` after 1970-01-01 UTC, clamped to what DateTime holds.
DateTime FromUnixSeconds(std::int64_t unixSeconds);

// The instant at which the local clock reads these fields; nullopt for an impossible date or
// time (year 0 or 10000, month 13, 30 February, hour 24, second 60).
std::optional<DateTime> FromLocalFields(int year, int month, int day, int hour, int minute,
                                        int second);

// Whether these fields name a real date and time of day (years 1 to 9999, no leap second).
bool ValidFields(int year, int month, int day, int hour, int minute, int second);

// `time` moved by `offset`, clamped to what DateTime holds; a clamped end stays at the end.
DateTime Plus(DateTime time, std::chrono::nanoseconds offset);

// What the local clock reads at `time`: its calendar date, and its date and time of day.
std::chrono::year_month_day LocalDate(DateTime time);
std::chrono::local_seconds LocalWallClock(DateTime time);

}  // namespace DateTimes

namespace DateTimeText {

std::string Format(DateTime time);
// "yyyy-MM-dd hh:mm:ss" on the local clock with the hour of a 12-hour clock (01 to 12, no
// AM/PM mark): the analytics events' form.
std::string FormatTwelveHour(DateTime time);
// nullopt when the text is not in the game's form or names an impossible date or time.
std::optional<DateTime> Parse(std::string_view text);

// ISO 8601 date text: "yyyy-MM-ddTHH:mm:ss" (or a space for the T), optionally with a
// fraction of a second, then optionally "Z" or "+HH:MM"/"-HH:MM". Without a zone it is a
// local wall-clock reading; with one it is that exact instant.
std::optional<DateTime> ParseIso8601(std::string_view text);

}  // namespace DateTimeText
