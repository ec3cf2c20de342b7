#pragma once
// The service's country lookup for this device, and whether the country is one where the game
// must ask for privacy consent. Every failure falls back to "Unknown".
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/FlatJson.h"
#include "services/LocationStatus.h"

namespace Platform {

struct CountryResult {
    LocationStatus status = LocationStatus::OFFLINE();
    bool isEu = false;  // in the consent region
    std::string countryCode;
};

class Location {
public:
    using Callback = std::function<void(const CountryResult&)>;

    static Location& Instance();

    // Stores the address (an empty one makes every request fail and fall back) and returns
    // this instance, so a request can follow.
    Location& SetRequestURL(std::string url);
    const std::optional<std::string>& RequestURL() const { return mRequestURL; }

    // One GET of the address, no retry; `done` runs once, on the main thread during a later
    // frame: (ONLINE, IsEU(country), country) for an answer {"country": "<text>"}, else
    // GetUnknownLocation() (no network, an error status, no HTTP client, not JSON, the member
    // missing or null). Throws std::logic_error `Must be called "SetRequestURL()" before use.`
    // when no address was ever set: a wiring error.
    void GetCountryAsync(Callback done);

    // (OFFLINE, false, "Unknown").
    static CountryResult GetUnknownLocation();
    // One of the 31 consent-region codes, compared case-sensitively; Greece is "GR".
    static bool IsEU(std::string_view country);
    // Throws std::runtime_error "JSON Parse Error" (see FlatJson.h).
    static StringMap ParseJSON(std::string_view json) { return ParseFlatJson(json); }

private:
    std::optional<std::string> mRequestURL;
};

}  // namespace Platform
