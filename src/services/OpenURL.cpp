/*
 * Builds the store page address and hands addresses over as trace records. An unset store address
 * passes through as empty text until OpenURL stops it with a warning.
 */
#include "services/OpenURL.h"

#include "analytics/Kel_AppsFlyer.h"
#include "data/Settings.h"
#include "engine/Trace.h"
#include "framework/MnDebug.h"

namespace Platform {

std::string GetPackageIdentifier() {
    // One identifier for the store and the attribution service.
    return Kel_AppsFlyer::kAppId;
}

std::string GetStorePageUrl() {
    const std::string& store = Settings::Current().storePageUrl;
    return store.empty() ? std::string() : AddQuery(store, "id", GetPackageIdentifier());
}

void OpenURL(const std::string& url) {
    if (url.empty()) {
        MnDebug::LogWarning("[Platform] OpenURL without an address.");
        return;
    }
    engine::Trace::Emit("openurl", {{"url", url}});
}

void OpenStorePage() {
    OpenURL(GetStorePageUrl());
}

std::string AddQuery(const std::string& url, const std::string& key, const std::string& value) {
    if (url.empty()) return url;
    // "page" becomes "page?id=x", and "page?l=en" becomes "page?l=en&id=x".
    const char separator = url.find('?') == std::string::npos ? '?' : '&';
    return url + separator + key + "=" + value;
}

}  // namespace Platform
