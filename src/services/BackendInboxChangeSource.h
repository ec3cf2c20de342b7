#pragma once
// The inbox's change signal from the backend stand-in's realtime database: a value listener on
// the watched path. Keys are the path, a colon and a running count, so one path can carry
// several listeners. Safe to outlive the backend (its listeners are gone with it then).
#include <cstdint>
#include <map>
#include <string>

#include "sdk/backend/Database.h"
#include "services/IInboxChangeSource.h"

namespace Platform {

class BackendInboxChangeSource : public IInboxChangeSource {
public:
    explicit BackendInboxChangeSource(sdk::backend::Database& database)
        : m_root(database.GetReference()) {}
    ~BackendInboxChangeSource() override;

    // An event with an error reaches the callback as "null"; the backend ends such a listener.
    std::string Listen(const std::string& path, Callback onValue) override;
    void StopListening(const std::string& key) override;

private:
    struct Registration {
        sdk::backend::DatabaseReference ref;
        sdk::backend::ListenerId id = 0;
    };
    sdk::backend::DatabaseReference m_root;
    std::map<std::string, Registration> m_listeners;
    std::uint64_t m_count = 0;
};

}  // namespace Platform
