#pragma once
// The service's clock: the current Pacific standard time (UTC−8 all year) as a wall-clock
// reading (see WallClock.h). Every failure falls back to the device's own reading of UTC−8.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/DateTime.h"
#include "services/FlatJson.h"
#include "services/TimeStampStatus.h"

namespace Platform {

struct PSTResult {
    TimeStampStatus status = TimeStampStatus::OFFLINE();
    DateTime dateTime{};
};

class TimeStamp {
public:
    using Callback = std::function<void(const PSTResult&)>;

    static TimeStamp& Instance();

    // Stores the address (an empty one makes every request fail and fall back) and returns
    // this instance, so a request can follow.
    TimeStamp& SetRequestURL(std::string url);
    const std::optional<std::string>& RequestURL() const { return mRequestURL; }

    // One GET of the address, no retry; `done` runs once, on the main thread during a later
    // frame: (ONLINE, the answer) or GetLocalPST() for any failure (no network, an error status,
    // no HTTP client, an answer that is not {"timestamp": "yyyy-MM-dd HH:mm:ss"}).
    // Throws std::logic_error `Must be called "SetRequestURL()" before use.` when no address
    // was ever set: a wiring error.
    void GetPSTAsync(Callback done);

    // (OFFLINE, the device's reading of UTC−8 now).
    static PSTResult GetLocalPST();

    // Throws std::runtime_error "JSON Parse Error" (see FlatJson.h).
    static StringMap ParseJSON(std::string_view json) { return ParseFlatJson(json); }
    // The "timestamp" member's text as a reading; nullopt when it is not exactly
    // "y-M-d h:m:s" (one space, three decimal pieces each) or not a possible date and time.
    static std::optional<DateTime> ParseTimestamp(std::string_view text);

private:
    std::optional<std::string> mRequestURL;
};

}  // namespace Platform
