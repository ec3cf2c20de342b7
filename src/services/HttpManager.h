#pragma once
// Holds the HTTP client the services use, so another IHttp can stand in for the app's one.
#include "services/IHttp.h"

namespace Platform {

class HttpManager {
public:
    // Not owned; the client must outlive its use. nullptr clears it.
    static void SetHttpClient(IHttp* client) { mClient = client; }
    // The client, with its default Accept list emptied so no Accept header goes out unless a
    // request sets one. Throws std::logic_error "Must be called SetHttpClient() before use."
    // when none is set.
    static IHttp& GetHttp();

private:
    static inline IHttp* mClient = nullptr;
};

}  // namespace Platform
