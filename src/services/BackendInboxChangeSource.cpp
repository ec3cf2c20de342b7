/*
 * Turns value listeners on backend paths into callbacks that receive JSON text, and keeps each
 * reference with its id under a key until StopListening or the destructor removes it.
 */
#include "services/BackendInboxChangeSource.h"

namespace Platform {

BackendInboxChangeSource::~BackendInboxChangeSource() {
    for (auto& [key, r] : m_listeners) r.ref.RemoveValueListener(r.id);
}

std::string BackendInboxChangeSource::Listen(const std::string& path, Callback onValue) {
    // The count is never reused, so two listeners on "inbox" get "inbox:0" and "inbox:1" and the
    // second doesn't overwrite the first.
    std::string key = path + ":" + std::to_string(m_count++);
    sdk::backend::DatabaseReference ref = m_root.Child(path);
    const sdk::backend::ListenerId id =
        ref.AddValueListener([onValue](const sdk::backend::ValueChange& change) {
            if (!onValue) return;
            if (change.IsError()) {
                onValue("null");
                return;
            }
            onValue(change.snapshot.GetRawJsonValue().value_or("null"));
        });
    m_listeners[key] = {std::move(ref), id};
    return key;
}

void BackendInboxChangeSource::StopListening(const std::string& key) {
    const auto it = m_listeners.find(key);
    if (it == m_listeners.end()) return;
    it->second.ref.RemoveValueListener(it->second.id);
    m_listeners.erase(it);
}

}  // namespace Platform
