#pragma once
// Calendar fields, their text forms and their instant at a fixed offset from UTC: the part of
// the date module that needs no clock and no time zone database. Header-only, so the game's
// own service reads and writes dates by the same rules as the game without linking it.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace DateFields {

struct Fields {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::int64_t nanoseconds = 0;  // fraction of the second
};

// What a text said: its fields, and the offset from UTC in minutes when it named one.
struct Reading {
    Fields fields;
    std::optional<int> offsetMinutes;
};

enum class Form {
    Game,     // "yyyy-MM-dd HH:mm:ss", exactly
    Iso8601,  // "yyyy-MM-ddTHH:mm:ss" (or a space for the T)[.fraction][Z|±HH:MM]
    Date,     // "yyyy-MM-dd", or with " HH:mm:ss" or "THH:mm:ss", then [Z|±HH:MM]
};

// A real date and time of day: years 1 to 9999, no leap second.
inline bool Valid(const Fields& f) {
    if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31)
        return false;
    const std::chrono::year_month_day ymd{std::chrono::year(f.year),
                                          std::chrono::month(static_cast<unsigned>(f.month)),
                                          std::chrono::day(static_cast<unsigned>(f.day))};
    return ymd.ok() && f.hour >= 0 && f.hour <= 23 && f.minute >= 0 && f.minute <= 59 &&
           f.second >= 0 && f.second <= 59;
}

namespace detail {

// Exactly `width` decimal digits at text[pos].
inline bool Digits(std::string_view text, std::size_t pos, std::size_t width, int* out) {
    if (pos + width > text.size()) return false;
    for (std::size_t i = pos; i < pos + width; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    std::from_chars(text.data() + pos, text.data() + pos + width, *out);
    return true;
}

inline bool ReadDay(std::string_view text, Fields& f) {
    return Digits(text, 0, 4, &f.year) && text.size() >= 10 && text[4] == '-' &&
           Digits(text, 5, 2, &f.month) && text[7] == '-' && Digits(text, 8, 2, &f.day);
}

// "HH:mm:ss" at text[pos].
inline bool ReadClock(std::string_view text, std::size_t pos, Fields& f) {
    return Digits(text, pos, 2, &f.hour) && pos + 8 <= text.size() && text[pos + 2] == ':' &&
           Digits(text, pos + 3, 2, &f.minute) && text[pos + 5] == ':' &&
           Digits(text, pos + 6, 2, &f.second);
}

// "Z" or "±HH:MM" as all of `zone`; offsets up to 23:59.
inline std::optional<int> ReadZone(std::string_view zone) {
    if (zone == "Z") return 0;
    int hours = 0, minutes = 0;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' ||
        !Digits(zone, 1, 2, &hours) || !Digits(zone, 4, 2, &minutes) || hours > 23 || minutes > 59)
        return std::nullopt;
    return (hours * 60 + minutes) * (zone[0] == '-' ? -1 : 1);
}

}  // namespace detail

// The fields of a text of that form; nullopt when it is not one, or names no real date or time
// (then `impossible`, when given, tells the second case).
inline std::optional<Reading> Read(std::string_view text, Form form, bool* impossible = nullptr) {
    Reading r;
    Fields& f = r.fields;
    if (!detail::ReadDay(text, f)) return std::nullopt;
    std::size_t pos = 10;
    const bool clock =
        pos < text.size() && (text[pos] == ' ' || (form != Form::Game && text[pos] == 'T'));
    if (clock) {
        if (!detail::ReadClock(text, pos + 1, f)) return std::nullopt;
        pos += 9;
    } else if (form != Form::Date) {
        return std::nullopt;
    }
    if (form == Form::Game) {
        if (pos != text.size()) return std::nullopt;
    } else {
        if (form == Form::Iso8601 && pos < text.size() && text[pos] == '.') {
            std::size_t digits = 0;
            for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits)
                if (digits < 9) f.nanoseconds = f.nanoseconds * 10 + (text[pos] - '0');
            if (digits == 0) return std::nullopt;
            for (std::size_t d = digits; d < 9; ++d) f.nanoseconds *= 10;
        }
        if (pos < text.size()) {
            r.offsetMinutes = detail::ReadZone(text.substr(pos));
            if (!r.offsetMinutes) return std::nullopt;
        }
    }
    if (!Valid(f)) {
        if (impossible) *impossible = true;
        return std::nullopt;
    }
    return r;
}

// The Unix time (whole seconds) at which a clock `offsetMinutes` ahead of UTC shows `f`.
inline std::int64_t UnixSeconds(const Fields& f, int offsetMinutes) {
    const std::chrono::sys_days day{std::chrono::year_month_day{
        std::chrono::year(f.year), std::chrono::month(static_cast<unsigned>(f.month)),
        std::chrono::day(static_cast<unsigned>(f.day))}};
    return static_cast<std::int64_t>(day.time_since_epoch().count()) * 86400 + f.hour * 3600LL +
           f.minute * 60LL + f.second - offsetMinutes * 60LL;
}

// What a clock `offsetMinutes` ahead of UTC shows at Unix time `unixSeconds`.
inline Fields FromUnixSeconds(std::int64_t unixSeconds, int offsetMinutes) {
    using namespace std::chrono;
    const sys_seconds t{seconds{unixSeconds + offsetMinutes * 60LL}};
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss clock{t - day};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count()),
            static_cast<int>(clock.seconds().count()),
            0};
}

// "yyyy-MM-dd" `separator` "HH:mm:ss"; with `twelveHour` the hour reads 01 to 12 (no AM/PM).
inline std::string Format(const Fields& f, char separator, bool twelveHour = false) {
    const int hour = twelveHour ? (f.hour % 12 == 0 ? 12 : f.hour % 12) : f.hour;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", f.year, f.month, f.day,
                  separator, hour, f.minute, f.second);
    return text;
}

}  // namespace DateFields
