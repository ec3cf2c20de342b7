#pragma once
// Handing an address to the device: a web page or the app's page in the platform store. The
// desktop build has no browser hand-off; it records each address in the trace ("openurl")
// and opens nothing. Main thread only.
#include <string>

namespace Platform {

// The app's package identifier, which names it in the platform store.
std::string GetPackageIdentifier();
// The platform store's page of the app: the settings' store address with "id" = the package
// identifier; empty when the settings name no store.
std::string GetStorePageUrl();
// Opens `url` in the system browser. An empty address opens nothing (reported).
void OpenURL(const std::string& url);
// Opens the store page of the app.
void OpenStorePage();
// `url` with `key`=`value` appended to its query ("?" or "&" as the address needs); an empty
// address stays empty, so a page that is not set still opens nothing.
std::string AddQuery(const std::string& url, const std::string& key, const std::string& value);

}  // namespace Platform
