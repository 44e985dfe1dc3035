#include "platform/engine/Operation.h"

namespace rl {

const char* ToString(OperationStatus s) {
    switch (s) {
        case OperationStatus::Pending: return "pending";
        case OperationStatus::Succeeded: return "succeeded";
        case OperationStatus::Failed: return "failed";
        case OperationStatus::Cancelled: return "cancelled";
    }
    return "?";
}

namespace detail {

void OperationMisuse(const char* what) {
    std::fprintf(stderr, "rosalume: %s\n", what);
    std::abort();
}

OperationCore::OperationCore() : door_(MainThreadDoor::Current()) {}

void OperationCore::Enter() {
    if (door_) door_->Admit(weak_from_this());
}

bool OperationCore::Cancel() {
    if (status_ != OperationStatus::Pending) return false;
    cancelRequested_.store(true, std::memory_order_release);
    status_ = OperationStatus::Cancelled;
    waitable_->progress = 1;
    waitable_->isDone = true;
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(cancelMutex_);
        cancelHandled_ = true;
        handlers.swap(cancelHandlers_);
    }
    for (auto& h : handlers) h();
    ScheduleCallbacks();
    return true;
}

void OperationCore::AddCallback(std::optional<Ref<Component>> owner, std::function<void()> run) {
    callbacks_.push_back({std::move(owner), std::move(run)});
    if (status_ != OperationStatus::Pending) ScheduleCallbacks();
}

void OperationCore::Settle(OperationStatus status, OperationError error) {
    if (status_ != OperationStatus::Pending) return;
    status_ = status;
    error_ = std::move(error);
    waitable_->progress = 1;
    waitable_->isDone = true;
    {
        // The producer is done: what it left to be told of a cancel can go.
        std::lock_guard lock(cancelMutex_);
        cancelHandlers_.clear();
    }
    RunCallbacks();
}

bool OperationCore::Claim() {
    if (cancelRequested()) return false;
    return !claimed_.exchange(true, std::memory_order_acq_rel);
}

void OperationCore::OnCancel(std::function<void()> handler) {
    {
        std::lock_guard lock(cancelMutex_);
        if (!cancelHandled_) {
            cancelHandlers_.push_back(std::move(handler));
            return;
        }
    }
    handler();
}

void OperationCore::Deliver(std::function<void()> deliver) {
    if (!door_) return;
    door_->Post([self = shared_from_this(), deliver = std::move(deliver)] {
        if (self->status_ == OperationStatus::Pending) deliver();
    });
}

// The engine is going: nobody will read the outcome, so the producer is told
// to stop as if cancelled, and what the callbacks hold is released here, on
// the main thread, rather than by whichever worker lets go last.
void OperationCore::DoorClosed() {
    cancelRequested_.store(true, std::memory_order_release);
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(cancelMutex_);
        cancelHandled_ = true;
        handlers.swap(cancelHandlers_);
    }
    for (auto& h : handlers) h();
    callbacks_.clear();
}

void OperationCore::ScheduleCallbacks() {
    if (callbacksScheduled_ || callbacks_.empty() || !door_) return;
    callbacksScheduled_ = true;
    door_->Post([self = shared_from_this()] {
        self->callbacksScheduled_ = false;
        self->RunCallbacks();
    });
}

void OperationCore::RunCallbacks() {
    // Callbacks added while these run are scheduled for the next frame.
    auto now = std::move(callbacks_);
    callbacks_.clear();
    for (auto& c : now) {
        if (c.owner && !*c.owner) continue;
        c.run();
    }
}

}  // namespace detail
}  // namespace rl
