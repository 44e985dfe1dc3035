#pragma once
// Frame routines: C++20 coroutines owned by a component and driven by the
// engine on the main thread.
//
//   rl::Routine SplashManager::CoBlink() {
//       co_await rl::WaitForSeconds(0.5f);
//       co_await rl::NextFrame();
//       co_await rl::WaitForEndOfFrame();
//       co_await rl::WaitUntil([this] { return ready_; });
//       co_await rl::Await(loadOperation);
//   }
//
// A routine starts running at once when handed to StartCoroutine and stops at
// its first wait. Deactivating the object or destroying the component stops
// it; the coroutine frame is destroyed, so locals are released.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace rl {

// What a scene load (or any other long job) reports while it runs.
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    bool cancelled = false;  // ended without its work (a later load replaced it)
};

struct RoutineWait {
    enum class Kind { None, Seconds, RealSeconds, Frame, EndOfFrame, Until, Operation };
    Kind kind = Kind::None;
    double until = 0;          // Seconds / RealSeconds
    uint64_t afterFrame = 0;   // Frame: resume in a later frame than this
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> operation;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { if (h_) h_.destroy(); h_ = o.h_; o.h_ = {}; }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { if (h_) h_.destroy(); }

    Handle Release() { auto h = h_; h_ = {}; return h; }
    bool Valid() const { return bool(h_); }

private:
    Handle h_;
};

// Handle to a started routine; empty (id 0) when nothing was started.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
// Filled in by the engine: the game clock and frame counter the waits read.
double NowGameSeconds();
double NowRealSeconds();
uint64_t NowFrame();
bool RoutineRunning(RoutineHandle h);

struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (at least until the next frame).
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Seconds;
    w.until = detail::NowGameSeconds() + seconds;
    w.afterFrame = detail::NowFrame();
    return {std::move(w)};
}
// Waits this many seconds of real time, whatever the game clock does.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealSeconds;
    w.until = detail::NowRealSeconds() + seconds;
    w.afterFrame = detail::NowFrame();
    return {std::move(w)};
}
// Waits for the next frame's update.
inline detail::WaitAwaiter NextFrame() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Frame;
    w.afterFrame = detail::NowFrame();
    return {std::move(w)};
}
// Waits until this frame has been rendered.
inline detail::WaitAwaiter WaitForEndOfFrame() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::EndOfFrame;
    return {std::move(w)};
}
// Waits until the condition holds; tested once per frame, from the next frame.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    w.condition = std::move(condition);
    w.afterFrame = detail::NowFrame();
    return {std::move(w)};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return WaitUntil([c = std::move(condition)] { return !c(); });
}
// Waits until an operation is done.
inline detail::WaitAwaiter Await(std::shared_ptr<AsyncOperation> op) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Operation;
    w.operation = std::move(op);
    w.afterFrame = detail::NowFrame();
    return {std::move(w)};
}
// Waits until another routine has finished or was stopped.
inline detail::WaitAwaiter Await(RoutineHandle other) {
    return WaitUntil([other] { return !detail::RoutineRunning(other); });
}

}  // namespace rl
