/*
 * Converts between Unix seconds and calendar text at a fixed eight hours behind UTC. Writing
 * shifts the instant by kPacificOffsetSeconds and splits it into calendar fields; reading checks
 * the text piece by piece and then takes off the offset it names or, without one, the same
 * constant. The conversions keep no state and consult no time-zone database.
 */
#include "PacificTime.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace service {

namespace {

using namespace std::chrono;

struct Civil {
    int year, month, day, hour, minute, second;
};

Civil ToCivil(std::int64_t unixSeconds) {
    sys_seconds tp{seconds{unixSeconds + kPacificOffsetSeconds}};
    // floor rounds towards the past, so instants before the epoch keep a non-negative time of day.
    // Unix 0 shifts to -28800, which floors to day -1 and leaves 57600 seconds: 1969-12-31
    // 16:00:00.
    sys_days day = floor<days>(tp);
    year_month_day ymd{day};
    hh_mm_ss hms{tp - day};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count())};
}

std::string Format(std::int64_t unixSeconds, char separator) {
    Civil c = ToCivil(unixSeconds);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d:%02d:%02d", c.year, c.month, c.day,
                  separator, c.hour, c.minute, c.second);
    return buf;
}

// Reads exactly `width` decimal digits at text[pos].
bool Digits(std::string_view text, std::size_t pos, std::size_t width, int* out) {
    // Tested before any character is read, so callers may ask for digits beyond the end of the
    // text.
    if (pos + width > text.size()) return false;
    for (std::size_t i = pos; i < pos + width; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    // The result goes unchecked because the loop has proved that all are digits, and the widths in
    // use, 2 and 4, fit an int.
    std::from_chars(text.data() + pos, text.data() + pos + width, *out);
    return true;
}

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::int64_t NowUnixSeconds() {
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string FormatTimestamp(std::int64_t unixSeconds) {
    return Format(unixSeconds, ' ');
}

std::string FormatIsoDate(std::int64_t unixSeconds) {
    return Format(unixSeconds, 'T');
}

std::optional<std::int64_t> ParseDate(std::string_view text, std::string* error) {
    const char* form = "expected yyyy-MM-dd[ HH:mm:ss][Z|+HH:MM|-HH:MM]";
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The length test comes before text[4] and text[7] are read, so short text is refused rather
    // than indexed past its end.
    if (!Digits(text, 0, 4, &y) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, &mo) ||
        text[7] != '-' || !Digits(text, 8, 2, &d)) {
        Fail(error, form);
        return std::nullopt;
    }
    std::size_t pos = 10;
    if (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) {
        if (text.size() < pos + 9 || !Digits(text, pos + 1, 2, &h) || text[pos + 3] != ':' ||
            !Digits(text, pos + 4, 2, &mi) || text[pos + 6] != ':' ||
            !Digits(text, pos + 7, 2, &s)) {
            Fail(error, form);
            return std::nullopt;
        }
        pos += 9;
    }
    std::int64_t offset = kPacificOffsetSeconds;
    if (pos < text.size()) {
        std::string_view zone = text.substr(pos);
        int oh = 0, om = 0;
        if (zone == "Z") {
            offset = 0;
        } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
                   Digits(zone, 1, 2, &oh) && zone[3] == ':' && Digits(zone, 4, 2, &om) &&
                   oh <= 14 && om < 60) {
            // The sign covers the minutes too: "-03:30" gives -12600 and "+05:30" gives 19800.
            offset = (zone[0] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
        } else {
            Fail(error, form);
            return std::nullopt;
        }
    }
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Up to here the fields are only known to be digits; ok() refuses dates such as 2023-02-29.
    if (y < 1970 || y > 9999 || !ymd.ok()) {
        Fail(error, "no such date (years 1970 to 9999)");
        return std::nullopt;
    }
    if (h > 23 || mi > 59 || s > 59) {
        Fail(error, "no such time of day");
        return std::nullopt;
    }
    std::int64_t local = sys_days{ymd}.time_since_epoch().count() * 86400 + h * 3600 + mi * 60 + s;
    // The offset is local time minus UTC, hence the subtraction: "1970-01-01" without a zone gives
    // 0 - (-28800) = 28800.
    return local - offset;
}

}  // namespace service
