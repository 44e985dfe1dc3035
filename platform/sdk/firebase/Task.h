#pragma once
// The analytics service's asynchronous results, shaped as its own tasks:
// a task runs, then ends once, completed with a result, faulted with an
// error text, or cancelled. IsCompleted says that it has ended, in any of
// the three ways.
//
//   FirebaseApp::CheckAndFixDependenciesAsync().ContinueWith([](const Task<DependencyStatus>& t) {
//       // on the service's thread, not the main thread
//   });
//
// Continuations run on the service's thread: right after the task ends, or,
// when added to a task that has already ended, as the next job of that
// thread (never inside ContinueWith). When the service has stopped (its
// engine is gone) they are dropped. Reading a task is safe from any thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/sdk/ServiceThread.h"

namespace rl::sdk::firebase {

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

template <class T>
class TaskSource;

template <class T>
class Task {
public:
    using Continuation = std::function<void(const Task&)>;

    Task() = default;

    TaskStatus Status() const { return state_ ? Locked([](auto& s) { return s.status; }) : TaskStatus::Faulted; }
    bool IsCompleted() const { return Status() != TaskStatus::Running; }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::RanToCompletion; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    // The result once completed successfully; a default value otherwise.
    T Result() const {
        return state_ ? Locked([](auto& s) { return s.result.value_or(T{}); }) : T{};
    }
    // Why it faulted; empty otherwise.
    std::string Exception() const {
        return state_ ? Locked([](auto& s) { return s.exception; }) : std::string("no task");
    }

    void ContinueWith(Continuation fn) const {
        if (!state_ || !fn) return;
        std::shared_ptr<ServiceThread> thread;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status == TaskStatus::Running) {
                state_->continuations.push_back(std::move(fn));
                return;
            }
            thread = state_->thread.lock();
        }
        if (thread) thread->Run([task = *this, fn = std::move(fn)] { fn(task); });
    }

private:
    friend class TaskSource<T>;
    struct State {
        std::mutex mutex;
        TaskStatus status = TaskStatus::Running;
        std::optional<T> result;
        std::string exception;
        std::vector<Continuation> continuations;
        std::weak_ptr<ServiceThread> thread;
    };
    explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

    template <class F>
    auto Locked(F f) const {
        std::lock_guard lock(state_->mutex);
        return f(*state_);
    }

    std::shared_ptr<State> state_;
};

// The service's side. Ends its task once; later ends are ignored. Meant to
// be ended on the service's thread, where the continuations then run.
template <class T>
class TaskSource {
public:
    explicit TaskSource(std::weak_ptr<ServiceThread> thread) : state_(std::make_shared<typename Task<T>::State>()) {
        state_->thread = std::move(thread);
    }
    Task<T> task() const { return Task<T>(state_); }

    bool Complete(T result) {
        return End(TaskStatus::RanToCompletion, [&](auto& s) { s.result = std::move(result); });
    }
    bool Fault(std::string exception) {
        return End(TaskStatus::Faulted, [&](auto& s) { s.exception = std::move(exception); });
    }
    bool Cancel() {
        return End(TaskStatus::Canceled, [](auto&) {});
    }

private:
    template <class F>
    bool End(TaskStatus status, F fill) {
        std::vector<typename Task<T>::Continuation> continuations;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status != TaskStatus::Running) return false;
            state_->status = status;
            fill(*state_);
            continuations.swap(state_->continuations);
        }
        Task<T> t(state_);
        for (auto& c : continuations) c(t);
        return true;
    }

    std::shared_ptr<typename Task<T>::State> state_;
};

// A task without a result.
using VoidTask = Task<std::monostate>;

}  // namespace rl::sdk::firebase
