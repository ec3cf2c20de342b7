/*
 * Records at each co_await what the routine waits for and, unless it is a nested routine, the
 * frame the wait began in, so that the frame loop can ask ReadyToResume whether to go on.
 */
#include "engine/Routine.h"

namespace engine {

Routine RoutinePromise::get_return_object() {
    return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

void RoutinePromise::unhandled_exception() {
    // A failing step ends its own sequence only; the frame goes on.
    try {
        // Rethrowing recovers the exception's type. Afterwards the coroutine goes on to
        // final_suspend, so a parent awaiting this sequence continues as if it had ended normally.
        throw;
    } catch (const std::exception& e) {
        detail::RoutineFailed(name, e.what());
    } catch (...) {
        detail::RoutineFailed(name, "unknown exception");
    }
}

RoutinePromise::WaitAwaiter RoutinePromise::await_transform(NextFrame) {
    wait = WaitKind::NextFrame;
    suspendedFrame = detail::RoutineFrame();
    return {};
}

RoutinePromise::WaitAwaiter RoutinePromise::await_transform(Seconds s) {
    wait = WaitKind::Seconds;
    suspendedFrame = detail::RoutineFrame();
    resumeAt = detail::RoutineTime() + static_cast<double>(s.seconds);
    return {};
}

RoutinePromise::WaitAwaiter RoutinePromise::await_transform(WaitUntil w) {
    wait = WaitKind::Until;
    suspendedFrame = detail::RoutineFrame();
    until = std::move(w.condition);
    return {};
}

ChildAwaiter RoutinePromise::await_transform(Routine&& child) {
    // While the child is linked, the frame loop asks the child's promise, not this one; the
    // child's FinalAwaiter resumes this routine directly.
    wait = WaitKind::None;
    return ChildAwaiter{std::move(child)};
}

bool RoutinePromise::ReadyToResume(std::uint64_t frame, double time) const {
    // A wait begun in frame 10 can't end before frame 11, even if its condition already holds.
    if (frame <= suspendedFrame) return false;
    switch (wait) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            // Tolerance for the sum of many frame steps landing a hair below a round number.
            return time + 1e-7 >= resumeAt;
        case WaitKind::Until:
            return !until || until();
    }
    return true;
}

}  // namespace engine
