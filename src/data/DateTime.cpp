/*
 * Converts between instants, the device's local calendar and text, with the C library supplying
 * the time zone rules and DateFields the text forms and field checks. For output, LocalTm breaks
 * an instant down, and LocalWallClock rebuilds it as a zone-less count of seconds to format. For
 * input, the text becomes a Reading, which Instant resolves by its stated offset or through
 * mktime. Both input routes end in FromUnixSeconds and Plus, which clamp instead of overflowing.
 */
#include "data/DateTime.h"

#include <ctime>

#include "data/DateTimeFields.h"

namespace DateTimes {

using std::chrono::duration_cast;
using std::chrono::seconds;

bool ValidFields(int year, int month, int day, int hour, int minute, int second) {
    return DateFields::Valid({year, month, day, hour, minute, second, 0});
}

namespace {

std::tm LocalTm(DateTime time) {
    // Rounding down matters before 1970: half a second before the epoch belongs to second -1,
    // while a plain cast would cut it to 0.
    const std::time_t seconds = static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count());
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

DateTime FromUnixSeconds(std::int64_t unixSeconds) {
    // The limits lie one whole second inside the range and are compared before the conversion to
    // the clock's finer ticks, since that multiplication could overflow.
    constexpr std::int64_t kMax = duration_cast<seconds>(DateTime::duration::max()).count() - 1;
    constexpr std::int64_t kMin = duration_cast<seconds>(DateTime::duration::min()).count() + 1;
    if (unixSeconds >= kMax) return DateTime::max();
    if (unixSeconds <= kMin) return DateTime::min();
    return DateTime(duration_cast<DateTime::duration>(seconds(unixSeconds)));
}

std::optional<DateTime> FromLocalFields(int year, int month, int day, int hour, int minute,
                                        int second) {
    // Checked first because mktime accepts out-of-range fields and carries them over: 30 February
    // would come back as a day in March.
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
    // An end value may stand for a clamped time, so even an offset pointing back into range leaves
    // it there.
    if (time == DateTime::max() || time == DateTime::min()) return time;
    const auto step = duration_cast<DateTime::duration>(offset);
    // The step is taken off the limit because time + step could itself overflow.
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

// The local clock's reading, as the fields a clock at UTC would show for that count of seconds.
DateFields::Fields LocalFields(DateTime time) {
    // The zone is already applied, so the offset here is 0: at UTC+9 the instant 0 gives 32400,
    // shown as 09:00:00.
    return DateFields::FromUnixSeconds(DateTimes::LocalWallClock(time).time_since_epoch().count(),
                                       0);
}

// The instant of a reading: at its offset when it names one, else on the local clock.
std::optional<DateTime> Instant(const DateFields::Reading& r) {
    const DateFields::Fields& f = r.fields;
    const std::chrono::nanoseconds fraction(f.nanoseconds);
    // Tests whether an offset is present, not its value: "Z" yields 0 and still names an exact
    // instant.
    if (r.offsetMinutes)
        return DateTimes::Plus(
            DateTimes::FromUnixSeconds(DateFields::UnixSeconds(f, *r.offsetMinutes)), fraction);
    const std::optional<DateTime> local =
        DateTimes::FromLocalFields(f.year, f.month, f.day, f.hour, f.minute, f.second);
    if (!local) return std::nullopt;
    return DateTimes::Plus(*local, fraction);
}

}  // namespace

std::string Format(DateTime time) {
    return DateFields::Format(LocalFields(time), ' ');
}

std::string FormatTwelveHour(DateTime time) {
    // 00:05 is written as 12:05 and 13:05 as 01:05, so Parse cannot recover the original hour from
    // this text.
    return DateFields::Format(LocalFields(time), ' ', true);
}

std::optional<DateTime> Parse(std::string_view text) {
    const std::optional<DateFields::Reading> r = DateFields::Read(text, DateFields::Form::Game);
    return r ? Instant(*r) : std::nullopt;
}

std::optional<DateTime> ParseIso8601(std::string_view text) {
    const std::optional<DateFields::Reading> r = DateFields::Read(text, DateFields::Form::Iso8601);
    return r ? Instant(*r) : std::nullopt;
}

}  // namespace DateTimeText
