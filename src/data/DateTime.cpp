#include "data/DateTime.h"

#include <fmt/format.h>

#include <charconv>
#include <ctime>

namespace DateTimes {

using std::chrono::duration_cast;
using std::chrono::seconds;

bool ValidFields(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    const std::chrono::year_month_day ymd{std::chrono::year(year),
                                          std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day))};
    return ymd.ok() && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 &&
           second <= 59;
}

namespace {

std::tm LocalTm(DateTime time) {
    const std::time_t seconds = static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count());
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

DateTime FromUnixSeconds(std::int64_t unixSeconds) {
    constexpr std::int64_t kMax = duration_cast<seconds>(DateTime::duration::max()).count() - 1;
    constexpr std::int64_t kMin = duration_cast<seconds>(DateTime::duration::min()).count() + 1;
    if (unixSeconds >= kMax) return DateTime::max();
    if (unixSeconds <= kMin) return DateTime::min();
    return DateTime(duration_cast<DateTime::duration>(seconds(unixSeconds)));
}

std::optional<DateTime> FromLocalFields(int year, int month, int day, int hour, int minute,
                                        int second) {
    if (!ValidFields(year, month, day, hour, minute, second)) return std::nullopt;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // whatever daylight-saving time is in force then
    local.tm_wday = -1;   // mktime sets it on success; -1 is also a valid time
    const std::time_t t = std::mktime(&local);
    if (local.tm_wday == -1) return std::nullopt;
    return FromUnixSeconds(static_cast<std::int64_t>(t));
}

DateTime Plus(DateTime time, std::chrono::nanoseconds offset) {
    if (time == DateTime::max() || time == DateTime::min()) return time;
    const auto step = duration_cast<DateTime::duration>(offset);
    if (step > DateTime::duration::zero() && time > DateTime::max() - step) return DateTime::max();
    if (step < DateTime::duration::zero() && time < DateTime::min() - step) return DateTime::min();
    return time + step;
}

std::chrono::year_month_day LocalDate(DateTime time) {
    const std::tm local = LocalTm(time);
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::chrono::local_seconds LocalWallClock(DateTime time) {
    const std::tm local = LocalTm(time);
    const std::chrono::year_month_day date{
        std::chrono::year{local.tm_year + 1900},
        std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
        std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    return std::chrono::local_days(date) + std::chrono::hours(local.tm_hour) +
           std::chrono::minutes(local.tm_min) + std::chrono::seconds(local.tm_sec);
}

}  // namespace DateTimes

namespace DateTimeText {

namespace {

// Unsigned decimal digits of exactly `width` characters at text[pos].
bool Digits(std::string_view text, std::size_t pos, std::size_t width, int* out) {
    if (pos + width > text.size()) return false;
    for (std::size_t i = pos; i < pos + width; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    std::from_chars(text.data() + pos, text.data() + pos + width, *out);
    return true;
}

}  // namespace

std::string Format(DateTime time) {
    const std::chrono::local_seconds wall = DateTimes::LocalWallClock(time);
    const auto day = std::chrono::floor<std::chrono::days>(wall);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{wall - day};
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count());
}

std::optional<DateTime> Parse(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text.size() != 19 || !Digits(text, 0, 4, &year) || text[4] != '-' ||
        !Digits(text, 5, 2, &month) || text[7] != '-' || !Digits(text, 8, 2, &day) ||
        text[10] != ' ' || !Digits(text, 11, 2, &hour) || text[13] != ':' ||
        !Digits(text, 14, 2, &minute) || text[16] != ':' || !Digits(text, 17, 2, &second))
        return std::nullopt;
    return DateTimes::FromLocalFields(year, month, day, hour, minute, second);
}

std::optional<DateTime> ParseIso8601(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, 0, 4, &year) || text.size() < 19 || text[4] != '-' ||
        !Digits(text, 5, 2, &month) || text[7] != '-' || !Digits(text, 8, 2, &day) ||
        (text[10] != 'T' && text[10] != ' ') || !Digits(text, 11, 2, &hour) || text[13] != ':' ||
        !Digits(text, 14, 2, &minute) || text[16] != ':' || !Digits(text, 17, 2, &second))
        return std::nullopt;
    std::size_t pos = 19;
    std::chrono::nanoseconds fraction{0};
    if (pos < text.size() && text[pos] == '.') {
        std::size_t digits = 0;
        std::int64_t ns = 0;
        for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits)
            if (digits < 9) ns = ns * 10 + (text[pos] - '0');
        if (digits == 0) return std::nullopt;
        for (std::size_t d = digits; d < 9; ++d) ns *= 10;
        fraction = std::chrono::nanoseconds(ns);
    }
    if (!DateTimes::ValidFields(year, month, day, hour, minute, second)) return std::nullopt;

    if (pos == text.size()) {
        std::optional<DateTime> local =
            DateTimes::FromLocalFields(year, month, day, hour, minute, second);
        if (!local) return std::nullopt;
        return DateTimes::Plus(*local, fraction);
    }
    int offsetMinutes = 0;
    if (text[pos] == 'Z' && pos + 1 == text.size()) {
        offsetMinutes = 0;
    } else if ((text[pos] == '+' || text[pos] == '-') && pos + 6 == text.size() &&
               text[pos + 3] == ':') {
        int oh = 0, om = 0;
        if (!Digits(text, pos + 1, 2, &oh) || !Digits(text, pos + 4, 2, &om) || oh > 23 || om > 59)
            return std::nullopt;
        offsetMinutes = (oh * 60 + om) * (text[pos] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const std::chrono::sys_days days = std::chrono::year_month_day{
        std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
        std::chrono::day(static_cast<unsigned>(day))};
    const std::int64_t unix = days.time_since_epoch().count() * 86400LL + hour * 3600LL +
                              minute * 60LL + second - offsetMinutes * 60LL;
    return DateTimes::Plus(DateTimes::FromUnixSeconds(unix), fraction);
}

}  // namespace DateTimeText
