#pragma once
// Timed sequences: C++20 coroutines hosted on a component.
//
// A routine is written as the steps it is:
//     co_await NextFrame{};          // resume on the next frame, after every Update
//     co_await Seconds{2.5f};        // resume once 2.5 scaled seconds have passed (never at scale
//     0) co_await WaitUntil{[&]{ return ready; }};  // tested once a frame, after Update co_await
//     OtherRoutine();       // run a nested sequence to its end
// Started with Component::StartRoutine, the first step runs inside that call. Only the frame
// loop resumes a routine, at most once per frame; only the end of the sequence or the
// destruction of its host ends it.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace engine {

struct NextFrame {};
struct Seconds {
    float seconds = 0.0f;
};
struct WaitUntil {
    std::function<bool()> condition;
};

class Routine;
struct ChildAwaiter;

namespace detail {
std::uint64_t RoutineFrame();  // the frame counter of the running engine
double RoutineTime();          // scaled time of the running engine, in seconds
void RoutineFailed(const std::string& name, const std::string& what);
}  // namespace detail

enum class WaitKind { None, NextFrame, Seconds, Until };

struct RoutinePromise {
    WaitKind wait = WaitKind::None;
    double resumeAt = 0.0;
    std::function<bool()> until;
    std::uint64_t suspendedFrame = 0;
    std::coroutine_handle<RoutinePromise> parent;
    std::coroutine_handle<RoutinePromise> child;
    std::string name;

    Routine get_return_object();
    // Lazy: the host resumes it at once, so the first step runs inside StartRoutine.
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
            auto parent = h.promise().parent;
            if (parent) {
                parent.promise().child = {};
                return parent;
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct WaitAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<RoutinePromise>) const noexcept {}
        void await_resume() const noexcept {}
    };
    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(Seconds s);
    WaitAwaiter await_transform(WaitUntil w);

    ChildAwaiter await_transform(Routine&& child);

    bool ReadyToResume(std::uint64_t frame, double time) const;
};

class Routine {
public:
    using promise_type = RoutinePromise;
    using Handle = std::coroutine_handle<RoutinePromise>;

    // An empty routine: a sequence that ends at once without doing anything.
    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Empty() const { return !m_handle; }
    bool Done() const { return !m_handle || m_handle.done(); }
    // Names the sequence's kind; the routine host stops routines by kind.
    Routine&& Named(std::string name) && {
        if (m_handle) m_handle.promise().name = std::move(name);
        return std::move(*this);
    }
    std::string Name() const { return m_handle ? m_handle.promise().name : std::string(); }
    Handle Release() { return std::exchange(m_handle, {}); }
    Handle GetHandle() const { return m_handle; }

private:
    void Destroy() {
        if (m_handle) {
            m_handle.destroy();
            m_handle = {};
        }
    }
    Handle m_handle;
    friend struct RoutinePromise;
};

// Awaiting a routine runs it as a nested sequence; the awaiter owns it until it ends, so
// destroying the outer frame destroys the inner one too.
struct ChildAwaiter {
    Routine routine;
    bool await_ready() const noexcept { return routine.Done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
        auto child = routine.GetHandle();
        child.promise().parent = h;
        h.promise().child = child;
        return child;
    }
    void await_resume() const noexcept {}
};

// A routine that ends at once; the default for handlers that do nothing.
inline Routine EmptyRoutine() {
    return Routine();
}

}  // namespace engine
