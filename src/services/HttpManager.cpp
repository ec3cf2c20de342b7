/*
 * Hands out the registered client after clearing the Accept types an earlier caller may have left.
 */
#include "services/HttpManager.h"

#include <stdexcept>

namespace Platform {

IHttp& HttpManager::GetHttp() {
    if (!mClient) throw std::logic_error("Must be called SetHttpClient() before use.");
    mClient->DefaultRequestHeaders().Accept.clear();
    return *mClient;
}

}  // namespace Platform
