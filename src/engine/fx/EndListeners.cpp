/*
 * Keeps callbacks under increasing ids and calls them in order, after dropping those whose owner
 * has gone.
 */
#include "engine/fx/EndListeners.h"

#include <algorithm>

namespace engine {

int EndListeners::Add(Callback callback, const Object* owner) {
    const int id = m_next++;
    // hasOwner is needed because an empty weak_ptr and an expired one both lock to null, and only
    // the second means the entry should go.
    Entry e{id, std::move(callback), owner != nullptr, {}};
    if (owner) e.owner = owner->LifetimeToken();
    m_entries.push_back(std::move(e));
    return id;
}

void EndListeners::Remove(int id) {
    std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
}

void EndListeners::Notify(const std::string& name) {
    std::erase_if(m_entries, [](const Entry& e) {
        if (!e.hasOwner) return false;
        auto life = e.owner.lock();
        return !life || !life->alive;
    });
    // A snapshot: listeners may change the list, and one removed meanwhile is not called.
    std::vector<std::pair<int, Callback>> calls;
    for (const auto& e : m_entries) calls.emplace_back(e.id, e.callback);
    for (auto& [id, callback] : calls) {
        // Looks in the live list, not the copy. A listener added during this round is not in the
        // copy and first hears the next one.
        bool still = std::any_of(m_entries.begin(), m_entries.end(),
                                 [id = id](const Entry& e) { return e.id == id; });
        if (still && callback) callback(name);
    }
}

}  // namespace engine
