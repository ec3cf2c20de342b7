/*
 * Cancellation shared between a source and its tokens: functions wait in one list until Cancel
 * runs them once.
 */
#include "services/IHttp.h"

#include <utility>

namespace Platform {

void CancellationToken::Register(std::function<void()> fn) const {
    if (!m_state || !fn) return;
    if (m_state->canceled) {
        fn();
        return;
    }
    m_state->onCancel.push_back(std::move(fn));
}

void CancellationTokenSource::Cancel() {
    if (m_state->canceled) return;
    m_state->canceled = true;
    std::vector<std::function<void()>> run;
    // Taken out first, because a function may register another; with canceled already set, that
    // one runs at once and the loop's list stays unchanged.
    run.swap(m_state->onCancel);
    for (auto& fn : run) fn();
}

}  // namespace Platform
