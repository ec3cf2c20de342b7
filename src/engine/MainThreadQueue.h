#pragma once
// Completions posted by worker threads, run on the main thread at the start of a frame.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    // Thread-safe. The function runs on the main thread during the next frame's first phase.
    void Post(std::function<void()> fn) {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(fn));
    }
    // Main thread only. Runs what was posted before the call; posts made while draining wait
    // for the next frame, so a completion that posts again cannot spin a frame forever.
    void Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(m_mutex);
            batch.swap(m_pending);
        }
        for (auto& fn : batch) fn();
    }
    std::size_t Pending() const {
        std::lock_guard lock(m_mutex);
        return m_pending.size();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_pending;
};

}  // namespace engine
