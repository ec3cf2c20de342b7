#pragma once
// Events of the ad objects: lists of callbacks. Connecting is kept apart from emitting; a
// Connection can be released later, a ScopedConnection releases itself when it goes, so a
// listener that dies before the source never gets called.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sdk::ads {

class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> release) : m_release(std::move(release)) {}
    // A moved-from std::function need not be empty (libc++ keeps small ones): a moved-from
    // connection must not release the slot it handed on.
    Connection(Connection&& other) noexcept : m_release(std::exchange(other.m_release, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) m_release = std::exchange(other.m_release, nullptr);
        return *this;
    }
    Connection(const Connection&) = default;
    Connection& operator=(const Connection&) = default;
    // Safe after the signal is gone and when called twice.
    void Release() {
        if (m_release) std::exchange(m_release, nullptr)();
    }
    explicit operator bool() const { return static_cast<bool>(m_release); }

private:
    std::function<void()> m_release;
};

class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection connection) : m_connection(std::move(connection)) {}  // NOLINT
    ScopedConnection(ScopedConnection&&) noexcept = default;
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            m_connection.Release();
            m_connection = std::move(other.m_connection);
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { m_connection.Release(); }

private:
    Connection m_connection;
};

template <class... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Connection Connect(Slot slot) {
        const int id = m_slots->next++;
        m_slots->list.push_back({id, std::move(slot)});
        std::weak_ptr<Slots> weak = m_slots;
        return Connection([weak, id] {
            if (auto slots = weak.lock())
                std::erase_if(slots->list, [id](const Entry& e) { return e.id == id; });
        });
    }

    // Calls the slots connected before the call, in connection order. A slot may connect or
    // release slots (its own included): released ones are skipped, new ones wait.
    void Emit(Args... args) const {
        std::vector<int> ids;
        ids.reserve(m_slots->list.size());
        for (const Entry& e : m_slots->list) ids.push_back(e.id);
        std::shared_ptr<Slots> keep = m_slots;
        for (int id : ids) {
            auto it = std::find_if(keep->list.begin(), keep->list.end(),
                                   [id](const Entry& e) { return e.id == id; });
            if (it == keep->list.end()) continue;
            Slot slot = it->slot;  // the list may change while it runs
            slot(args...);
        }
    }

    std::size_t Count() const { return m_slots->list.size(); }

private:
    struct Entry {
        int id;
        Slot slot;
    };
    struct Slots {
        std::vector<Entry> list;
        int next = 1;
    };
    std::shared_ptr<Slots> m_slots = std::make_shared<Slots>();
};

}  // namespace sdk::ads
