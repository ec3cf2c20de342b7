/*
 * Asks the service for the device's country and turns the answer into a CountryResult, with the
 * consent-region flag worked out locally by IsEU. SetRequestURL must come before GetCountryAsync.
 * From there failures meet in GetUnknownLocation, so the callback gets a usable result either way.
 */
#include "services/Location.h"

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>

#include "framework/MnDebug.h"
#include "services/HttpManager.h"
#include "services/ServiceHelpers.h"

namespace Platform {

namespace {

// The size must match the number of codes: spare entries would be empty views, and IsEU("") would
// then be true.
constexpr std::array<std::string_view, 31> kConsentRegion = {
    "AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR", "GB", "GR", "HR", "HU", "IE",
    "IS", "IT", "LI", "LT", "LU", "LV", "MT", "NL", "NO", "PL", "PT", "RO", "SE", "SI", "SK"};

}  // namespace

Location& Location::Instance() {
    static Location instance;
    return instance;
}

Location& Location::SetRequestURL(std::string url) {
    mRequestURL = std::move(url);
    return *this;
}

CountryResult Location::GetUnknownLocation() {
    return {LocationStatus::OFFLINE(), false, "Unknown"};
}

bool Location::IsEU(std::string_view country) {
    return std::find(kConsentRegion.begin(), kConsentRegion.end(), country) != kConsentRegion.end();
}

void Location::GetCountryAsync(Callback done) {
    if (!mRequestURL) throw std::logic_error("Must be called \"SetRequestURL()\" before use.");
    IHttp* http = nullptr;
    try {
        // A missing HTTP client is logged and handled as unknown country, unlike a missing
        // address, which throws to the caller.
        http = &HttpManager::GetHttp();
    } catch (const std::logic_error& e) {
        MnDebug::LogError(std::string("[Location] ") + e.what());
    }
    if (!http) {
        // Deferred by a frame so the callback does not run before GetCountryAsync returns.
        detail::RunNextFrame([done = std::move(done)] {
            if (done) done(GetUnknownLocation());
        });
        return;
    }
    http->GetStringAsync(*mRequestURL, [done = std::move(done)](
                                           const std::optional<std::string>& body,
                                           const HttpResponseMessage& response) {
        CountryResult result = GetUnknownLocation();
        if (!body) {
            MnDebug::LogWarning("[Location] Request failed, country unknown: " + response.Reason);
        } else {
            try {
                const StringMap members = ParseJSON(*body);
                const auto it = members.find("country");
                // A null member keeps the fallback without a warning. {"country": "DE"} gives
                // (Online, true, "DE"), while "de" gives (Online, false, "de").
                if (it == members.end())
                    MnDebug::LogWarning("[Location] No \"country\" in: " + detail::Excerpt(*body));
                else if (it->second)
                    result = {LocationStatus::ONLINE(), IsEU(*it->second), *it->second};
            } catch (const std::exception& e) {
                MnDebug::LogWarning(std::string("[Location] ") + e.what() + ": " +
                                    detail::Excerpt(*body));
            }
        }
        // Called outside the try, so an exception thrown by the callback is not taken for a parse
        // error.
        if (done) done(result);
    });
}

}  // namespace Platform
