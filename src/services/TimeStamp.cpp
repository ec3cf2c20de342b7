/*
 * Asks the time service for the current Pacific reading and hands the caller that or the device's
 * own. In GetPSTAsync the answer passes through ParseJSON, ParseTimestamp and
 * WallClock::FromLocalFields, and a failure on the way leaves the offline result in place.
 * SetRequestURL has to come before the first request.
 */
#include "services/TimeStamp.h"

#include <charconv>
#include <exception>
#include <stdexcept>
#include <vector>

#include "framework/MnDebug.h"
#include "services/DeviceClock.h"
#include "services/HttpManager.h"
#include "services/ServiceHelpers.h"
#include "services/WallClock.h"

namespace Platform {

namespace {

// Empty pieces are kept, so a doubled separator changes the count: "10::30" gives three pieces,
// the middle one empty. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

// Decimal digits only, within int.
bool ReadInt(std::string_view piece, int* out) {
    if (piece.empty()) return false;
    // from_chars would accept a leading minus sign, so the digits are checked beforehand.
    for (char c : piece)
        if (c < '0' || c > '9') return false;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), *out);
    return ec == std::errc() && end == piece.data() + piece.size();
}

}  // namespace

TimeStamp& TimeStamp::Instance() {
    static TimeStamp instance;
    return instance;
}

TimeStamp& TimeStamp::SetRequestURL(std::string url) {
    mRequestURL = std::move(url);
    return *this;
}

PSTResult TimeStamp::GetLocalPST() {
    return {TimeStampStatus::OFFLINE(), WallClock::PacificStandardReading(DeviceClock::Now())};
}

std::optional<DateTime> TimeStamp::ParseTimestamp(std::string_view text) {
    const auto halves = Split(text, ' ');
    if (halves.size() != 2) return std::nullopt;
    const auto date = Split(halves[0], '-');
    const auto time = Split(halves[1], ':');
    if (date.size() != 3 || time.size() != 3) return std::nullopt;
    // Date pieces fill 0 to 2 and time pieces 3 to 5. Zero padding is not needed: "2024-1-5
    // 7:03:09" reads as 2024, 1, 5, 7, 3, 9.
    int f[6];
    for (int i = 0; i < 3; ++i)
        if (!ReadInt(date[i], &f[i]) || !ReadInt(time[i], &f[i + 3])) return std::nullopt;
    return WallClock::FromLocalFields(f[0], f[1], f[2], f[3], f[4], f[5]);
}

void TimeStamp::GetPSTAsync(Callback done) {
    if (!mRequestURL) throw std::logic_error("Must be called \"SetRequestURL()\" before use.");
    IHttp* http = nullptr;
    try {
        http = &HttpManager::GetHttp();
    } catch (const std::logic_error& e) {
        MnDebug::LogError(std::string("[TimeStamp] ") + e.what());
    }
    if (!http) {
        detail::RunNextFrame([done = std::move(done)] {
            if (done) done(GetLocalPST());
        });
        return;
    }
    http->GetStringAsync(
        *mRequestURL, [done = std::move(done)](const std::optional<std::string>& body,
                                               const HttpResponseMessage& response) {
            // Read when the answer arrives, not when the request was sent, so a slow failure still
            // yields a current time.
            PSTResult result = GetLocalPST();
            if (!body) {
                MnDebug::LogWarning("[TimeStamp] Request failed, using the device clock: " +
                                    response.Reason);
            } else {
                try {
                    const StringMap members = ParseJSON(*body);
                    const auto it = members.find("timestamp");
                    std::optional<DateTime> reading;
                    // The member can be present without a value, so both are tested before the
                    // dereference.
                    if (it != members.end() && it->second) reading = ParseTimestamp(*it->second);
                    if (reading)
                        result = {TimeStampStatus::ONLINE(), *reading};
                    else
                        MnDebug::LogWarning("[TimeStamp] No usable \"timestamp\" in: " +
                                            detail::Excerpt(*body));
                } catch (const std::exception& e) {
                    MnDebug::LogWarning(std::string("[TimeStamp] ") + e.what() + ": " +
                                        detail::Excerpt(*body));
                }
            }
            // Outside the try block, so an exception thrown by the callback is not logged as a bad
            // answer.
            if (done) done(result);
        });
}

}  // namespace Platform
