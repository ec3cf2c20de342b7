#pragma once
// The service's clock. The game reads every date the service sends as Pacific standard time,
// UTC−8 all year round (no daylight saving), without a zone marker, so the service keeps its
// instants in Unix seconds and writes them in that zone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service {

constexpr std::int64_t kPacificOffsetSeconds = -8 * 3600;

std::int64_t NowUnixSeconds();

// "yyyy-MM-dd HH:mm:ss" in UTC−8: the time endpoint's form.
std::string FormatTimestamp(std::int64_t unixSeconds);
// "yyyy-MM-ddTHH:mm:ss" in UTC−8: ISO 8601 date text for the inbox's dates.
std::string FormatIsoDate(std::int64_t unixSeconds);

// An operator's date: "yyyy-MM-dd", or with " HH:mm:ss" or "THH:mm:ss", optionally followed by
// "Z" or "+HH:MM"/"-HH:MM". Without an offset it is UTC−8, like every date the service writes.
// Years 1970 to 9999. nullopt with a reason when it is not such a date.
std::optional<std::int64_t> ParseDate(std::string_view text, std::string* error);

}  // namespace service
