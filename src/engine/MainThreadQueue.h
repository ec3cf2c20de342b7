#pragma once
// Completions posted by worker threads, run on the main thread at the start of a frame.
#include <functional>
#include <mutex>
#include <vector>

#include "engine/replay/Tape.h"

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
        if (!replay::Tape::Playing()) {
            for (std::size_t i = 0; i < batch.size(); ++i) {
                replay::Tape::DrainAt(i);
                batch[i]();
            }
            return;
        }
        // A replay puts the recorded completions of worker threads back where they ran.
        std::size_t next = 0;
        for (std::size_t place = 0;; ++place) {
            if (replay::Tape::RunCompletionAt(place, next >= batch.size())) continue;
            if (next >= batch.size()) break;
            batch[next++]();
        }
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
