/*
 * Converts between Unix seconds and date text in one fixed zone. Both writers split an instant
 * into fields at the same offset and differ only in the separator. The parser applies that offset
 * when the text carries none, so plain dates are read in the zone they are written in.
 */
#include "PacificTime.h"

#include <chrono>

#include "data/DateTimeFields.h"

namespace service {

namespace {

// -28800 / 60 gives -480, the unit in which DateFields takes an offset.
constexpr int kPacificOffsetMinutes = static_cast<int>(kPacificOffsetSeconds / 60);

}  // namespace

std::int64_t NowUnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string FormatTimestamp(std::int64_t unixSeconds) {
    return DateFields::Format(DateFields::FromUnixSeconds(unixSeconds, kPacificOffsetMinutes), ' ');
}

std::string FormatIsoDate(std::int64_t unixSeconds) {
    return DateFields::Format(DateFields::FromUnixSeconds(unixSeconds, kPacificOffsetMinutes), 'T');
}

std::optional<std::int64_t> ParseDate(std::string_view text, std::string* error) {
    bool impossible = false;
    const std::optional<DateFields::Reading> r =
        DateFields::Read(text, DateFields::Form::Date, &impossible);
    // impossible tells text of the wrong shape from a well-formed date that does not exist.
    if (!r && !impossible) {
        if (error) *error = "expected yyyy-MM-dd[ HH:mm:ss][Z|+HH:MM|-HH:MM]";
        return std::nullopt;
    }
    if (!r || r->fields.year < 1970) {
        if (error) *error = "no such date and time (years 1970 to 9999)";
        return std::nullopt;
    }
    return DateFields::UnixSeconds(r->fields, r->offsetMinutes.value_or(kPacificOffsetMinutes));
}

}  // namespace service
