#pragma once
// Operations that finish later with a result: consent forms, remote fetches,
// ad loads, downloads. A producer completes one from any thread; the game
// sees the outcome on the main thread only.
//
//   rl::Promise<Profile> promise;                  // main thread
//   rl::Operation<Profile> op = promise.operation();
//   worker.Hand(std::move(promise));               // the worker, later:
//       if (!promise.cancelRequested()) promise.Succeed(profile);  // or Fail(code, text)
//
//   op.Then(this, [](const rl::Operation<Profile>& done) { ... });
//   co_await rl::Await(op);  if (op.succeeded()) Use(op.value());
//
// An operation ends exactly once: succeeded with a value, failed with a code
// and a text, or cancelled. Completions travel through the door of the
// engine the operation was made under (MainThreadDoor.h) and become visible at
// the start of a frame, when the callbacks run, in the order they were added.
// Callbacks never run inside the call that adds them or that cancels: a
// callback added to an operation that is already over runs in the next frame.
//
// Cancel() takes effect at once: status, Await and later reads see it, the
// producer's cancel handler runs, and a completion that arrives afterwards is
// dropped. When the engine goes first, completions are dropped and the
// callbacks released without being called.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MainThreadDoor.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace rl {

enum class OperationStatus { Pending, Succeeded, Failed, Cancelled };
const char* ToString(OperationStatus s);

struct OperationError {
    int code = 0;
    std::string text;
};

// Codes of failures that no producer reported; producers' own codes are
// positive. Abandoned: the producer let go of its promise without an answer.
// Empty: the handle was never given an operation.
inline constexpr int kOperationAbandoned = -1;
inline constexpr int kOperationEmpty = -2;

namespace detail {

// The part of an operation that does not depend on its value type.
class OperationCore : public MainThreadDoor::Tenant, public std::enable_shared_from_this<OperationCore> {
public:
    OperationCore();
    void Enter();  // right after construction, once shared

    // ---- main thread ----
    OperationStatus status() const { return status_; }
    const OperationError& error() const { return error_; }
    const std::shared_ptr<AsyncOperation>& waitable() const { return waitable_; }
    bool Cancel();
    // `run` calls the typed callback; it is skipped when the owner (if any) is gone.
    void AddCallback(std::optional<Ref<Component>> owner, std::function<void()> run);
    // Ends the operation now (the outcome is decided on the main thread).
    void Settle(OperationStatus status, OperationError error);

    // ---- any thread (the producer) ----
    // The right to complete, granted once and never after a cancel.
    bool Claim();
    bool cancelRequested() const { return cancelRequested_.load(std::memory_order_acquire); }
    // `handler` runs once if the operation is cancelled (or its engine goes):
    // on the main thread inside Cancel(), or here at once when that has
    // already happened. It must be quick and safe from any thread.
    void OnCancel(std::function<void()> handler);
    // Runs `deliver` on the main thread unless the operation was cancelled by
    // then; `deliver` stores the value and calls Settle.
    void Deliver(std::function<void()> deliver);

    void DoorClosed() override;

private:
    struct Callback {
        std::optional<Ref<Component>> owner;
        std::function<void()> run;
    };
    void ScheduleCallbacks();
    void RunCallbacks();

    std::shared_ptr<MainThreadDoor> door_;
    std::atomic<bool> claimed_{false};
    std::atomic<bool> cancelRequested_{false};
    std::mutex cancelMutex_;
    std::vector<std::function<void()>> cancelHandlers_;
    bool cancelHandled_ = false;

    // Main thread only.
    OperationStatus status_ = OperationStatus::Pending;
    OperationError error_;
    std::shared_ptr<AsyncOperation> waitable_ = std::make_shared<AsyncOperation>();
    std::vector<Callback> callbacks_;
    bool callbacksScheduled_ = false;
};

template <class T>
struct OperationState : OperationCore {
    std::optional<T> value;  // main thread; set once succeeded
};

[[noreturn]] void OperationMisuse(const char* what);

template <class T>
std::shared_ptr<OperationState<T>> NewOperationState() {
    auto s = std::make_shared<OperationState<T>>();
    s->Enter();
    return s;
}

}  // namespace detail

// The game's handle: cheap to copy, all copies see the same operation. Read
// and use it on the main thread. An empty handle (default-made) reads as
// failed with kOperationEmpty, is over for Await, and never calls back.
template <class T>
class Operation {
public:
    using Callback = std::function<void(const Operation&)>;

    Operation() = default;

    // An operation that is already over, for answers known at once (a refused
    // address). Callbacks still run in the next frame. Main thread.
    static Operation Success(T value) {
        auto s = detail::NewOperationState<T>();
        s->value.emplace(std::move(value));
        s->Settle(OperationStatus::Succeeded, {});
        return Operation(std::move(s));
    }
    static Operation Failure(int code, std::string text) {
        auto s = detail::NewOperationState<T>();
        s->Settle(OperationStatus::Failed, {code, std::move(text)});
        return Operation(std::move(s));
    }

    bool valid() const { return bool(state_); }
    OperationStatus status() const { return state_ ? state_->status() : OperationStatus::Failed; }
    bool pending() const { return state_ && state_->status() == OperationStatus::Pending; }
    bool done() const { return !pending(); }
    bool succeeded() const { return state_ && state_->status() == OperationStatus::Succeeded; }
    bool failed() const { return status() == OperationStatus::Failed; }
    bool cancelled() const { return state_ && state_->status() == OperationStatus::Cancelled; }

    // Only once succeeded(); asking earlier is a mistake in the caller.
    const T& value() const {
        if (!succeeded()) detail::OperationMisuse("value() of an operation that has not succeeded");
        return *state_->value;
    }
    // The failure's code and text; code 0 and no text unless failed().
    const OperationError& error() const {
        static const OperationError none, empty{kOperationEmpty, "no operation"};
        if (!state_) return empty;
        return failed() ? state_->error() : none;
    }

    // False when it was over already (or empty).
    bool Cancel() const { return state_ && state_->Cancel(); }

    const Operation& Then(Callback fn) const { return Add(std::nullopt, std::move(fn)); }
    // Not called when `owner` no longer exists by then.
    const Operation& Then(Ref<Component> owner, Callback fn) const { return Add(std::move(owner), std::move(fn)); }

    // What a routine waits on (Await below); null for an empty handle.
    std::shared_ptr<AsyncOperation> waitable() const { return state_ ? state_->waitable() : nullptr; }

private:
    template <class>
    friend class Promise;
    explicit Operation(std::shared_ptr<detail::OperationState<T>> s) : state_(std::move(s)) {}

    const Operation& Add(std::optional<Ref<Component>> owner, Callback fn) const {
        if (!state_ || !fn) return *this;
        // Weak, so that the callback list does not keep its own state alive.
        std::weak_ptr<detail::OperationState<T>> weak = state_;
        state_->AddCallback(std::move(owner), [weak, fn = std::move(fn)] {
            if (auto s = weak.lock()) fn(Operation(std::move(s)));
        });
        return *this;
    }

    std::shared_ptr<detail::OperationState<T>> state_;
};

// The producer's side: completes its operation once, from any thread. Made
// on the main thread (it binds the operation to the running engine). A
// promise let go without an answer fails its operation with
// kOperationAbandoned, so nobody waits for ever.
template <class T>
class Promise {
public:
    Promise() : state_(detail::NewOperationState<T>()) {}
    Promise(Promise&&) noexcept = default;
    Promise& operator=(Promise&& o) noexcept {
        if (this != &o) {
            Abandon();
            state_ = std::move(o.state_);
        }
        return *this;
    }
    Promise(const Promise&) = delete;
    Promise& operator=(const Promise&) = delete;
    ~Promise() { Abandon(); }

    // The game's handle; empty once this promise has completed.
    Operation<T> operation() const { return Operation<T>(state_); }

    // ---- any thread ----
    // True when the game cancelled: stop working, the answer would be dropped.
    bool cancelRequested() const { return !state_ || state_->cancelRequested(); }
    void OnCancel(std::function<void()> handler) {
        if (state_) state_->OnCancel(std::move(handler));
    }

    // `finish`, when given, runs on the main thread at delivery before anyone
    // sees the value: for the parts of a value that only the main thread may
    // make (a texture's GL side). False when the operation was completed or
    // cancelled already; the answer is dropped then.
    bool Succeed(T value, std::function<void(T&)> finish = {}) {
        auto s = Take();
        if (!s) return false;
        // Shared, so the closure stays copyable whatever T is.
        auto boxed = std::make_shared<T>(std::move(value));
        s->Deliver([s, boxed, finish = std::move(finish)] {
            if (finish) finish(*boxed);
            s->value.emplace(std::move(*boxed));
            s->Settle(OperationStatus::Succeeded, {});
        });
        return true;
    }
    bool Fail(int code, std::string text) {
        auto s = Take();
        if (!s) return false;
        s->Deliver([s, code, text = std::move(text)] { s->Settle(OperationStatus::Failed, {code, text}); });
        return true;
    }

private:
    // The producer lets go of the state as it completes, so that the last
    // holder (and whoever drops the value) is the main thread.
    std::shared_ptr<detail::OperationState<T>> Take() {
        if (!state_ || !state_->Claim()) return nullptr;
        return std::move(state_);
    }
    void Abandon() {
        if (state_ && !state_->cancelRequested()) Fail(kOperationAbandoned, "the operation ended without an answer");
        state_.reset();
    }

    std::shared_ptr<detail::OperationState<T>> state_;
};

// co_await rl::Await(op): resumes once the operation is over (at once for an
// empty handle).
template <class T>
detail::WaitAwaiter Await(const Operation<T>& op) {
    return Await(op.waitable());
}

}  // namespace rl
