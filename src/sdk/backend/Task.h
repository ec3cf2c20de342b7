#pragma once
// The answer of an asynchronous backend call. A call returns its task at once; the task
// finishes on the main thread during a later frame (never inside the call), and then runs its
// continuations there. Main thread only: nothing here is locked.
//
// As in .NET, IsCompleted is true once the task has finished in any way; IsFaulted and
// IsCanceled tell the failures apart, and Error() carries the service's error code and message.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace sdk::backend {

struct TaskError {
    int code = 0;
    std::string message;
};

namespace detail {
// Runs fn on the main thread during the next frame. Without a running engine (command-line
// tools) there is no frame loop, so fn runs at once.
void PostToMainThread(std::function<void()> fn);
}  // namespace detail

template <class T>
class TaskSource;

template <class T>
class Task {
public:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    using Continuation = std::function<void(const Task&)>;

    // An empty task, never finishing; IsValid() is false.
    Task() = default;

    bool IsValid() const { return m_state != nullptr; }
    bool IsCompleted() const { return m_state && m_state->status != Status::Pending; }
    bool IsCompletedSuccessfully() const { return m_state && m_state->status == Status::Succeeded; }
    bool IsFaulted() const { return m_state && m_state->status == Status::Faulted; }
    bool IsCanceled() const { return m_state && m_state->status == Status::Canceled; }

    // The value of a successful task; a default value otherwise.
    const Stored& Result() const requires(!std::is_void_v<T>) {
        static const Stored kNone{};
        return m_state ? m_state->result : kNone;
    }
    // Code 0 and an empty message unless the task faulted (or was canceled).
    const TaskError& Error() const {
        static const TaskError kNone{};
        return m_state ? m_state->error : kNone;
    }
    int ErrorCode() const { return Error().code; }

    // Runs fn on the main thread once the task has finished; a task that has already finished
    // runs it during the next frame, so fn never runs inside this call.
    void ContinueWith(Continuation fn) const {
        if (!m_state || !fn) return;
        if (m_state->status == Status::Pending) {
            m_state->continuations.push_back(std::move(fn));
            return;
        }
        detail::PostToMainThread([task = *this, fn = std::move(fn)] { fn(task); });
    }

private:
    friend class TaskSource<T>;
    enum class Status { Pending, Succeeded, Faulted, Canceled };
    struct State {
        Status status = Status::Pending;
        Stored result{};
        TaskError error;
        std::vector<Continuation> continuations;
    };
    explicit Task(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

// The producing side of a task, kept by the backend until it has the answer. Finishing runs the
// continuations at once, so it is only called from the backend's own later-frame processing.
template <class T>
class TaskSource {
public:
    using Stored = typename Task<T>::Stored;

    TaskSource() : m_task(std::make_shared<typename Task<T>::State>()) {}

    Task<T> GetTask() const { return m_task; }
    bool IsCompleted() const { return m_task.IsCompleted(); }

    void SetResult(Stored value = {}) {
        if (Begin()) {
            m_task.m_state->result = std::move(value);
            Finish(Task<T>::Status::Succeeded);
        }
    }
    void SetError(int code, std::string message) {
        if (Begin()) {
            m_task.m_state->error = TaskError{code, std::move(message)};
            Finish(Task<T>::Status::Faulted);
        }
    }
    void SetCanceled(std::string message = "canceled") {
        if (Begin()) {
            m_task.m_state->error = TaskError{0, std::move(message)};
            Finish(Task<T>::Status::Canceled);
        }
    }

private:
    bool Begin() const { return m_task.m_state->status == Task<T>::Status::Pending; }
    void Finish(typename Task<T>::Status status) {
        m_task.m_state->status = status;
        auto continuations = std::move(m_task.m_state->continuations);
        m_task.m_state->continuations.clear();
        for (auto& fn : continuations) fn(m_task);
    }

    Task<T> m_task;
};

}  // namespace sdk::backend
