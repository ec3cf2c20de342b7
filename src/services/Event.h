#pragma once
// An event: a list of handlers raised in the order they were added. Connecting is kept apart
// from raising; a handler may remove itself (or others) while the event is raised. Main thread
// only.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace Platform {

template <class Args>
class Event {
public:
    using Handler = std::function<void(const Args&)>;

    // The handle for Remove; never 0.
    int Add(Handler handler) {
        const int id = ++m_lastId;
        m_handlers.push_back({id, std::move(handler)});
        return id;
    }
    // An unknown or already removed handle does nothing.
    void Remove(int id) {
        std::erase_if(m_handlers, [id](const Entry& e) { return e.id == id; });
    }
    // Handlers added while raising wait for the next raise; removed ones don't run.
    void Raise(const Args& args) const {
        const std::vector<Entry> snapshot = m_handlers;
        for (const Entry& e : snapshot) {
            const bool present = std::any_of(m_handlers.begin(), m_handlers.end(),
                                             [&](const Entry& h) { return h.id == e.id; });
            if (present && e.handler) e.handler(args);
        }
    }
    std::size_t Count() const { return m_handlers.size(); }

private:
    struct Entry {
        int id;
        Handler handler;
    };
    std::vector<Entry> m_handlers;
    int m_lastId = 0;
};

}  // namespace Platform
