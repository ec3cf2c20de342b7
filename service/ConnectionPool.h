#pragma once
// A pool of database connections for the stores: each calling thread leases one of its own and
// gives it back when done; one that can't be used again (`Reusable()` false) is dropped, so the
// next lease makes a new one.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace service {

template <class Connection>
class ConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<Connection>()>;
    explicit ConnectionPool(Factory make, std::size_t maxIdle = 64)
        : m_make(std::move(make)), m_maxIdle(maxIdle) {}

    class Lease {
    public:
        Lease(ConnectionPool* pool, std::unique_ptr<Connection> c)
            : m_pool(pool), m_conn(std::move(c)) {}
        ~Lease() {
            if (m_conn && m_conn->Reusable()) m_pool->GiveBack(std::move(m_conn));
        }
        Lease(Lease&&) noexcept = default;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() { return *m_conn; }
        Connection* operator->() { return m_conn.get(); }

    private:
        ConnectionPool* m_pool;
        std::unique_ptr<Connection> m_conn;
    };

    // An idle connection, or a new one (the factory may throw).
    Lease Acquire() {
        {
            std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                std::unique_ptr<Connection> c = std::move(m_idle.back());
                m_idle.pop_back();
                return Lease(this, std::move(c));
            }
        }
        return Lease(this, m_make());
    }

    // Closes the idle connections.
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_idle.clear();
    }

private:
    void GiveBack(std::unique_ptr<Connection> c) {
        std::lock_guard lock(m_mutex);
        if (m_idle.size() < m_maxIdle) m_idle.push_back(std::move(c));
    }

    Factory m_make;
    std::size_t m_maxIdle;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
};

}  // namespace service
