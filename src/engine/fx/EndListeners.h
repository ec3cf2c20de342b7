#pragma once
// Who hears that a clip has reached its end.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

// Callbacks told when a clip reaches its end. A listener added with an owner is dropped once
// that owner is destroyed, so components may listen without unsubscribing.
class EndListeners {
public:
    using Callback = std::function<void(const std::string& name)>;
    int Add(Callback callback, const Object* owner = nullptr);
    void Remove(int id);
    // Calls every listener in adding order; listeners may add or remove listeners meanwhile.
    void Notify(const std::string& name);
    std::size_t Count() const { return m_entries.size(); }

private:
    struct Entry {
        int id;
        Callback callback;
        bool hasOwner;
        std::weak_ptr<Lifetime> owner;
    };
    std::vector<Entry> m_entries;
    int m_next = 1;
};

}  // namespace engine
